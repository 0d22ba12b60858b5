// The long-text view: lines found once, drawn from the scroll position down.
#include "qt/QtTextView.h"

#include "qt/QtText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

TQtTextView::TQtTextView(const std::string& bytes, bool utf8, QWidget* parent)
    : QAbstractScrollArea(parent), Bytes(bytes), Utf8(utf8) {
  // Only line starts are kept, so "a\n\nb" gives 0, 2 and 3. A line feed at the very end opens no
  // further line, and an empty text has no lines at all.
  for (std::size_t at = 0; at < Bytes.size();) {
    Starts.push_back(static_cast<qsizetype>(at));
    const std::size_t lf = Bytes.find('\n', at);
    const std::size_t end = lf == std::string::npos ? Bytes.size() : lf;
    at = end + 1;
  }
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(sizeHint());  // a message box would shrink it to a few lines otherwise
  UpdateScrollBars();
  ReadableTextReady(*this);
}

// `line` must be a valid index into Starts; it is not checked here.
QString TQtTextView::Line(qsizetype line) const {
  const auto begin = static_cast<std::size_t>(Starts[line]);
  std::size_t end = line + 1 < Starts.size() ? static_cast<std::size_t>(Starts[line + 1]) - 1 : Bytes.size();
  // The next line's start less one already leaves out the line feed of every line but the last.
  // The last runs to the end of Bytes, so a closing line feed is taken off here: "a\n" ends at 2,
  // then at 1.
  if (end > begin && Bytes[end - 1] == '\n') --end;
  if (Utf8) return QString::fromUtf8(Bytes.data() + begin, static_cast<qsizetype>(end - begin));
  return FromAnsi(Bytes.substr(begin, end - begin));
}

void TQtTextView::ForEachReadableLine(const std::function<bool(const QString& line)>& sink) const {
  for (qsizetype line = 0; line < Starts.size(); ++line)
    if (!sink(Line(line))) return;
}

QRect TQtTextView::ReadableLineRect(int line) const {
  const QFontMetrics fm(font());
  const QPoint at(4 - horizontalScrollBar()->value(), 2 + (line - verticalScrollBar()->value()) * fm.lineSpacing());
  return {viewport()->mapToGlobal(at), QSize(std::max(1, viewport()->width() - at.x()), fm.lineSpacing())};
}

void TQtTextView::ScrollToReadableLine(int line) {
  const int rows = std::max(1, verticalScrollBar()->pageStep());
  if (line < verticalScrollBar()->value() || line >= verticalScrollBar()->value() + rows)
    verticalScrollBar()->setValue(line);
}

QSize TQtTextView::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.averageCharWidth() * 64, fm.lineSpacing() * 20};
}

void TQtTextView::UpdateScrollBars() {
  const QFontMetrics fm(font());
  const int rows = std::max(1, viewport()->height() / std::max(1, fm.lineSpacing()));
  // The vertical bar counts lines, the horizontal one pixels. With 100 lines and 20 rows the last
  // position is 80, which puts the last line in the bottom row.
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(Starts.size()) - rows));
  verticalScrollBar()->setPageStep(rows);
  verticalScrollBar()->setSingleStep(1);
  const int width = WidestLine(fm) + 8;
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(fm.averageCharWidth());
}

// The widest line in this font, measured from the longest line down and only while a line
// could still be wider than the widest found (its length times the font's widest character),
// so that a few lines are laid out, not all of them; kept for the font it was measured in.
int TQtTextView::WidestLine(const QFontMetrics& fm) const {
  if (Measured && WidestFont == font()) return Widest;
  std::vector<std::pair<qsizetype, qsizetype>> byLength;  // length, line
  byLength.reserve(static_cast<std::size_t>(Starts.size()));
  // Lengths are in bytes, line feed left out except on the last line; in UTF-8 a character beyond
  // ASCII counts two to four times, which only loosens the bound.
  for (qsizetype line = 0; line < Starts.size(); ++line) {
    const qsizetype end = line + 1 < Starts.size() ? Starts[line + 1] - 1 : static_cast<qsizetype>(Bytes.size());
    byLength.emplace_back(end - Starts[line], line);
  }
  std::sort(byLength.begin(), byLength.end(), std::greater<>());
  int widest = 0;
  const qsizetype widestChar = std::max(1, fm.maxWidth());
  for (const auto& [length, line] : byLength) {
    // With 900 pixels found and a widest character of 20, a line of 45 bytes ends the search, as
    // those after it are no longer.
    if (length * widestChar <= widest) break;
    widest = std::max(widest, fm.horizontalAdvance(Line(line)));
  }
  Measured = true;
  WidestFont = font();
  Widest = widest;
  return widest;
}

void TQtTextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TQtTextView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QFontMetrics fm(font());
  const int x = 4 - horizontalScrollBar()->value();
  const qsizetype lines = Starts.size();
  // A row cut off by the lower edge is still drawn, since only its top must lie inside the
  // viewport.
  for (qsizetype line = verticalScrollBar()->value(), y = 2; line < lines && y < viewport()->height();
       ++line, y += fm.lineSpacing())
    painter.drawText(x, static_cast<int>(y) + fm.ascent(), Line(line));
}
