// Re-deriving the scan's state at a block start from the bytes before it, read backwards: the
// line it stands in, and the line before when the piece it continues is that line's first.
#include "engine/ScanPointCheck.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/TextCharset.h"
#include "win/FileIo.h"

namespace {

// The file's bytes before a place, one at a time from the nearest, read `chunk` bytes at a time.
class TBackwards {
public:
  TBackwards(int fd, std::int64_t from, std::size_t chunk) : Fd(fd), Offset(from), Buf(chunk) {}
  // The next byte back; -1 at the start of the file, -2 when the file cannot be read.
  int Next() {
    if (Pos == 0 && !Refill()) return Offset == 0 ? -1 : -2;
    return static_cast<unsigned char>(Buf[--Pos]);
  }

private:
  bool Refill() {
    if (Offset == 0) return false;
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(Offset, static_cast<std::int64_t>(Buf.size())));
    if (ReadFullAt(Fd, Buf.data(), n, static_cast<off_t>(Offset) - static_cast<off_t>(n)) != static_cast<ssize_t>(n))
      return false;
    Offset -= static_cast<std::int64_t>(n);
    Pos = n;
    return true;
  }

  int Fd;
  std::int64_t Offset;  // of the first byte in Buf
  std::size_t Pos = 0;  // bytes of Buf not yet given
  std::vector<char> Buf;
};

// One line read backwards as the reading rule keeps it (no carriage returns): how many
// characters it has, the last ones of them, nearest first, and its first three; and how many
// bytes it has on the file.
struct TLineBack {
  std::int64_t Kept = 0;
  std::string Last;     // at most Keep characters
  char Head[3] = {};    // the line's first characters, up to three, the first first
  std::int64_t Bytes = 0;  // carriage returns counted
  bool LfBefore = false;  // a line feed ends the line before it (else the file starts)
  bool Good = true;     // false: a Ctrl-Z stands in it (the data ends there), a read failed, or
  bool Far = false;     // its start lies further back than the bytes the reading might take
  std::string HeadText() const { return std::string(Head, static_cast<std::size_t>(std::min<std::int64_t>(Kept, 3))); }
};

TLineBack ReadLineBack(TBackwards& bytes, std::size_t keep, std::int64_t most) {
  TLineBack line;
  int c;
  while ((c = bytes.Next()) >= 0) {
    if (most-- == 0) {
      line.Good = false;
      line.Far = true;
      return line;
    }
    if (c == '\n') {
      line.LfBefore = true;
      return line;
    }
    if (c == CtrlZ) line.Good = false;
    ++line.Bytes;
    if (c == '\r') continue;
    if (line.Last.size() < keep) line.Last += static_cast<char>(c);
    line.Head[2] = line.Head[1];
    line.Head[1] = line.Head[0];
    line.Head[0] = static_cast<char>(c);
    ++line.Kept;
  }
  if (c == -2) line.Good = false;  // a read failed: the line's start is not known
  return line;
}

}  // namespace

bool ScanStateAt(int fd, std::int64_t offset, TScanPoint& state, std::int64_t* lineChars, std::int64_t most,
                 bool* far) {
  state = TScanPoint{};
  state.Offset = offset;
  // A look that may stop early reads little at a time: the lines around a place are short.
  TBackwards bytes(fd, offset, most >= 0 ? std::size_t{4} << 10 : std::size_t{64} << 10);
  const TLineBack line = ReadLineBack(bytes, 2 * PieceMax, most);
  if (far) *far = line.Far;
  if (!line.Good) return false;
  if (lineChars) *lineChars = line.Kept;
  const std::size_t carry = static_cast<std::size_t>(line.Kept % static_cast<std::int64_t>(PieceMax));
  state.Carry = carry;
  state.First = carry > 0 ? static_cast<unsigned char>(line.Last[carry - 1]) : 0;
  // The piece completed last: a whole 255 of this line, else the last piece of the line before.
  unsigned char first;
  std::size_t length;
  if (line.Kept >= static_cast<std::int64_t>(PieceMax)) {
    first = static_cast<unsigned char>(line.Last[carry + PieceMax - 1]);
    length = PieceMax;
  } else if (line.LfBefore) {
    const TLineBack before = ReadLineBack(bytes, PieceMax, most);
    if (far) *far = before.Far;
    if (!before.Good) return false;
    length = static_cast<std::size_t>(before.Kept % static_cast<std::int64_t>(PieceMax));
    first = length > 0 ? static_cast<unsigned char>(before.Last[length - 1]) : '\n';
  } else {
    return true;  // no piece before: the state a scan starts in
  }
  state.Tally.AnyPiece = true;
  state.Tally.LastIsTilde = IsSeparator(TRecordFormat::Tilde, first, length);
  state.Tally.AfterPercent = IsSeparator(TRecordFormat::Percent, first, length);
  return true;
}

namespace {

TPointShown PlainPointShown(int fd, const TScanPoint& point, std::int64_t most) {
  TScanPoint state;
  bool far = false;
  if (point.Offset < 0) return TPointShown::No;
  if (!ScanStateAt(fd, point.Offset, state, nullptr, most, &far)) return far ? TPointShown::Unknown : TPointShown::No;
  const bool shown = state.Carry == point.Carry && (state.Carry == 0 || PieceClass(state.First) == PieceClass(point.First)) &&
         state.Tally.AnyPiece == point.Tally.AnyPiece && state.Tally.LastIsTilde == point.Tally.LastIsTilde &&
         state.Tally.AfterPercent == point.Tally.AfterPercent;
  return shown ? TPointShown::Yes : TPointShown::No;
}

constexpr std::int64_t Utf8LookBack = std::int64_t{64} << 10;

// The start of the line a place stands in, read back from it: its file offset, the characters
// before the place (carriage returns not counted) and the first three of them.
struct TLineStart {
  std::int64_t Offset = 0;
  std::int64_t Chars = 0;
  std::string Head;
  bool Good = true;  // false: a Ctrl-Z, a failed read, or more than `most` bytes
  bool Far = false;  // the last of these
};

TLineStart BackToLineStart(TBackwards& bytes, std::int64_t from, std::int64_t most) {
  const TLineBack back = ReadLineBack(bytes, 0, most);
  return {from - back.Bytes, back.Kept, back.HeadText(), back.Good, back.Far};
}

// The pieces of the line that starts at `line` by the UTF-8 piece rule, up to the one that
// ends `chars` characters after the line's start (a byte-order mark at the file's start
// counted among them); that piece's first character and length without its line feed. False
// when no piece ends there. With `chars` -1: up to the piece that ends the line.
bool Utf8PieceEnding(int fd, const TLineStart& line, std::int64_t chars, unsigned char& first, std::size_t& length) {
  TPieceReader pieces(fd, {TPieceCut::Clusters}, 4096);  // a line of a few pieces, mostly
  TScanPoint lineStart{line.Offset, {}, 0, 0};
  lineStart.Tally.AnyPiece = line.Offset > 0;
  if (!pieces.SeekTo(lineStart)) return false;
  std::int64_t at = line.Offset == 0 && line.Head == ByteOrderMark ? 3 : 0;
  char piece[PieceMax];
  while (chars < 0 || at < chars) {
    const std::size_t n = pieces.NextPiece(piece);
    if (n == 0) return false;
    at += static_cast<std::int64_t>(n);
    first = static_cast<unsigned char>(piece[0]);
    length = n - (piece[n - 1] == '\n' ? 1 : 0);
    if (chars < 0 && piece[n - 1] == '\n') return true;
  }
  return at == chars;
}

TPointShown Utf8PointShown(int fd, const TScanPoint& point, std::int64_t most) {
  constexpr TPointShown no = TPointShown::No;
  if (point.Offset < 0) return no;
  // Before any piece, within a leading mark: the mark's bytes up to it.
  if (!point.Tally.AnyPiece && point.Carry == 0 && point.Offset <= static_cast<std::int64_t>(ByteOrderMark.size())) {
    char head[3];
    const auto n = static_cast<std::size_t>(point.Offset);
    return ReadFullAt(fd, head, n, 0) == point.Offset && std::string_view(head, n) == ByteOrderMark.substr(0, n)
               ? TPointShown::Yes
               : no;
  }
  const std::int64_t lookBack = most >= 0 ? std::min(most, Utf8LookBack) : Utf8LookBack;
  TBackwards bytes(fd, point.Offset, std::size_t{4} << 10);  // a few pieces back, mostly
  // The piece's own characters, back to its first: no line feed or Ctrl-Z among them.
  std::int64_t start = point.Offset;
  int firstByte = 0;
  for (std::size_t n = 0; n < point.Carry;) {
    const int c = bytes.Next();
    if (c < 0 || c == '\n' || c == CtrlZ) return no;
    --start;
    if (c == '\r') continue;
    ++n;
    firstByte = c;
  }
  if (point.Carry > 0 && PieceClass(static_cast<unsigned char>(firstByte)) != PieceClass(point.First)) return no;
  // The piece before it: one of its own line's, else the last of the line before.
  const TLineStart line = BackToLineStart(bytes, start, lookBack);
  if (!line.Good) return line.Far ? TPointShown::Unknown : no;
  unsigned char first = 0;
  std::size_t length = 0;
  const std::int64_t before = line.Offset == 0 && line.Head == ByteOrderMark ? 3 : 0;
  bool any = true;
  if (line.Chars > before) {
    if (!Utf8PieceEnding(fd, line, line.Chars, first, length)) return no;
  } else if (line.Offset > 0) {
    const TLineStart previous = BackToLineStart(bytes, line.Offset - 1, lookBack);
    if (!previous.Good) return previous.Far ? TPointShown::Unknown : no;
    if (!Utf8PieceEnding(fd, previous, -1, first, length)) return no;
  } else {
    any = false;
  }
  const bool shown = any == point.Tally.AnyPiece &&
                     (!any || (IsSeparator(TRecordFormat::Tilde, first, length) == point.Tally.LastIsTilde &&
                               IsSeparator(TRecordFormat::Percent, first, length) == point.Tally.AfterPercent));
  return shown ? TPointShown::Yes : no;
}

}  // namespace

TPointShown PointShownByFile(int fd, TPieceCut cut, const TScanPoint& point, std::int64_t most) {
  return cut == TPieceCut::Clusters ? Utf8PointShown(fd, point, most) : PlainPointShown(fd, point, most);
}
