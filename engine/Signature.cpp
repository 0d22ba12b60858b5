// The signature layouts and the composer.
#include "engine/Signature.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "engine/SharedState.h"
#include "engine/QuoteFit.h"
#include "engine/QuoteMatch.h"
#include "engine/SignatureText.h"
#include "engine/TextCharset.h"
#include "owl/Cp1252.h"
#include "win/FileReason.h"
#include "win/ReplaceFile.h"

const char LeadingBlankMarker[] = "    ... [Leading blank line]";

namespace {

// The Tilde Box's corner, the acute accent: one byte of code page 1252, or its UTF-8 form.
constexpr std::string_view TildeCorner = "\xB4";
constexpr std::string_view TildeCornerUtf8 = "\xC2\xB4";
// Mail readers wrap lines wider than this, breaking a frame.
constexpr int MailReaderColumns = 80;

// Which of the two blocks a builder method adds.
enum class TBlock { Address, Quote };

// Builds the lines of one layout, in order, handing each to the sink as soon as it is made;
// each method is one step of the layout, one rule or one line per stored line of a block (none
// for an empty block). One buffer serves every line, so a layout of any length costs one
// line's room. Started at a line's place, it skips what comes before without making it, and
// once the sink has had enough it makes nothing more.
class TLayoutBuilder {
public:
  TLayoutBuilder(const TShownLines& shown, const TLayoutPlace& from, const TPlacedLineSink& sink)
      : W(shown.Width()), Shown(shown), From(from), Sink(sink) {}

  void Line(std::string_view text) {
    if (Begin()) Put(text, {});
  }
  // `left`, `count` copies of `fill`, `right`.
  void Rule(std::string_view left, char fill, int count, std::string_view right) {
    if (!Begin()) return;
    Buffer.assign(left);
    AppendFill(Buffer, fill, count);
    Buffer += right;
    Put(Buffer, {});
  }
  void Plain(TBlock block) {
    ForEach(block, [&](std::string_view text, int) { return text; });
  }
  // "| ", the line, spaces up to the width, " |".
  void Framed(TBlock block) {
    ForEach(block, [&](std::string_view text, int columns) {
      Buffer.assign("| ");
      Buffer += text;
      AppendFill(Buffer, ' ', W - columns);
      Buffer += " |";
      return std::string_view(Buffer);
    });
  }
  // "* ", the line, " ", stars up to the width and one more.
  void Starred(TBlock block) {
    ForEach(block, [&](std::string_view text, int columns) {
      Buffer.assign("* ");
      Buffer += text;
      Buffer += ' ';
      AppendFill(Buffer, '*', W + 1 - columns);
      return std::string_view(Buffer);
    });
  }

  const int W;

private:
  // Whether the next step makes lines: none before the starting place, none once stopped.
  bool Begin() {
    ++Step;
    return !Stopped && Step >= From.Step;
  }
  void Put(std::string_view line, TLayoutPlace place) {
    place.Step = Step;
    Stopped = !Sink(line, place);
  }
  // Each stored line of the block from the starting place on, as `frame` makes its lines.
  template <class F>
  void ForEach(TBlock block, F&& frame) {
    if (!Begin()) return;
    const bool quote = block == TBlock::Quote;
    const bool resume = Step == From.Step && From.Node;
    int skip = resume ? From.Shown : 0;
    for (LineList node = resume ? From.Node : quote ? Shown.Quote() : Shown.Address(); node && !Stopped;
         node = node->next()) {
      int part = 0;
      Shown.ForEachLineOf(node, quote, [&](std::string_view text, int columns) {
        if (Stopped || part++ < skip) return;
        Put(frame(text, columns), {node, 0, part - 1});
      });
      skip = 0;
    }
  }

  const TShownLines& Shown;
  const TLayoutPlace& From;
  const TPlacedLineSink& Sink;
  std::string Buffer;
  int Step = -1;
  bool Stopped = false;
};

std::string_view LineEnd() { return LineEnds == TLineEnds::Lf ? "\n" : "\r\n"; }

// The signature file's bytes go out through one buffer: a signature of ordinary size is
// written in one call, and a larger one in large pieces, never held whole.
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
  // Lets go of what is held, unwritten.
  void Drop() { std::string().swap(Bytes); }

private:
  TReplaceFile& File;
  std::string Bytes;
};

// Why the save failed, as the file's preparation or its commit said.
std::string SaveFailureReason(const TReplaceFile& file, const std::string& host) {
  if (host.empty()) return "no file is named";
  return file.Reason().empty() ? SystemReason(EIO) : file.Reason();
}

// Whether the signature file names something that is not a plain file (a pipe, a device),
// where bytes once written cannot be taken back.
bool WritesStraightThrough(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// A requested save of the signature file, fed the lines as they are drawn and counted as they
// go to the file's temporary. The first line that takes the signature past SignatureLimit
// abandons the save there: nothing more is written, the temporary goes, and the old file
// stays. A pipe or a device cannot take bytes back, so there the signature is counted whole
// before the first is written. A signature past the bound is refused whatever else failed;
// a file that cannot be prepared takes nothing. Either way the drawing goes on as without a
// save.
class TSignatureSave {
public:
  TSignatureSave(bool save, TSaveFailure* why)
      : Why(why), Host(save ? DataPathOnHost(SignaturePath) : ""), Saving(save) {
    if (!save) return;
    if (WritesStraightThrough(Host) && SignatureTooLarge()) {
      PastLimit = true;
      return;
    }
    Writing = File.Open(Host);
    if (!Writing) OpenFailure = SaveFailureReason(File, Host);
    if (LeadingNL) AddBytes({});
  }
  void Add(std::string_view line) {
    if (Saving) AddBytes(line);
  }
  // False when the save was asked for and failed.
  bool Finish() {
    if (!Saving) return true;
    if (PastLimit) return Fail(true, SignatureTooLargeText);
    if (!Writing) return Fail(false, OpenFailure);
    Out.Flush();
    if (File.Commit()) return true;
    return Fail(false, SaveFailureReason(File, Host));
  }

private:
  // One line and its line end, counted first: the line that passes the bound is not written.
  void AddBytes(std::string_view line) {
    if (PastLimit) return;
    const std::string_view end = LineEnd();
    Size += line.size() + end.size();
    if (Size > SignatureLimit) {
      PastLimit = true;
      Writing = false;
      Out.Drop();
      File.Abandon();
      return;
    }
    if (!Writing) return;
    Out.Add(line);
    Out.Add(end);
  }
  bool Fail(bool tooLarge, std::string reason) {
    if (Why) *Why = {tooLarge, std::move(reason)};
    return false;
  }

  TSaveFailure* Why;
  const std::string Host;
  const bool Saving;
  TReplaceFile File;
  TOutputBuffer Out{File};
  std::string OpenFailure;  // why the file could not be prepared
  std::uint64_t Size = 0;   // the signature's bytes so far, line ends included
  bool Writing = false;
  bool PastLimit = false;
};

}  // namespace

void AppendFill(std::string& line, char c, int count) {
  if (count > 0) line.append(static_cast<std::size_t>(count), c);
}

int SignatureWidth(LineList address, LineList quote) { return TShownLines(address, quote, 0).Width(); }

void ForEachSignatureLine(LineList address, LineList quote, int boxType, const TLineSink& sink) {
  WalkSignatureLines(TShownLines(address, quote, boxType), boxType, {}, [&](std::string_view line, const TLayoutPlace&) {
    sink(line);
    return true;
  });
}

void WalkSignatureLines(const TShownLines& shown, int boxType, const TLayoutPlace& from, const TPlacedLineSink& sink) {
  TLayoutBuilder b(shown, from, sink);
  const int w = b.W;
  const std::string_view corner = shown.Utf8() ? TildeCornerUtf8 : TildeCorner;
  switch (boxType) {
    case BoxPlusMinus:
      b.Rule("+", '-', w + 2, "+");
      b.Framed(TBlock::Address);
      b.Rule("+", '-', w + 2, "+");
      b.Framed(TBlock::Quote);
      b.Rule("+", '-', w + 2, "+");
      break;
    case BoxStar:
      b.Rule("", '*', w + 4, "");
      b.Starred(TBlock::Address);
      b.Rule("", '*', w + 4, "");
      b.Starred(TBlock::Quote);
      b.Rule("", '*', w + 4, "");
      break;
    case BoxTilde:
      b.Rule(corner, '~', w + 2, "`");
      b.Framed(TBlock::Address);
      b.Rule("|", '~', w + 2, "|");
      b.Framed(TBlock::Quote);
      b.Rule("`", '~', w + 2, corner);
      break;
    case BoxRaw:
      b.Line(" ");
      b.Plain(TBlock::Address);
      b.Line(" ");
      b.Plain(TBlock::Quote);
      break;
    case BoxPlate:
      b.Rule("[]", '-', w, "[]");
      b.Framed(TBlock::Address);
      b.Rule("+", '-', w + 2, "+");
      b.Framed(TBlock::Quote);
      b.Rule("[]", '-', w, "[]");
      break;
    case BoxTwoLines:
      b.Rule("", '-', w, "");
      b.Plain(TBlock::Address);
      b.Line(" ");
      b.Plain(TBlock::Quote);
      b.Rule("", '-', w, "");
      break;
    case BoxThreeLines:
      b.Rule("", '=', w, "");
      b.Plain(TBlock::Address);
      b.Rule("", '-', w, "");
      b.Plain(TBlock::Quote);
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

std::string ShownFileName(const std::string& name) {
  const bool utf8 = SignatureIsUtf8();
  char32_t cp;
  bool valid = true;
  for (std::size_t i = 0, n; valid && i < name.size(); i += n) valid = (n = Cp1252::DecodeUtf8(name, i, cp)) != 0;
  std::string shown = utf8 ? (valid ? name : Cp1252::ToUtf8(name)) : Cp1252::FromPath(name);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

std::string RecordLine(const TQuoteRecord& window) {
  // No record was read (the quote file is missing, unreadable or gave no lines, or the
  // start-up stopped before it): there is no number to name.
  if (!QuoteLines || window.RecordCount <= 0) return NoQuoteRecordLine;
  const bool counted = window.Fitting >= 0 && !window.NoneFits && !window.NoneMatches;
  const std::string fitting =
      counted ? " (" + std::to_string(window.Fitting) + (window.Matched.empty() ? " fit)" : " match)") : "";
  const std::string member = window.Member.empty() ? "" : " in " + ShownFileName(window.Member);
  return "    < ... selected record " + std::to_string(window.RecordIndex + 1) + " from " +
         std::to_string(window.RecordCount) + fitting + member + " ... >";
}

std::string NoneFitsLine(const TQuoteRecord& window) {
  if (window.NoneMatches) return "    ... [" + NoneMatchesNote(window.Matched) + "]";
  return window.NoneFits ? "    ... [" + NoneFitsNote() + "]" : "";
}

TMissingBlock MissingBlock() {
  if (!AddressLines) return TMissingBlock::Address;
  if (!QuoteLines) return TMissingBlock::Quote;
  return TMissingBlock::None;
}

void ForEachSignatureFileLine(std::string_view lineEnd, const TLineSink& sink) {
  if (LeadingNL) sink(lineEnd);
  std::string buffer;
  ForEachSignatureLine(AddressLines, QuoteLines, BoxType, [&](std::string_view line) {
    buffer.assign(line);
    buffer += lineEnd;
    sink(buffer);
  });
}

bool SignatureTooLarge() {
  std::uint64_t size = 0;
  const std::string_view end = LineEnd();
  if (LeadingNL) size += end.size();
  ForEachSignatureLine(AddressLines, QuoteLines, BoxType,
                       [&](std::string_view line) { size += line.size() + end.size(); });
  return size > SignatureLimit;
}

std::string WideLineNote(int widest) {
  if (widest <= MailReaderColumns) return {};
  return "    ... [Widest line " + std::to_string(widest) + " columns: mail readers wrap lines over " +
         std::to_string(MailReaderColumns) + "]";
}

int PreviewLineHeight(const TDC& dc, int* textHeight) {
  constexpr int DefaultLineHeight = 15;
  TEXTMETRIC tm{};
  const bool metrics = dc.GetTextMetrics(tm);
  if (textHeight) *textHeight = metrics ? tm.tmHeight : -1;
  return metrics ? tm.tmHeight + tm.tmExternalLeading : DefaultLineHeight;
}

void DrawPreviewRow(TDC& dc, int y, std::string_view text, TPreviewRow row, int columns) {
  if (row == TPreviewRow::Signature)
    dc.TextOutColumns(PreviewMargin, y, text.data(), static_cast<int>(text.size()), columns);
  else if (row != TPreviewRow::Gap)
    dc.TextOut(PreviewMargin, y, text.data(), static_cast<int>(text.size()));
}

void ForEachPreviewTail(const TQuoteRecord& window, int widest, const TPreviewSink& sink) {
  sink("", TPreviewRow::Gap, 0);
  sink(RecordLine(window), TPreviewRow::Record, -1);
  if (const std::string none = NoneFitsLine(window); !none.empty()) sink(none, TPreviewRow::Note, -1);
  if (const std::string note = WideLineNote(widest); !note.empty()) sink(note, TPreviewRow::Note, -1);
}

void ForEachPreviewLine(const TQuoteRecord& window, const TPreviewSink& sink) {
  const bool utf8 = SignatureIsUtf8();
  if (LeadingNL) sink(LeadingBlankMarker, TPreviewRow::Marker, -1);
  int widest = 0;
  ForEachSignatureLine(AddressLines, QuoteLines, BoxType, [&](std::string_view line) {
    const int columns = TextColumns(line, utf8);
    widest = std::max(widest, columns);
    sink(line, TPreviewRow::Signature, columns);
  });
  ForEachPreviewTail(window, widest, sink);
}

bool ComposeSignature(TDC& dc, int save, const TQuoteRecord& window, TSaveFailure* why) {
  // A signature without its address or its quote would replace a whole one with an empty frame.
  TSignatureSave file(save && MissingBlock() == TMissingBlock::None, why);
  const int lineHeight = PreviewLineHeight(dc);
  int y = PreviewMargin;
  // The surface learns the lines' text before the first is drawn; the marker and the record
  // line are ASCII, the same in either.
  dc.SetTextCodePage(SignatureIsUtf8() ? CP_UTF8 : CP_ACP);
  ForEachPreviewLine(window, [&](std::string_view text, TPreviewRow row, int columns) {
    DrawPreviewRow(dc, y, text, row, columns);
    y += lineHeight;
    if (row == TPreviewRow::Signature) file.Add(text);
  });
  return file.Finish();
}
