// The preview's paints over a long signature on the real Qt backend (offscreen): a Page Down
// measures about a screenful of lines, not the whole signature, and shows what a paint of the
// whole client area shows there; the kept rows are made again when the data or the settings
// they were made from change.
#include "tests/app/AppHarness.h"

#include <QImage>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/SharedState.h"
#include "engine/SignatureText.h"
#include "owl/RecordingDC.h"
#include "tests/support/AppDriver.h"

namespace {

constexpr int QuoteLinesWritten = 1500;

// Closes the window however the steps end, a failed assertion included.
struct CloseAfter {
  TZUBWindow& W;
  ~CloseAfter() { W.CloseWindow(0); }
};

QScrollArea* ClientView(TZUBWindow& w) {
  auto* frame = static_cast<QMainWindow*>(static_cast<QWidget*>(w.GetNativeWidget()));
  return frame ? qobject_cast<QScrollArea*>(frame->centralWidget()) : nullptr;
}

// A quote of one record of many lines, in a preview font of fixed pitch unless another face
// is named.
void WriteLongQuote(const TProgramDir& dir, const std::string& line, int boxType = BoxPlusMinus,
                    const std::string& face = "Liberation Mono") {
  dir.WriteSettings(boxType, 1, "FontName=" + face + "\r\nFontSize=-13\r\n");
  std::string quote;
  for (int i = 0; i < QuoteLinesWritten; ++i) quote += line + " " + std::to_string(i) + "\n";
  dir.Write("ZUBADR.TXT", "Elm Rd.\nBonn\n");
  dir.Write("ZUBDATA.TXT", quote);
}

// The rows a fresh composition gives now, as the preview draws them.
std::vector<std::string> Composed(const TZUBWindow& w) {
  std::vector<std::string> rows;
  ForEachPreviewLine(w, [&](std::string_view text, TPreviewRow row, int) {
    if (row != TPreviewRow::Gap) rows.emplace_back(text);
  });
  return rows;
}

// The rows a paint of the window draws on a surface that takes every row.
std::vector<std::string> Painted(TZUBWindow& w) {
  TRecordingDC dc(TRecordingDC::MetricsOf(16, 0));
  TRect everything;
  w.Paint(dc, true, everything);
  return dc.Texts();
}

struct TTextCase {
  const char* Name;
  const char* Line;
  const char* Face;
};
void PrintTo(const TTextCase& c, std::ostream* os) { *os << c.Name; }

class PreviewPageDown : public testing::TestWithParam<TTextCase> {};

// The first paint measures every line once; each Page Down then measures the lines near the
// view, and the view shows what painting the whole client area puts there, the scrollable
// size included: on a fixed-pitch face and on a proportional one alike.
TEST_P(PreviewPageDown, MeasuresTheLinesInSightAndShowsWhatAWholePaintShows) {
  TProgramDir dir;
  WriteLongQuote(dir, GetParam().Line, BoxPlusMinus, GetParam().Face);
  EXPECT_EQ(RunZub(RunInteractive,
                   [&](TZUBWindow& w) {
                     CloseAfter closer{w};
                     const std::uint64_t start = TextColumnsCounted();
                     w.Invalidate();
                     ASSERT_TRUE(w.PaintNow());
                     ProcessPendingEvents();
                     EXPECT_GE(TextColumnsCounted() - start, static_cast<std::uint64_t>(QuoteLinesWritten))
                         << "the first paint measured fewer lines than the signature has";
                     QScrollArea* view = ClientView(w);
                     ASSERT_NE(view, nullptr);
                     const int visibleRows = view->viewport()->height() / 10 + 1;
                     for (int key = 0; key < 3; ++key) {
                       const int before = view->verticalScrollBar()->value();
                       const std::uint64_t counted = TextColumnsCounted();
                       QTest::keyClick(view, Qt::Key_PageDown);
                       view->viewport()->repaint();
                       const std::uint64_t measured = TextColumnsCounted() - counted;
                       EXPECT_GT(view->verticalScrollBar()->value(), before) << "Page Down did not scroll";
                       EXPECT_GT(measured, 0u) << "no paint measured anything";
                       // Two marks' worth around the rows in sight, two measures each at most.
                       EXPECT_LE(measured, 2u * (visibleRows + 2 * TPreviewRows::RowsPerMark)) << "key " << key;
                     }
                     ProcessPendingEvents();
                     const QSize scrollable = view->widget()->minimumSize();
                     const QImage seen = view->viewport()->grab().toImage();
                     const QPoint at(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
                     const QImage whole = GrabClientImage(w);
                     ProcessPendingEvents();
                     // A face that is not of fixed pitch measures the lines out of sight by
                     // their characters' advances, without shaping them: the width may then
                     // grow by what shaping the whole adds, never the height.
                     if (std::string(GetParam().Face) == "Liberation Mono")
                       EXPECT_EQ(view->widget()->minimumSize(), scrollable);
                     else
                       EXPECT_EQ(view->widget()->minimumSize().height(), scrollable.height());
                     ASSERT_FALSE(whole.isNull());
                     EXPECT_TRUE(seen.convertToFormat(QImage::Format_RGB32) ==
                                 whole.copy(QRect(at, seen.size())).convertToFormat(QImage::Format_RGB32))
                         << "the view after Page Down differs from the whole client area's paint";
                   }),
            0);
}

INSTANTIATE_TEST_SUITE_P(Texts, PreviewPageDown,
                         testing::Values(TTextCase{"Ascii", "Well begun is half done, and the rest is patience.", "Liberation Mono"},
                                         TTextCase{"Utf8", "naïve café — “quotes” Zoë 日本語のテキスト ok", "Liberation Mono"},
                                         TTextCase{"ProportionalAscii", "Well begun is half done, and the rest is patience.", "DejaVu Sans"},
                                         TTextCase{"ProportionalUtf8", "naïve café — “quotes” Zoë 日本語のテキスト ok", "DejaVu Sans"}),
                         [](const testing::TestParamInfo<TTextCase>& p) { return std::string(p.param.Name); });

// A paint after a change of layout, wrapping, leading line or data shows the signature as it
// is composed afresh, not the rows kept from before.
TEST(PreviewRowsKept, MadeAgainWhenTheLayoutTheSettingsOrTheDataChange) {
  TProgramDir dir;
  WriteLongQuote(dir, "A long line of the quote, long enough to wrap", BoxPlusMinus);
  EXPECT_EQ(RunZub(RunInteractive,
                   [&](TZUBWindow& w) {
                     CloseAfter closer{w};
                     const std::vector<std::string> first = Painted(w);
                     EXPECT_EQ(first, Composed(w));
                     std::vector<std::string> last = first;
                     auto expectChanged = [&](const char* what) {
                       const std::vector<std::string> now = Painted(w);
                       EXPECT_EQ(now, Composed(w)) << what;
                       EXPECT_NE(now, last) << what << " changed nothing shown";
                       last = now;
                     };
                     BoxType = BoxStar;
                     expectChanged("the layout");
                     WrapWidth = 30;
                     expectChanged("the wrap width");
                     LeadingNL = 0;
                     expectChanged("the leading line");
                     // A new quote file of as many lines of the same length: the new block
                     // may stand where the old one stood.
                     WriteLongQuote(dir, "A long line of the quote, long enough to warp", BoxStar);
                     w.SendCommand(CM_GETNEWQUOTE);
                     ASSERT_TRUE(w.PaintNow());
                     expectChanged("the data");
                     EXPECT_NE(std::find_if(last.begin(), last.end(),
                                            [](const std::string& row) { return row.find("warp 0") != std::string::npos; }),
                               last.end());
                   }),
            0);
}

}  // namespace
