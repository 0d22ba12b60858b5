// The preview font on the real Qt backend (offscreen): the font dialog's choice, written to
// the settings at the next paint, and what stays when it gives none.
#include "tests/app/AppHarness.h"

#include <QFontDialog>

#include "owl/RecordingDC.h"
#include "resources/ZubIds.h"

namespace {

// The font dialog: its choice is made the display font at once and written to the settings
// by the next paint, never when the dialog closes.
void ChooseFont(const TModalInfo& m, const QFont& font) {
  auto* dialog = qobject_cast<QFontDialog*>(NativeOf(m));
  ASSERT_NE(dialog, nullptr);
  dialog->setCurrentFont(font);
  dialog->accept();
}

TEST(PreviewFont, ChoiceIsWrittenAtTheNextPaint) {
  TProgramDir dir;
  dir.WriteSettings();
  dir.WriteData();
  ModalScript script;
  script.Expect(TModalKind::ChooseFont).Do([](const TModalInfo& m) {
    EXPECT_EQ(m.Flags, 0x10141u);  // opens on the display font
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSize(18);
    font.setBold(true);
    font.setItalic(true);
    ChooseFont(m, font);
  });
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              const std::string before = dir.Read("ZUB.INI");
              TFont* old = w.DisplayFont;
              w.SendCommand(CM_PREVIEWFONT);
              EXPECT_NE(w.DisplayFont, old);
              EXPECT_EQ(w.FontChanged, 1);
              EXPECT_EQ(FontData.LogFont.lfHeight, -24);
              EXPECT_EQ(dir.Read("ZUB.INI"), before);  // not when the dialog closes
              EXPECT_TRUE(w.IsPaintPending());
              ASSERT_TRUE(w.PaintNow());
              const std::string after = dir.Read("ZUB.INI");
              EXPECT_EQ(SettingLine(after, "FontSize"), "FontSize=-24");
              EXPECT_NE(SettingLine(after, "FontName").find("Liberation Mono"), std::string::npos) << after;
              EXPECT_EQ(SettingLine(after, "FontStyle"), "FontStyle=Bold Italic");
              EXPECT_EQ(w.FontChanged, 0);
              w.CloseWindow(0);
            }),
            0);
  // The next start shows the font as the preview showed it, style included.
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              ASSERT_NE(w.DisplayFont, nullptr);
              const LOGFONT& lf = w.DisplayFont->GetLogFont();
              EXPECT_STREQ(lf.lfFaceName, "Liberation Mono");
              EXPECT_EQ(lf.lfHeight, -24);
              EXPECT_EQ(lf.lfWeight, 700);
              EXPECT_EQ(lf.lfItalic, 1);
              EXPECT_EQ(lf.lfUnderline, 0);
              w.CloseWindow(0);
            }),
            0);
}

// A font dialog that gives no new font, cancelled or with a choice no font can be made of:
// the font in use stays, and so does its record; the window repaints and writes nothing.
TEST(PreviewFont, NoNewFontKeepsTheFontInUseAndWritesNothing) {
  const struct {
    const char* Name;
    std::function<void(ModalScript&)> Answer;
  } cases[] = {
      {"cancelled", [](ModalScript& script) { script.Expect(TModalKind::ChooseFont).PressCancel(); }},
      {"no font can be made",
       [](ModalScript& script) {
         script.Expect(TModalKind::ChooseFont).Do([](const TModalInfo& m) {
           QFont huge(QStringLiteral("Liberation Mono"));
           huge.setPointSize(13000);  // far beyond any font that can be made
           ChooseFont(m, huge);
         });
         script.ExpectBox("Font Error", "", MB_OK);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TProgramDir dir;
    dir.WriteSettings();
    dir.WriteData();
    ModalScript script;
    c.Answer(script);
    EXPECT_EQ(Interactive([&](TZUBWindow& w) {
                const std::string before = dir.Read("ZUB.INI");
                const LOGFONT lf = FontData.LogFont;
                TFont* old = w.DisplayFont;
                w.SendCommand(CM_PREVIEWFONT);
                EXPECT_EQ(w.DisplayFont, old);
                EXPECT_EQ(w.DisplayFont->GetLogFont().lfHeight, 10);
                EXPECT_EQ(w.FontChanged, 0);
                EXPECT_EQ(std::memcmp(&lf, &FontData.LogFont, sizeof lf), 0);
                EXPECT_TRUE(w.IsPaintPending());
                ASSERT_TRUE(w.PaintNow());
                EXPECT_EQ(dir.Read("ZUB.INI"), before);
                w.CloseWindow(0);
              }),
              0);
    EXPECT_TRUE(script.Finished());
  }
}

TEST(PreviewFont, WithoutDisplayFontOpensBlankThenMakesTheChoice) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 1, "FontSize=40000\r\n");  // a height no font can have
  dir.WriteData();
  ModalScript script;
  script.ExpectBox("Font Error", "", MB_OK);
  script.Expect(TModalKind::ChooseFont).Do([](const TModalInfo& m) {
    EXPECT_EQ(m.Flags, 0x10101u);  // no preselected font
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSize(12);
    ChooseFont(m, font);
  });
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              ASSERT_EQ(w.DisplayFont, nullptr);
              const std::string before = dir.Read("ZUB.INI");
              TRecordingDC dc;
              TRect rect;
              w.Paint(dc, true, rect);
              EXPECT_EQ(dc.Selections, 0);
              EXPECT_EQ(dir.Read("ZUB.INI"), before);
              w.SendCommand(CM_PREVIEWFONT);
              ASSERT_NE(w.DisplayFont, nullptr);
              ASSERT_TRUE(w.PaintNow());
              EXPECT_EQ(SettingLine(dir.Read("ZUB.INI"), "FontSize"), "FontSize=-16");
              w.CloseWindow(0);
            }),
            0);
}

}  // namespace
