// Checking the data files as a run reads them.
#include "engine/DataCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/BlockScan.h"
#include "engine/LineList.h"
#include "engine/QuoteCount.h"
#include "engine/QuoteFit.h"
#include "engine/SharedState.h"
#include "engine/ShownText.h"
#include "engine/StrfileIndex.h"
#include "engine/TextCharset.h"
#include "engine/TextPieces.h"
#include "engine/DataFiles.h"
#include "engine/VisibleText.h"
#include "win/FileReason.h"

namespace {

// What a line's bytes hold beside text, as bits.
enum : unsigned { EscapeBit = 1, OverstrikeBit = 2, ControlBit = 4, NulBit = 8 };

constexpr unsigned ByteBits(unsigned char c) {
  if (c == 0x1B) return EscapeBit;
  if (c == 0x08) return OverstrikeBit;
  if (c == 0) return NulBit;
  if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return ControlBit;
  return 0;
}
struct TByteTable {
  unsigned char Bits[256];
  constexpr TByteTable() : Bits() {
    for (int c = 0; c < 256; ++c) Bits[c] = static_cast<unsigned char>(ByteBits(static_cast<unsigned char>(c)));
  }
};
constexpr TByteTable ByteTable;

std::string ControlWords(unsigned bits) {
  std::string words;
  auto add = [&](unsigned bit, const char* word) {
    if (!(bits & bit)) return;
    if (!words.empty()) words += ", ";
    words += word;
  };
  add(EscapeBit, "escape sequences");
  add(OverstrikeBit, "overstrikes");
  add(ControlBit, "other control characters");
  words += Controls == TControls::Clean ? " (taken out: Controls=clean)" : " (kept as they are: Controls=keep)";
  return words;
}

// Why reading a file that opened failed.
std::string ReadFailure(int error) {
  if (error == EAGAIN || error == EWOULDBLOCK) return "reading it would wait for data";
  if (error == ETIME) return "it did not end within a second";
  return SystemReason(error);
}

// The lines of one file as the pieces come: their numbers, the lines cut into pieces, their
// control characters and, in a file that is not UTF-8 as a whole, the lines that are.
class TLineWalk {
public:
  TLineWalk(TCheckSink& sink, TTextKind kind) : Sink(sink), Utf8(kind == TTextKind::Utf8),
      LookForUtf8(kind == TTextKind::Cp1252 && Charset != TCharset::Cp1252) {}

  // Takes the next piece; `look`: its bytes are text (not a separator). Returns its line.
  std::int64_t Piece(const char* p, std::size_t n, bool look) {
    if (Continued && !CutTold) {
      Sink.Finding(TCheckFinding::LongLine, Line, "");
      CutTold = true;
    }
    const std::int64_t line = Line;
    const bool ends = n > 0 && p[n - 1] == '\n';
    if (look) {
      LookAt(p, ends ? n - 1 : n);
      if (LookForUtf8) ScanText(p, n, Text);
    }
    PieceBits = Bits;
    if (ends) EndLine();
    Continued = !ends;
    return line;
  }
  // What the line of the last piece held up to its end: 0 when its bytes are all text.
  unsigned LastBits() const { return PieceBits; }
  void End() {
    if (Continued) EndLine();
    if (Utf8Lines > 0 && InvalidLines > 0)
      Sink.Finding(TCheckFinding::MixedEncoding, FirstInvalid,
                   "(lines with such bytes: " + std::to_string(InvalidLines) + ", the first here; lines of UTF-8: " +
                       std::to_string(Utf8Lines) + ")");
  }

private:
  // Notes what the `n` bytes at `p` hold beside text; most pieces hold nothing but text,
  // which the control rule's quick look tells.
  void LookAt(const char* p, std::size_t n) {
    if (AnyControl(p, n, Utf8)) LookSlowly(p, 0, n);
  }
  void LookSlowly(const char* p, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const unsigned char c = static_cast<unsigned char>(p[i]);
      Bits |= ByteTable.Bits[c];
      if (Utf8 && c == 0xC2 && i + 1 < to && static_cast<unsigned char>(p[i + 1]) >= 0x80 &&
          static_cast<unsigned char>(p[i + 1]) <= 0x9F)
        Bits |= ControlBit;
    }
  }

  void EndLine() {
    if (Bits & NulBit) Sink.Finding(TCheckFinding::NulByte, Line, "");
    if (Bits & (EscapeBit | OverstrikeBit | ControlBit)) Sink.Finding(TCheckFinding::ControlCharacters, Line, ControlWords(Bits));
    if (LookForUtf8 && Text.High) {
      if (Text.Invalid || Text.CutSequence()) {
        if (InvalidLines++ == 0) FirstInvalid = Line;
      } else {
        ++Utf8Lines;
      }
    }
    Text = {};
    Bits = 0;
    CutTold = false;
    ++Line;
  }

  TCheckSink& Sink;
  const bool Utf8, LookForUtf8;
  std::int64_t Line = 1;     // the line the next piece belongs to
  bool Continued = false;    // the last piece did not end its line
  bool CutTold = false;      // the line's cut was told
  unsigned Bits = 0;         // what the line's bytes hold so far
  unsigned PieceBits = 0;    // the same up to the end of the last piece
  TTextState Text;           // the line's bytes as UTF-8
  std::int64_t Utf8Lines = 0, InvalidLines = 0, FirstInvalid = 0;
};

// Records already seen, by a 64-bit hash of their stored lines with the line each began on;
// at most MaxSlots of them, so that memory stays bounded whatever the file: past that, later
// records are still held against those kept.
class TSeenRecords {
public:
  static constexpr std::size_t MaxSlots = std::size_t{1} << 20;
  // The line of an earlier record with this hash, or 0; keeps this one when there is none.
  std::int64_t Check(std::uint64_t hash, std::int64_t line) {
    if (hash == 0) hash = 1;
    if (Keys.empty()) Grow(1024);
    for (std::size_t i = hash & (Keys.size() - 1);; i = (i + 1) & (Keys.size() - 1)) {
      if (Keys[i] == hash) return Lines[i];
      if (Keys[i] != 0) continue;
      if (Used + 1 > Keys.size() / 4 * 3) {
        if (Keys.size() >= MaxSlots) {
          Full = true;
          return 0;
        }
        Grow(Keys.size() * 2);
        return Check(hash, line);
      }
      Keys[i] = hash;
      Lines[i] = line;
      ++Used;
      return 0;
    }
  }
  bool WasFull() const { return Full; }
  std::size_t Kept() const { return Used; }

private:
  void Grow(std::size_t slots) {
    std::vector<std::uint64_t> keys(slots, 0);
    std::vector<std::int64_t> lines(slots, 0);
    for (std::size_t i = 0; i < Keys.size(); ++i) {
      if (Keys[i] == 0) continue;
      std::size_t j = Keys[i] & (slots - 1);
      while (keys[j] != 0) j = (j + 1) & (slots - 1);
      keys[j] = Keys[i];
      lines[j] = Lines[i];
    }
    Keys.swap(keys);
    Lines.swap(lines);
  }

  std::vector<std::uint64_t> Keys;
  std::vector<std::int64_t> Lines;
  std::size_t Used = 0;
  bool Full = false;
};

// The records of a quote file as its pieces come.
class TRecordWalk {
public:
  TRecordWalk(TCheckSink& sink, const TQuoteCount& count) : Sink(sink), Count(count), Fits(FitLimitsSet()),
      List(Quote) {}
  ~TRecordWalk() { FreeLineList(Quote); }

  void Separator(std::int64_t line) {
    if (Count.Rule.Format == TRecordFormat::Tilde || Lines > 0) Close(line);
  }
  // A piece of text, `lineBits` saying what its line held up to the piece's end.
  void Line(const char* piece, std::size_t n, std::int64_t line, unsigned lineBits) {
    if (Lines++ == 0) {
      FirstLine = line;
      Shown.emplace(Count.Text, Count.Rotated);
    }
    const std::size_t stored = StoredLength(piece, n);
    Hash = (Hash ^ std::hash<std::string_view>{}(std::string_view(piece, stored))) * 0x9E3779B97F4A7C15ull + 1;
    // A line that has held nothing but text so far is shown as it stands (the control rule's
    // sequences end with their line), unless its letters are rotated.
    if (lineBits == 0 && !Count.Rotated) {
      TextBytes += stored + 1;
      if (Fits && TextBytes <= BlockTextLimit) List.Append(piece, stored);
      return;
    }
    char shown[PieceMax];
    std::memcpy(shown, piece, n);
    const std::size_t length = StoredLength(shown, Shown->Take(shown, n));
    TextBytes += length + 1;
    if (Fits && TextBytes <= BlockTextLimit) List.Append(shown, length);
  }
  // At the end of the data, after the last piece (on line `line`, 0 for none).
  void End(std::int64_t line, bool lastWasSeparator, bool anyPiece) {
    if (Count.Rule.Format == TRecordFormat::Percent ? Lines > 0 : (!lastWasSeparator || !anyPiece)) Close(line);
  }

  std::int64_t Records = 0, Fitting = 0;
  TSeenRecords Seen;

private:
  void Close(std::int64_t line) {
    ++Records;
    if (Lines == 0) {
      Sink.Finding(TCheckFinding::EmptyRecord, line, "");
    } else if (TextBytes > BlockTextLimit) {
      Sink.Finding(TCheckFinding::NeverDrawn, FirstLine, "");
    } else {
      if (const std::int64_t earlier = Seen.Check(Hash ^ static_cast<std::uint64_t>(Lines), FirstLine))
        Sink.Finding(TCheckFinding::Duplicate, FirstLine, "(at line " + std::to_string(earlier) + ")");
      if (Fits && QuoteFits(Quote)) ++Fitting;
    }
    List.Clear();
    Lines = 0;
    TextBytes = 0;
    Hash = 0;
  }

  TCheckSink& Sink;
  const TQuoteCount& Count;
  const bool Fits;
  LineList Quote = nullptr;
  TLineAppender List;
  std::optional<TShownText> Shown;  // each record's text is shown from its start
  std::int64_t Lines = 0, FirstLine = 0;
  std::size_t TextBytes = 0;
  std::uint64_t Hash = 0;
};

// Every piece of the file through the line walk and, with `records`, the record walk; the
// tally of both formats' separators.
TRecordTally WalkPieces(TPieceReader& reader, const TReadingRule& rule, TLineWalk& lines, TRecordWalk* records) {
  char piece[PieceMax];
  TRecordTally tally;
  bool lastSeparator = false;
  std::int64_t line = 0;
  while (const std::size_t n = reader.NextPiece(piece)) {
    const std::size_t text = n > 0 && piece[n - 1] == '\n' ? n - 1 : n;
    tally.Add(static_cast<unsigned char>(piece[0]), text);
    lastSeparator = records && rule.IsSeparatorPiece(piece, n);
    line = lines.Piece(piece, n, !lastSeparator);
    if (!records) continue;
    if (lastSeparator) records->Separator(line);
    else records->Line(piece, n, line, lines.LastBits());
  }
  lines.End();
  if (records) records->End(line, lastSeparator, tally.AnyPiece);
  return tally;
}

std::string Quoted(char c) { return std::string("\"") + c + "\""; }

// How the file is read: its format and why, its text and why.
std::string HowRead(const TQuoteCount& count, bool byStrfile) {
  std::string how;
  if (count.Rule.Format == TRecordFormat::Percent) {
    how = Quoted(PercentMark) + " records (fortune's), ";
    how += "separated by lines that are exactly " + Quoted(PercentMark);
    if (byStrfile) how += ", which its strfile index counts";
  } else {
    how = Quoted(SeparatorMark) + " records, ";
    how += "separated by lines beginning with " + Quoted(SeparatorMark);
  }
  how += "; ";
  if (Charset == TCharset::Cp1252) how += "Windows-1252 bytes (Charset=CP1252)";
  else if (count.Text == TTextKind::Utf8) how += "UTF-8 (valid UTF-8 with bytes above 0x7F)";
  else if (count.Text == TTextKind::Cp1252) how += "Windows-1252 (bytes above 0x7F that are not all UTF-8)";
  else how += "ASCII";
  if (count.Rotated) how += "; its letters rotated back (ROT13), as its strfile index says";
  return how;
}

// A ".dat" beside the file that the run does not use, and why.
void CheckStrfileIndex(const TDataFile& file, const TQuoteCount& count, const TRecordTally& tally, TCheckSink& sink) {
  const std::string dat = file.Path + ".dat";
  struct stat st;
  if (::stat(dat.c_str(), &st) != 0) return;
  const std::string name = dat.substr(dat.rfind('/') + 1);
  const std::optional<TStrfileHeader> header = ReadStrfileHeader(dat);
  if (!header) {
    sink.Finding(TCheckFinding::StrfileIndex, 0, name + " is no valid strfile index for " + Quoted(PercentMark) + " records");
    return;
  }
  const std::int64_t percent = tally.Records(TRecordFormat::Percent);
  if (count.Rule.Format != TRecordFormat::Percent || header->Records != percent)
    sink.Finding(TCheckFinding::StrfileIndex, 0,
                 name + " counts " + std::to_string(header->Records) + " records, the file has " + std::to_string(percent) +
                     " by the " + Quoted(PercentMark) + " rule");
}

}  // namespace

void CheckAddressFile(const TDataFile& file, TCheckSink& sink, std::int64_t& lines) {
  TPieceReader reader = file.Reader();
  TTextCheck check;
  const TTextKind kind = CheckText(reader, check);
  TLineWalk walk(sink, kind);
  TShownText shown(kind, false);
  lines = 0;
  std::size_t text = 0;
  char piece[PieceMax];
  while (std::size_t n = reader.NextPiece(piece)) {
    walk.Piece(piece, n, true);
    ++lines;
    text += StoredLength(piece, shown.Take(piece, n)) + 1;
  }
  walk.End();
  if (file.Limit.Error) sink.Finding(TCheckFinding::FileUnusable, 0, ReadFailure(file.Limit.Error));
  else if (lines == 0) sink.Finding(TCheckFinding::NoLines, 0, "(\"Cant find address file\")");
  else if (text > BlockTextLimit) sink.Finding(TCheckFinding::BlockTooLarge, 0, "(\"Address file too large\")");
}

TQuoteCheck CheckQuoteFile(const TDataFile& file, TCheckSink& sink) {
  TPieceReader reader = file.Reader();
  TScanPoints points;
  const TStrfileCount strfile = StrfileCountBeside(file);
  const TQuoteCount count = CountByScan(reader, file, points, strfile, false);
  TQuoteCheck result;
  reader.SetRule(count.Rule);
  if (!reader.Rewind()) return result;
  sink.Note(HowRead(count, strfile && strfile->Records == count.Records && count.Rule.Format == TRecordFormat::Percent));
  TLineWalk lines(sink, count.Text);
  TRecordWalk records(sink, count);
  const TRecordTally tally = WalkPieces(reader, count.Rule, lines, &records);
  if (file.Limit.Error) {
    sink.Finding(TCheckFinding::FileUnusable, 0, ReadFailure(file.Limit.Error));
    return result;
  }
  CheckStrfileIndex(file, count, tally, sink);
  result.Records = records.Records;
  if (FitLimitsSet()) result.Fitting = records.Fitting;
  std::string counted = std::to_string(result.Records) + (result.Records == 1 ? " record" : " records");
  if (result.Fitting >= 0)
    counted += ", " + std::to_string(result.Fitting) + " fit MaxLines=" + std::to_string(MaxLines) +
               " and MaxColumns=" + std::to_string(MaxColumns);
  if (records.Seen.WasFull())
    counted += "; duplicates looked for among the first " + std::to_string(records.Seen.Kept()) + " records";
  sink.Note(counted);
  return result;
}
