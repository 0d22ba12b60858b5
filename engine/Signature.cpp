// The signature layouts and the composer.
#include "engine/Signature.h"

#include <algorithm>
#include <string_view>

#include "engine/SharedState.h"
#include "win/ReplaceFile.h"

const char LeadingBlankMarker[] = "    ... [Leading blank line]";

namespace {

constexpr std::string_view TildeCorner = "\xB4";  // the acute accent of code page 1252
constexpr int DefaultLineHeight = 15;
constexpr int Margin = 10;

int Length(const LineNode* node) { return node->length; }

// Builds the lines of one layout, in order, handing each to the sink as soon as it is made;
// each method adds one rule or one line per stored line of a block (none for an empty
// block). One buffer serves every line, so a layout of any length costs one line's room.
class TLayoutBuilder {
public:
  TLayoutBuilder(int width, const TLineSink& sink) : W(width), Sink(sink) {}

  void Line(std::string_view text) { Sink(text); }
  // `left`, `count` copies of `fill`, `right`.
  void Rule(std::string_view left, char fill, int count, std::string_view right) {
    Buffer.assign(left);
    AppendFill(Buffer, fill, count);
    Buffer += right;
    Sink(Buffer);
  }
  void Plain(LineList list) {
    for (; list; list = list->next()) Sink(std::string_view(list->text(), list->length));
  }
  // "| ", the line, spaces up to the width, " |".
  void Framed(LineList list) {
    for (; list; list = list->next()) {
      Buffer.assign("| ");
      Buffer.append(list->text(), list->length);
      AppendFill(Buffer, ' ', W - Length(list));
      Buffer += " |";
      Sink(Buffer);
    }
  }
  // "* ", the line, " ", stars up to the width and one more.
  void Starred(LineList list) {
    for (; list; list = list->next()) {
      Buffer.assign("* ");
      Buffer.append(list->text(), list->length);
      Buffer += ' ';
      AppendFill(Buffer, '*', W + 1 - Length(list));
      Sink(Buffer);
    }
  }

  const int W;

private:
  const TLineSink& Sink;
  std::string Buffer;
};

// The signature file's bytes go out through one buffer: a signature of ordinary size is
// written in one call, and a huge one in large pieces, never held whole.
class TOutputBuffer {
public:
  static constexpr std::size_t FlushSize = std::size_t{1} << 20;
  explicit TOutputBuffer(TReplaceFile& file) : File(file) {}
  void Add(std::string_view bytes) {
    if (Bytes.size() + bytes.size() > FlushSize) Flush();
    Bytes += bytes;
  }
  void Flush() {
    if (!Bytes.empty()) File.Write(Bytes);
    Bytes.clear();
  }

private:
  TReplaceFile& File;
  std::string Bytes;
};

}  // namespace

void AppendFill(std::string& line, char c, int count) {
  if (count > 0) line.append(static_cast<std::size_t>(count), c);
}

int SignatureWidth(LineList address, LineList quote) {
  int width = 0;
  for (LineList list : {address, quote})
    for (; list; list = list->next()) width = std::max(width, Length(list));
  return width;
}

void ForEachSignatureLine(LineList address, LineList quote, int boxType, const TLineSink& sink) {
  TLayoutBuilder b(SignatureWidth(address, quote), sink);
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
      b.Line(" ");
      b.Plain(address);
      b.Line(" ");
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
      b.Line(" ");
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
}

std::vector<std::string> SignatureLines(LineList address, LineList quote, int boxType) {
  std::vector<std::string> lines;
  ForEachSignatureLine(address, quote, boxType, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string RecordLine(const TQuoteRecord& window) {
  return "    < ... selected record " + std::to_string(window.RecordIndex + 1) + " from " +
         std::to_string(window.RecordCount) + " ... >";
}

TMissingBlock MissingBlock() {
  if (!AddressLines) return TMissingBlock::Address;
  if (!QuoteLines) return TMissingBlock::Quote;
  return TMissingBlock::None;
}

bool ComposeSignature(TDC& dc, int save, const TQuoteRecord& window) {
  // A signature without its address or its quote would replace a whole one with an empty frame.
  if (MissingBlock() != TMissingBlock::None) save = 0;
  TEXTMETRIC tm{};
  const int lineHeight = dc.GetTextMetrics(tm) ? tm.tmHeight + tm.tmExternalLeading : DefaultLineHeight;
  const int x = Margin;
  int y = Margin;

  TReplaceFile file;
  TOutputBuffer out(file);
  if (save) {
    if (!file.Open(DataPathOnHost(SignaturePath))) return false;
    if (LeadingNL) out.Add("\r\n");
  }
  auto draw = [&](std::string_view text) {
    dc.TextOut(x, y, text.data(), static_cast<int>(text.size()));
    y += lineHeight;
  };

  if (LeadingNL) draw(LeadingBlankMarker);
  ForEachSignatureLine(AddressLines, QuoteLines, BoxType, [&](std::string_view line) {
    draw(line);
    if (save) {
      out.Add(line);
      out.Add("\r\n");
    }
  });
  y += lineHeight;
  draw(RecordLine(window));
  if (!save) return true;
  out.Flush();
  return file.Commit();
}
