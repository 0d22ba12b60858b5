// What a screen reader reads of the main window on the real Qt backend (offscreen): the preview
// is a read-only document named "Signature preview" whose text is the signature exactly as
// shown, marker and record line included, with lines and characters to move by, and stays so
// after the commands that change it.
#include "tests/app/AppHarness.h"
#include "tests/support/DialogSteps.h"

#include <QAccessible>
#include <QMainWindow>

#include <string>
#include <vector>

namespace {

QAccessibleInterface* PreviewOf(TZUBWindow& w) {
  auto* frame = static_cast<QMainWindow*>(static_cast<QWidget*>(w.GetNativeWidget()));
  return frame ? QAccessible::queryAccessibleInterface(frame->centralWidget()) : nullptr;
}

std::string TextOf(QAccessibleInterface& iface) {
  QAccessibleTextInterface* text = iface.textInterface();
  return text ? text->text(0, text->characterCount()).toStdString() : "<no text>";
}

const std::string Shown =
    "    ... [Leading blank line]\n"
    "+----------+\n"
    "| Elm Rd.  |\n"
    "| Bonn     |\n"
    "+----------+\n"
    "| Good day |\n"
    "+----------+\n"
    "\n"
    "    < ... selected record 1 from 1 ... >";

void CheckPreview(TZUBWindow& w) {
  w.Invalidate();
  ASSERT_TRUE(w.PaintNow());
  QAccessibleInterface* preview = PreviewOf(w);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->role(), QAccessible::Document);
  EXPECT_EQ(preview->text(QAccessible::Name).toStdString(), "Signature preview");
  EXPECT_TRUE(preview->state().readOnly);
  EXPECT_TRUE(preview->state().focusable);
  EXPECT_EQ(preview->childCount(), 0) << "nameless fillers under the text";
  EXPECT_EQ(TextOf(*preview), Shown);
  QAccessibleTextInterface& text = *preview->textInterface();
  EXPECT_EQ(text.characterCount(), static_cast<int>(Shown.size()));
  int start = -1, end = -1;
  const int elm = static_cast<int>(Shown.find("Elm"));
  EXPECT_EQ(text.textAtOffset(elm, QAccessible::LineBoundary, &start, &end).toStdString(),
            "| Elm Rd.  |\n");
  EXPECT_EQ(start, elm - 2);
  EXPECT_EQ(text.textAfterOffset(elm, QAccessible::LineBoundary, &start, &end).toStdString(),
            "| Bonn     |\n");
  EXPECT_EQ(text.textBeforeOffset(elm, QAccessible::LineBoundary, &start, &end).toStdString(),
            "+----------+\n");
  EXPECT_EQ(text.textAtOffset(elm, QAccessible::CharBoundary, &start, &end).toStdString(), "E");
  EXPECT_EQ(text.textAtOffset(text.characterCount() - 1, QAccessible::LineBoundary, &start, &end)
                .toStdString(),
            "    < ... selected record 1 from 1 ... >");
  EXPECT_EQ(text.text(elm, elm + 14).toStdString(), "Elm Rd.  |\n| B");
  // The characters stand where they are drawn: one row down per line.
  const QRect e = text.characterRect(elm), b = text.characterRect(static_cast<int>(Shown.find("Bonn")));
  EXPECT_GT(e.width(), 0);
  EXPECT_EQ(b.left(), e.left());
  EXPECT_EQ(b.top() - e.top(), e.height());
  EXPECT_EQ(text.offsetAtPoint(e.center()), elm);
}

TEST(ReadableText, PreviewIsTheSignatureAsShownWithLinesAndCharacters) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 1);
  dir.WriteData();
  EXPECT_EQ(RunZub(RunInteractive,
                   [&](TZUBWindow& w) {
                     CheckPreview(w);
                     w.CloseWindow(0);
                   }),
            0);
}

// The text, its length and its lines, as a screen reader asks for them.
void ExpectReads(QAccessibleInterface& preview, const std::string& want) {
  EXPECT_EQ(TextOf(preview), want);
  QAccessibleTextInterface& text = *preview.textInterface();
  EXPECT_EQ(text.characterCount(), static_cast<int>(want.size()));
  int start = -1, end = -1;
  const std::size_t last = want.rfind('\n') + 1;
  EXPECT_EQ(text.textAtOffset(text.characterCount(), QAccessible::LineBoundary, &start, &end).toStdString(),
            want.substr(last));
  EXPECT_EQ(start, static_cast<int>(last));
}

void CheckChanges(TZUBWindow& w, TProgramDir& dir) {
  QAccessibleInterface* preview = PreviewOf(w);
  ASSERT_NE(preview, nullptr);
  ExpectReads(*preview, Shown);

  dir.WriteData({"A fresh day", "Another"});
  w.SendCommand(CM_GETNEWQUOTE);
  const std::string record = "    < ... selected record " + std::to_string(w.RecordIndex + 1) + " from 2 ... >";
  const std::string quote = w.RecordIndex == 0 ? "A fresh day" : "Another";
  const std::string rule = "+-" + std::string(quote.size(), '-') + "-+\n";
  const std::string pad(quote.size() - 7, ' ');
  ExpectReads(*preview, "    ... [Leading blank line]\n" + rule + "| Elm Rd." + pad + " |\n| Bonn   " + pad +
                            " |\n" + rule + "| " + quote + " |\n" + rule + "\n" + record);

  // A layout chosen in the options dialog and confirmed.
  ModalScript script;
  script.Expect(TModalKind::Dialog)
      .Do([](const TModalInfo& m) { Click(m, BoxRaw); })
      .Do([](const TModalInfo& m) { Click(m, IDC_OK); });
  w.SendCommand(CM_CONFIGURE);
  EXPECT_EQ(script.Taken(), 1u);
  ExpectReads(*preview, "    ... [Leading blank line]\n \nElm Rd.\nBonn\n \n" + quote + "\n\n" + record);
}

// The text is read afresh after each command that changes it. (The text-changed event itself
// goes out only where assistive technology listens, which Qt's offscreen platform never does:
// the smoke test reads it over AT-SPI.)
TEST(ReadableText, TheTextFollowsANewQuoteAndALayoutChosenInTheDialog) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 1);
  dir.WriteData();
  EXPECT_EQ(RunZub(RunInteractive,
                   [&](TZUBWindow& w) {
                     CheckChanges(w, dir);
                     w.CloseWindow(0);
                   }),
            0);
}

}  // namespace
