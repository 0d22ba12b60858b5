// The icon written as a PNG (what the install puts in the desktop's icon theme) decodes, with
// an independent decoder, to exactly the icon's pixels, transparency included.
#include "IconPng.h"
#include "ZubResources.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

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
