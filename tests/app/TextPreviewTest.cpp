// UTF-8 signatures on the real Qt backend (offscreen): the preview shows the characters
// themselves and keeps the frame's columns with wide characters, and the AUTO report shows
// the quote as text.
#include "tests/app/AppHarness.h"

#include <QImage>
#include <QMessageBox>

#include <string>

#include "engine/SharedState.h"
#include "owl/ClientDC.h"
#include "tests/support/AppDriver.h"

namespace {

// The preview of a run on these data files, grabbed after its first paint, and its rows'
// height.
QImage Preview(int boxType, const std::string& address, const std::string& quote, const std::string& extra = "",
               int* lineHeight = nullptr) {
  TProgramDir dir;
  dir.WriteSettings(boxType, 0, "FontName=Liberation Mono\r\nFontSize=-13\r\n" + extra);
  dir.Write("ZUBADR.TXT", address);
  dir.Write("ZUBDATA.TXT", quote);
  QImage image;
  EXPECT_EQ(RunZub(RunInteractive,
                   [&](TZUBWindow& w) {
                     w.PaintNow();
                     image = GrabClientImage(w);
                     TClientDC dc(w);
                     ASSERT_NE(w.DisplayFont, nullptr);
                     dc.SelectObject(*w.DisplayFont);
                     TEXTMETRIC tm{};
                     ASSERT_TRUE(dc.GetTextMetrics(tm));
                     if (lineHeight) *lineHeight = tm.tmHeight + tm.tmExternalLeading;
                     w.CloseWindow(0);
                   }),
            0);
  Charset = TCharset::Auto;
  return image;
}

// The rightmost dark pixel of the row band [top, top + height).
int RightEdge(const QImage& image, int top, int height) {
  int right = -1;
  for (int y = top; y < std::min(top + height, image.height()); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) right = std::max(right, x);
  return right;
}

// The same characters, once as UTF-8 and once as Windows-1252 bytes, look the same: the
// preview decodes each as what it is (the Tilde Box's corner included).
TEST(TextPreview, ShowsUtf8AsItsCharacters) {
  const QImage utf8 = Preview(BoxTilde, "Zoë Müller\n", "naïve café\n");
  const QImage cp1252 = Preview(BoxTilde, "Zo\xEB M\xFCller\n", "na\xEFve caf\xE9\n");
  const QImage mojibake = Preview(BoxTilde, "Zoë Müller\n", "naïve café\n", "Charset=CP1252\r\n");
  ASSERT_FALSE(utf8.isNull());
  EXPECT_TRUE(utf8 == cp1252) << "UTF-8 text is not drawn as the characters it holds";
  EXPECT_FALSE(utf8 == mojibake) << "CP1252 shows the bytes as Windows-1252 characters";
}

// Wide characters take two columns: the right border stands where it does on an ASCII line.
TEST(TextPreview, WideCharactersKeepTheFramesColumns) {
  int lineHeight = 0;
  const QImage image = Preview(BoxPlusMinus, "abcd\n", "日本\n", "", &lineHeight);
  ASSERT_FALSE(image.isNull());
  ASSERT_GT(lineHeight, 8);
  const int address = RightEdge(image, 10 + lineHeight, lineHeight - 2);
  const int quote = RightEdge(image, 10 + 3 * lineHeight, lineHeight - 2);
  EXPECT_GT(address, 40);
  EXPECT_EQ(quote, address) << "the border after 日本 is not where it is after abcd";
}

TEST(TextPreview, AutoReportShowsTheQuoteAsText) {
  TProgramDir dir;
  dir.WriteSettings(BoxRaw, 0);
  dir.Write("ZUBADR.TXT", "Zoë\n");
  dir.Write("ZUBDATA.TXT", "M\xFCller \x80 \xE6\x97\xA5\n");  // not UTF-8: Windows-1252 bytes
  ModalScript script;
  script.Expect(TModalKind::MessageBox).Do([&](const TModalInfo& m) {
    EXPECT_EQ(m.CodePage, CP_UTF8);
    EXPECT_EQ(m.Text, "Müller € æ—¥\n");
    auto* box = qobject_cast<QMessageBox*>(NativeOf(m));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromUtf8("Müller € æ—¥\n"));
    ModalScript::Accept(m);
  });
  EXPECT_EQ(RunZub(RunAuto, [](TZUBWindow&) {}), 0);
  EXPECT_EQ(dir.Read("MYSIG.TXT"), " \r\nZoë\r\n \r\nMüller € æ—¥\r\n");
}

}  // namespace
