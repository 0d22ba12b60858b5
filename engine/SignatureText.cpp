// Preparing the blocks' lines for a layout: text, columns, tabs and wrapping.
#include "engine/SignatureText.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/LayoutCodes.h"
#include "engine/SharedState.h"
#include "owl/TextCells.h"
#include "engine/TextCharset.h"

namespace {

// Framed lines add "| " and " |" (or "* ", " " and a star) to the text.
constexpr int FrameColumns = 4;

// Calls `f` with each cluster of `text`: grapheme clusters in UTF-8, bytes otherwise.
template <class F>
void ForEachCluster(std::string_view text, bool utf8, F&& f) {
  if (utf8) return TextCells::ForEachCluster(text, f);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool tab = text[i] == '\t';
    f(TextCells::TCluster{i, i + 1, tab ? 0 : 1, tab});
  }
}

int ClusterColumns(const TextCells::TCluster& c, int column) {
  return c.Tab ? TextCells::TabColumns(column) : c.Columns;
}

std::string_view Stored(const LineNode* node) { return {node->text(), node->length}; }

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool FramedLayout(int boxType) {
  return boxType == BoxPlusMinus || boxType == BoxStar || boxType == BoxTilde || boxType == BoxPlate;
}

bool ExpandsTabs(int boxType) { return boxType != BoxRaw; }

int SignatureColumns(int boxType, int width) { return FramedLayout(boxType) ? width + FrameColumns : width; }

namespace {
// Counted with a plain load and store, not a locked increment: TextColumns is on every line's
// way, and a count that loses a step when two threads measure at once still serves the tests.
std::atomic<std::uint64_t> ColumnsCounted{0};
}  // namespace

std::uint64_t TextColumnsCounted() { return ColumnsCounted.load(std::memory_order_relaxed); }

namespace {
int SingleByteColumns(std::string_view text) {
  if (text.find('\t') == std::string_view::npos) return static_cast<int>(text.size());
  int columns = 0;
  for (const char c : text) columns += c == '\t' ? TextCells::TabColumns(columns) : 1;
  return columns;
}
}  // namespace

int TextColumns(std::string_view text, bool utf8) {
  ColumnsCounted.store(ColumnsCounted.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  return utf8 ? TextCells::Columns(text) : SingleByteColumns(text);
}

std::string ExpandTabs(std::string_view text, bool utf8) {
  if (text.find('\t') == std::string_view::npos) return std::string(text);
  std::string out;
  int column = 0;
  ForEachCluster(text, utf8, [&](const TextCells::TCluster& c) {
    const int columns = ClusterColumns(c, column);
    if (c.Tab)
      out.append(static_cast<std::size_t>(columns), ' ');
    else
      out.append(text.substr(c.Begin, c.End - c.Begin));
    column += columns;
  });
  return out;
}

std::vector<std::string> WrapText(std::string_view original, int room, bool utf8) {
  room = std::max(room, 1);
  // An indented line whose text fits keeps as much of its indent as fits beside it (a
  // right-hand attribution stays on the right); a longer one keeps a modest indent only.
  const std::size_t indent = std::min(original.find_first_not_of(' '), original.size());
  const std::string_view body = original.substr(indent);
  const int bodyColumns = TextColumns(body, utf8);
  const int spaces = static_cast<int>(indent);
  const int keep = bodyColumns <= room ? std::min(spaces, room - bodyColumns) : spaces < room / 2 ? spaces : 0;
  const std::string indented = std::string(static_cast<std::size_t>(keep), ' ') + std::string(body);
  std::string_view text = indented;
  std::vector<std::string> lines;
  while (true) {
    // The longest head that fits, its first cluster, and the last space in it that follows
    // other text.
    std::size_t fits = 0, first = 0, space = 0;
    bool over = false, seenText = false;
    int column = 0;
    ForEachCluster(text, utf8, [&](const TextCells::TCluster& c) {
      if (over) return;
      if (first == 0) first = c.End;
      const bool blank = text[c.Begin] == ' ';
      if (blank && seenText) space = c.Begin;
      const int columns = ClusterColumns(c, column);
      if (column + columns > room) {
        over = true;
        return;
      }
      seenText = seenText || !blank;
      column += columns;
      fits = c.End;
    });
    if (!over) break;
    // Break at the space; a word longer than the room is cut, one cluster at least.
    const std::size_t cut = space > 0 ? space : fits > 0 ? fits : first;
    lines.emplace_back(TrimRight(text.substr(0, cut)));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return lines;
  }
  lines.emplace_back(text);
  return lines;
}

TShownLines::TShownLines(LineList address, LineList quote, int boxType)
    : AddressList(address), QuoteList(quote), IsUtf8(SignatureIsUtf8()), Expand(ExpandsTabs(boxType)) {
  auto widest = [this](std::string_view, int columns) { W = std::max(W, columns); };
  ForEach(AddressList, false, widest);
  // The quote wraps to what is left of WrapWidth beside the frame, but never narrower than
  // the address block: the frame follows that anyway.
  if (WrapWidth > 0) Room = FramedLayout(boxType) ? std::max(WrapWidth - FrameColumns, W) : WrapWidth;
  ForEach(QuoteList, true, widest);
}

void TShownLines::ForEachQuoteLine(const TShownLineSink& sink) const { ForEach(QuoteList, true, sink); }

void TShownLines::ForEach(LineList list, bool quote, const TShownLineSink& sink) const {
  for (; list; list = list->next()) ForEachLineOf(list, quote, sink);
}

void TShownLines::ForEachLineOf(const LineNode* node, bool quote, const TShownLineSink& sink) const {
  const std::string_view stored = Stored(node);
  if (!IsUtf8 && Room == 0 && (!Expand || stored.find('\t') == std::string_view::npos)) {  // as stored
    sink(stored, SingleByteColumns(stored));
    return;
  }
  std::string text = SignatureText(stored, quote ? QuoteText : AddressText, IsUtf8);
  if (Expand) text = ExpandTabs(text, IsUtf8);
  const int columns = TextColumns(text, IsUtf8);
  if (!quote || Room == 0 || columns <= Room) {
    sink(text, columns);
    return;
  }
  for (const std::string& part : WrapText(text, Room, IsUtf8)) sink(part, TextColumns(part, IsUtf8));
}
