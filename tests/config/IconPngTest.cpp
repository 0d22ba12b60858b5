// The icon written as a PNG (what the install puts in the desktop's icon theme) decodes, with
// an independent decoder, to exactly the icon's pixels, transparency included; the tool that
// writes it at build time.
#include "resources/IconPng.h"
#include "resources/ZubResources.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace {

TEST(ConfigIconPng, DecodesToTheIconsPixelsAndTransparency) {
  const TIconResource& icon = ZubIcons[0];
  const std::string png = IconPngBytes(icon);
  QImage image;
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                 static_cast<int>(png.size()), "PNG"));
  ASSERT_EQ(image.width(), 32);
  ASSERT_EQ(image.height(), 32);
  EXPECT_EQ(image.format(), QImage::Format_Indexed8) << "a palette image";
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int index = icon.Pixels[y * 32 + x];
      const QRgb got = image.pixel(x, y);
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      if (index == icon.TransparentIndex) {
        EXPECT_EQ(qAlpha(got), 0);
        continue;
      }
      const COLORREF want = icon.Palette[index];
      EXPECT_EQ(qAlpha(got), 255);
      EXPECT_EQ(qRed(got), static_cast<int>(want & 0xFF));
      EXPECT_EQ(qGreen(got), static_cast<int>((want >> 8) & 0xFF));
      EXPECT_EQ(qBlue(got), static_cast<int>((want >> 16) & 0xFF));
    }
  }
}

// The build's copy, written by zub-icon-png, is the same file.
TEST(ConfigIconPng, BuildWritesTheSameFile) {
  std::ifstream in(ZUB_ICON_PNG_FILE, std::ios::binary);
  ASSERT_TRUE(in) << ZUB_ICON_PNG_FILE;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, IconPngBytes(ZubIcons[0]));
}

}  // namespace

namespace {

int RunTool(const std::string& args) {
  const std::string command = std::string("'") + ZUB_ICON_PNG_TOOL + "' " + args + " 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool the build runs: writes the file it is given, says so when it cannot, and wants
// exactly one name.
TEST(ConfigIconPng, ToolWritesItsFileOrFailsVisibly) {
  TTempDir dir;
  EXPECT_EQ(RunTool("'" + (dir / "zub.png") + "'"), 0);
  EXPECT_EQ(ReadBytes(dir / "zub.png"), IconPngBytes(ZubIcons[0]));
  EXPECT_EQ(RunTool("'" + (dir / "missing/zub.png") + "'"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_EQ(RunTool(""), 2);
}

}  // namespace
