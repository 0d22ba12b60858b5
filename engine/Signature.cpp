// The signature layouts and the composer.
#include "engine/Signature.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/SharedState.h"
#include "win/ReplaceFile.h"

const char LeadingBlankMarker[] = "    ... [Leading blank line]";

namespace {

constexpr std::string_view TildeCorner = "\xB4";  // the acute accent of code page 1252
constexpr int DefaultLineHeight = 15;
constexpr int Margin = 10;

int Length(const LineNode* node) { return static_cast<int>(strnlen(node->text, LineTextSize)); }

// Builds the lines of one layout, in order; each method adds one rule or one line per stored
// line of a block (none for an empty block).
class TLayoutBuilder {
public:
  explicit TLayoutBuilder(int width) : W(width) {}

  std::string& Open() { return Lines.emplace_back(); }
  // `left`, `count` copies of `fill`, `right`.
  void Rule(std::string_view left, char fill, int count, std::string_view right) {
    std::string& line = Open();
    line += left;
    AppendFill(line, fill, count);
    line += right;
  }
  void Plain(LineList list) {
    for (; list; list = list->next) Open().assign(list->text, static_cast<std::size_t>(Length(list)));
  }
  // "| ", the line, spaces up to the width, " |".
  void Framed(LineList list) {
    for (; list; list = list->next) {
      std::string& line = Open();
      line += "| ";
      line.append(list->text, static_cast<std::size_t>(Length(list)));
      AppendFill(line, ' ', W - Length(list));
      line += " |";
    }
  }
  // "* ", the line, " ", stars up to the width and one more.
  void Starred(LineList list) {
    for (; list; list = list->next) {
      std::string& line = Open();
      line += "* ";
      line.append(list->text, static_cast<std::size_t>(Length(list)));
      line += ' ';
      AppendFill(line, '*', W + 1 - Length(list));
    }
  }

  const int W;
  std::vector<std::string> Lines;
};

}  // namespace

void AppendFill(std::string& line, char c, int count) {
  if (count > 0) line.append(static_cast<std::size_t>(count), c);
}

int SignatureWidth(LineList address, LineList quote) {
  int width = 0;
  for (LineList list : {address, quote})
    for (; list; list = list->next) width = std::max(width, Length(list));
  return width;
}

std::vector<std::string> SignatureLines(LineList address, LineList quote, int boxType) {
  TLayoutBuilder b(SignatureWidth(address, quote));
  const int w = b.W;
  switch (boxType) {
    case BoxPlusMinus:
      b.Rule("+", '-', w + 2, "+");
      b.Framed(address);
      b.Rule("+", '-', w + 2, "+");
      b.Framed(quote);
      b.Rule("+", '-', w + 2, "+");
      break;
    case BoxStar:
      b.Rule("", '*', w + 4, "");
      b.Starred(address);
      b.Rule("", '*', w + 4, "");
      b.Starred(quote);
      b.Rule("", '*', w + 4, "");
      break;
    case BoxTilde:
      b.Rule(TildeCorner, '~', w + 2, "`");
      b.Framed(address);
      b.Rule("|", '~', w + 2, "|");
      b.Framed(quote);
      b.Rule("`", '~', w + 2, TildeCorner);
      break;
    case BoxRaw:
      b.Open() = " ";
      b.Plain(address);
      b.Open() = " ";
      b.Plain(quote);
      break;
    case BoxPlate:
      b.Rule("[]", '-', w, "[]");
      b.Framed(address);
      b.Rule("+", '-', w + 2, "+");
      b.Framed(quote);
      b.Rule("[]", '-', w, "[]");
      break;
    case BoxTwoLines:
      b.Rule("", '-', w, "");
      b.Plain(address);
      b.Open() = " ";
      b.Plain(quote);
      b.Rule("", '-', w, "");
      break;
    case BoxThreeLines:
      b.Rule("", '=', w, "");
      b.Plain(address);
      b.Rule("", '-', w, "");
      b.Plain(quote);
      b.Rule("", '=', w, "");
      break;
    default:
      break;
  }
  return std::move(b.Lines);
}

std::string RecordLine(const TQuoteRecord& window) {
  return "    < ... selected record " + std::to_string(window.RecordIndex + 1) + " from " +
         std::to_string(window.RecordCount) + " ... >";
}

bool ComposeSignature(TDC& dc, int save, const TQuoteRecord& window) {
  TEXTMETRIC tm{};
  const int lineHeight = dc.GetTextMetrics(tm) ? tm.tmHeight + tm.tmExternalLeading : DefaultLineHeight;
  const int x = Margin;
  int y = Margin;
  const std::vector<std::string> lines = SignatureLines(AddressLines, QuoteLines, BoxType);

  TReplaceFile file;
  if (save) {
    if (!file.Open(DataPathOnHost(SignaturePath))) return false;
    if (LeadingNL) file.Write("\r\n");
  }
  auto draw = [&](const std::string& text) {
    dc.TextOut(x, y, text.data(), static_cast<int>(text.size()));
    y += lineHeight;
  };

  if (LeadingNL) draw(LeadingBlankMarker);
  for (const std::string& line : lines) {
    draw(line);
    if (save) {
      file.Write(line);
      file.Write("\r\n");
    }
  }
  y += lineHeight;
  draw(RecordLine(window));
  return !save || file.Commit();
}
