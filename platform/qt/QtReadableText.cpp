// Readable text: a document interface over a widget's lines (role document, read only), with
// lines and characters to move by, their places on screen, and the text-changed event.
#include "qt/QtReadableText.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <climits>

namespace {

// Makes a widget's lines available to Qt's accessibility layer as one string with a line feed
// between lines. A factory creates an interface for widgets that are also a TQtReadableSource, and
// that interface answers queries by offset, reading the lines anew from the source for text and
// keeping only an index of where lines begin. ReadableTextMayHaveChanged drops that index, and the
// next query rebuilds it. TQtReadableChange brackets a change: Start keeps the old text, End
// compares it with the new one and sends a single update event. Start and End must be called in
// pairs.
class TQtReadableAccessible;
// The interfaces made so far, by widget: a change looks for one without making it.
QHash<const QWidget*, TQtReadableAccessible*> Made;

class TQtReadableAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit TQtReadableAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Document), Of(widget) {
    Made.insert(Of, this);
  }
  // Leaves no dangling pointer in Made for ReadableTextMayHaveChanged to follow.
  ~TQtReadableAccessible() override { Made.remove(Of); }

  // The cast to the text base must come before the conversion to void*: with two base classes the
  // two pointers differ, and the caller turns the result straight back into a text interface.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  // A name set on the widget itself wins over the one from the source.
  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
      if (const TQtReadableSource* source = Source()) return source->ReadableName();
    return QAccessibleWidget::text(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }
  // The widgets the text is drawn on (a viewport, its scroll bars) are no objects of their own.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  // Costs nothing until the next query. Caret stays as it is and is clamped when read, since the
  // text may have become shorter.
  void Forget() { Known = false; }

  // Selection: the text can be read, not selected.
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}

  int cursorPosition() const override { return std::clamp(Caret, 0, characterCount()); }
  void setCursorPosition(int position) override {
    Caret = std::clamp(position, 0, characterCount());
    scrollToSubstring(Caret, Caret);
  }

  QString text(int startOffset, int endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override;
  int characterCount() const override { return Lines().Length; }

  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int) override {
    if (TQtReadableSource* source = Source()) source->ScrollToReadableLine(LineOf(startIndex));
  }
  // The whole text is reported as a single run without attributes, whatever offset is asked for.
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

private:
  struct TLines {
    // The lines "ab", "" and "c" give the starts 0, 3 and 4 and the length 5.
    std::vector<int> Starts;  // where each line begins; the lines are joined by line feeds
    int Length = 0;
  };

  // The widget as a source; null while it is being built or torn down.
  TQtReadableSource* Source() const { return dynamic_cast<TQtReadableSource*>(widget()); }
  const TLines& Lines() const;
  int LineOf(int offset) const;
  int LineEnd(int line) const;  // where line `line` ends, its line feed included
  bool Lined(QAccessible::TextBoundaryType type) const {
    return type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary;
  }
  QString Span(int start, int end, int* startOffset, int* endOffset) const {
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
  }

  // Serves only as the key in Made and is never dereferenced, so the destructor can use it even
  // when the widget is already being torn down.
  const QWidget* const Of;
  // Mutable because const queries fill the index on first use.
  mutable TLines Index;
  mutable bool Known = false;
  int Caret = 0;
};

const TQtReadableAccessible::TLines& TQtReadableAccessible::Lines() const {
  if (Known) return Index;
  Index = {};
  if (const TQtReadableSource* source = Source()) {
    qint64 at = 0;
    source->ForEachReadableLine([&](const QString& line) {
      Index.Starts.push_back(static_cast<int>(std::min<qint64>(at, INT_MAX)));
      at += line.size() + 1;
      return at < INT_MAX;  // offsets are ints: a text beyond them is read up to there
    });
    // Each line was counted with a line feed, but the last one has none, hence the minus one. With
    // no lines at all this would be -1, so it is raised to 0.
    Index.Length = static_cast<int>(std::max<qint64>(0, std::min<qint64>(at - 1, INT_MAX)));
  }
  Known = true;
  return Index;
}

int TQtReadableAccessible::LineOf(int offset) const {
  const std::vector<int>& starts = Lines().Starts;
  const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
  return std::max(0, static_cast<int>(after - starts.begin()) - 1);
}

int TQtReadableAccessible::LineEnd(int line) const {
  const TLines& lines = Lines();
  return line + 1 < static_cast<int>(lines.Starts.size()) ? lines.Starts[line + 1] : lines.Length;
}

// Walks the source and cuts from each line the part inside the range. For "ab", "" and "c",
// text(1, 4) takes "b" and a line feed from the first line and a line feed from the empty one,
// then stops.
QString TQtReadableAccessible::text(int startOffset, int endOffset) const {
  const TQtReadableSource* source = Source();
  const int length = characterCount();
  if (endOffset < 0 || endOffset > length) endOffset = length;  // -1: to the end
  startOffset = std::clamp(startOffset, 0, endOffset);
  if (!source || startOffset >= endOffset) return {};
  QString out;
  qint64 at = 0;  // where the line handed now begins
  source->ForEachReadableLine([&](const QString& line) {
    const qint64 end = at + line.size();  // its line feed stands here
    // Equality counts: a range may begin exactly at the line feed that ends this line.
    if (end >= startOffset) {
      const qint64 from = std::max<qint64>(startOffset, at) - at;
      const qint64 to = std::min<qint64>(endOffset, end) - at;
      if (to > from) out += QStringView(line).mid(from, to - from);
      // The last line gets no line feed, as its end equals the text's length and so is never below
      // endOffset.
      if (end >= startOffset && end < endOffset) out += u'\n';
    }
    at = end + 1;
    return at < endOffset;
  });
  return out;
}

QString TQtReadableAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                                            int* endOffset) const {
  const int length = characterCount();
  offset = std::clamp(offset, 0, length);
  if (Lined(type)) {
    const int line = LineOf(offset);
    // With no lines LineOf still says 0, so Starts must not be indexed then. The span includes the
    // line's own line feed.
    return Span(Lines().Starts.empty() ? 0 : Lines().Starts[line], LineEnd(line), startOffset, endOffset);
  }
  if (type == QAccessible::CharBoundary) return Span(offset, std::min(offset + 1, length), startOffset, endOffset);
  // Words, sentences and the other boundaries are left to Qt's default, which works on the text
  // this class returns.
  return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
}

QString TQtReadableAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                                                int* endOffset) const {
  offset = std::clamp(offset, 0, characterCount());
  if (Lined(type)) {
    const int line = LineOf(offset);
    // Nothing comes before the first line: an empty span at the start.
    if (line == 0 || Lines().Starts.empty()) return Span(0, 0, startOffset, endOffset);
    return Span(Lines().Starts[line - 1], Lines().Starts[line], startOffset, endOffset);
  }
  if (type == QAccessible::CharBoundary) return Span(std::max(0, offset - 1), offset, startOffset, endOffset);
  return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
}

QString TQtReadableAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                                               int* endOffset) const {
  const int length = characterCount();
  offset = std::clamp(offset, 0, length);
  if (Lined(type)) {
    const int line = LineOf(offset) + 1;
    // Nothing comes after the last line: an empty span at the end of the text.
    if (line >= static_cast<int>(Lines().Starts.size())) return Span(length, length, startOffset, endOffset);
    return Span(Lines().Starts[line], LineEnd(line), startOffset, endOffset);
  }
  if (type == QAccessible::CharBoundary)
    return Span(std::min(offset + 1, length), std::min(offset + 2, length), startOffset, endOffset);
  return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
}

// The row comes from the source; the horizontal place is the measured width of the line's text
// before the offset. The source may have no row to give, as the view does while its row pitch is
// 0, and then the rectangle is empty.
QRect TQtReadableAccessible::characterRect(int offset) const {
  const TQtReadableSource* source = Source();
  if (!source || Lines().Starts.empty()) return {};
  const int line = LineOf(offset);
  const QRect row = source->ReadableLineRect(line);
  if (row.isEmpty()) return {};
  const int start = Lines().Starts[line];
  const QString before = text(start, std::clamp(offset, start, LineEnd(line)));
  const QFontMetrics fm(source->ReadableFont());
  const QString at = text(offset, std::min(offset + 1, characterCount()));
  // A line feed or the end of the text has no glyph to measure, so an average character's width
  // stands in.
  const int width = at.isEmpty() || at == u"\n" ? fm.averageCharWidth() : fm.horizontalAdvance(at);
  return {row.left() + fm.horizontalAdvance(before), row.top(), width, row.height()};
}

int TQtReadableAccessible::offsetAtPoint(const QPoint& point) const {
  const TQtReadableSource* source = Source();
  const int lines = static_cast<int>(Lines().Starts.size());
  if (!source || lines == 0) return -1;
  const QRect first = source->ReadableLineRect(0);
  if (first.isEmpty() || point.y() < first.top()) return -1;
  const int line = (point.y() - first.top()) / first.height();
  if (line >= lines) return -1;
  const int start = Lines().Starts[line];
  const QString row = text(start, LineEnd(line));
  const QFontMetrics fm(source->ReadableFont());
  // The first character whose right edge lies beyond the point is the hit, so a point left of the
  // row gives its first character. Right of the last character there is no hit.
  for (int column = 0, x = first.left(); column < row.size() && row[column] != u'\n'; ++column) {
    x += fm.horizontalAdvance(row[column]);
    if (point.x() < x) return start + column;
  }
  return -1;
}

QAccessibleInterface* ReadableFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Null lets Qt go on to its other factories. The cast also fails while only the QWidget part of
  // the object has been built.
  if (!widget || !dynamic_cast<TQtReadableSource*>(widget)) return nullptr;
  return new TQtReadableAccessible(widget);
}


}  // namespace

void InstallReadableTextFactory() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(ReadableFactory);
}

void ReadableTextReady(QWidget& widget) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
  // An interface asked for during the widget's construction was made as a plain one, and Qt keeps
  // it. Deleting it lets the next query reach the factory, so call this once the source part of
  // the widget exists.
  if (iface && !dynamic_cast<TQtReadableAccessible*>(iface))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void ReadableTextMayHaveChanged(QWidget& widget) {
  // Looked up in Made rather than asked of Qt, so that a mere paint does not create an interface.
  if (TQtReadableAccessible* iface = Made.value(&widget)) iface->Forget();
}

// Joins the lines just as the index counts them, so positions found in this string are valid
// offsets in the interface. The flag, not an empty string, marks the first line, because the first
// line may itself be empty.
QString ReadableText(const TQtReadableSource& source) {
  QString text;
  bool first = true;
  source.ForEachReadableLine([&](const QString& line) {
    if (!first) text += u'\n';
    first = false;
    text += line;
    return true;
  });
  return text;
}

void TQtReadableChange::Start(QWidget& widget) {
  // The depth is raised even when accessibility is off, so that End stays balanced. Only the
  // outermost Start takes the text.
  if (Depth++ > 0 || !QAccessible::isActive()) return;
  if (const auto* source = dynamic_cast<const TQtReadableSource*>(&widget)) {
    Before = ReadableText(*source);
    Holding = true;
  }
}

void TQtReadableChange::End(QWidget& widget) {
  if (Depth == 0 || --Depth > 0 || !Holding) return;
  Holding = false;
  const QString before = std::move(Before);
  Before = QString();
  const auto* source = dynamic_cast<const TQtReadableSource*>(&widget);
  if (!source || !QAccessible::isActive()) return;
  // Must come before the event: a reader may answer it with queries, which need the new line
  // starts.
  ReadableTextMayHaveChanged(widget);
  const QString after = ReadableText(*source);
  // Only the lines that differ are named: a new quote under the same address removes the old
  // quote's lines and puts the new ones in their place.
  qsizetype head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  // The common end may not overlap the common beginning: for "aa" becoming "aaa" the head is 2 and
  // the tail stays 0, which leaves one inserted "a".
  qsizetype tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  if (head == before.size() && head == after.size()) return;  // the same text
  // Whole lines: a reader speaks the change from a line's start to a line's end, never a
  // fragment of a frame that only grew wider.
  while (head > 0 && before[head - 1] != u'\n') --head;
  while (tail > 0 && before[before.size() - tail] != u'\n') --tail;
  // For the lines "a", "bc", "d" becoming "a", "bX", "d", the head shrinks from 3 to 2 and the
  // tail stays 2, so the event reports "bc" replaced by "bX" at offset 2.
  QAccessibleTextUpdateEvent event(&widget, static_cast<int>(head), before.mid(head, before.size() - head - tail),
                                   after.mid(head, after.size() - head - tail));
  QAccessible::updateAccessibility(&event);
}
