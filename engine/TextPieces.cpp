// Text-mode reading of the data files, cut into pieces of at most 255 characters.
#include "TextPieces.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char CtrlZ = 0x1A;

const char* FindByte(const char* p, char c, std::size_t n) {
  return static_cast<const char*>(std::memchr(p, c, n));
}

const char* FindLastByte(const char* p, char c, std::size_t n) {
  return static_cast<const char*>(memrchr(p, c, n));
}

// Removes every carriage return from [p, p + n); returns the new length.
std::size_t DropCarriageReturns(char* p, std::size_t n) {
  char* cr = static_cast<char*>(std::memchr(p, '\r', n));
  if (!cr) return n;
  char* out = cr;
  const char* in = cr + 1;
  const char* end = p + n;
  while (in < end) {
    const char* next = FindByte(in, '\r', static_cast<std::size_t>(end - in));
    const char* stop = next ? next : end;
    std::memmove(out, in, static_cast<std::size_t>(stop - in));
    out += stop - in;
    in = next ? next + 1 : end;
  }
  return static_cast<std::size_t>(out - p);
}

}  // namespace

std::size_t StoredLength(const char* piece, std::size_t length) {
  if (length > 0 && piece[length - 1] == '\n') --length;
  if (const char* nul = FindByte(piece, '\0', length)) length = static_cast<std::size_t>(nul - piece);
  while (length > 1 && piece[length - 1] == ' ') --length;
  return length;
}

TPieceReader::TPieceReader(int fd, std::size_t blockSize)
    : Fd(fd), BlockSize(std::max<std::size_t>(blockSize, 1)), Buf(new char[BlockSize]) {}

bool TPieceReader::Refill() {
  Pos = End = 0;
  while (!Ended) {
    ssize_t n;
    do n = ::read(Fd, Buf.get(), BlockSize);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {  // end of file; a read error ends the data the same way
      Ended = true;
      break;
    }
    std::size_t size = static_cast<std::size_t>(n);
    if (const char* z = FindByte(Buf.get(), CtrlZ, size)) {
      size = static_cast<std::size_t>(z - Buf.get());
      Ended = true;
    }
    End = DropCarriageReturns(Buf.get(), size);
    if (End > 0) return true;
  }
  return false;
}

bool TPieceReader::Rewind() {
  if (::lseek(Fd, 0, SEEK_SET) != 0) return false;
  Pos = End = 0;
  Ended = false;
  return true;
}

std::size_t TPieceReader::NextPiece(char* piece) {
  std::size_t length = 0;
  while (Pos < End || Refill()) {
    const char* p = Buf.get() + Pos;
    const std::size_t take = std::min(PieceMax - length, End - Pos);
    const char* lf = FindByte(p, '\n', take);
    const std::size_t n = lf ? static_cast<std::size_t>(lf - p) + 1 : take;
    if (piece) std::memcpy(piece + length, p, n);
    length += n;
    Pos += n;
    if (lf || length == PieceMax) break;
  }
  return length;
}

TPieceReader::TSeparatorScan TPieceReader::ScanSeparators(std::int64_t limit) {
  TSeparatorScan scan;
  if (limit <= 0) return scan;
  std::size_t carry = 0;    // bytes of a piece begun in an earlier block
  unsigned char first = 0;  // that piece's first character
  while (Pos < End || Refill()) {
    bool stopped = false;
    if (!ScanBlockFast(scan, limit, carry, first, stopped)) stopped = ScanBlockCareful(scan, limit, carry, first);
    if (stopped) return scan;
  }
  if (carry > 0) {  // a last line without a line feed
    scan.AnyPiece = true;
    scan.LastIsSeparator = first == '~';
    if (first == '~') ++scan.Separators;
  }
  return scan;
}

// Piece by piece through the rest of the block. Returns true when the limit was reached.
bool TPieceReader::ScanBlockCareful(TSeparatorScan& scan, std::int64_t limit, std::size_t& carry,
                                    unsigned char& first) {
  const char* p = Buf.get() + Pos;
  const char* end = Buf.get() + End;
  while (p < end) {
    if (carry == 0) first = static_cast<unsigned char>(*p);
    const std::size_t room = PieceMax - carry;
    const std::size_t avail = static_cast<std::size_t>(end - p);
    const char* lf = FindByte(p, '\n', std::min(room, avail));
    if (lf) {
      p = lf + 1;
    } else if (avail >= room) {
      p += room;
    } else {
      carry += avail;
      break;
    }
    carry = 0;
    scan.AnyPiece = true;
    scan.LastIsSeparator = first == '~';
    if (first == '~' && ++scan.Separators == limit) {
      Pos = static_cast<std::size_t>(p - Buf.get());
      return true;
    }
  }
  Pos = End;
  return false;
}

// The whole rest of the block at once, when no piece in it is cut at 255 characters: then
// every piece starts after a line feed, and separators are the "~" found right after one.
// Returns false, having changed nothing, when the block needs the careful scan.
bool TPieceReader::ScanBlockFast(TSeparatorScan& scan, std::int64_t limit, std::size_t& carry,
                                 unsigned char& first, bool& stopped) {
  const char* const begin = Buf.get() + Pos;
  const char* const end = Buf.get() + End;

  // Check that a line feed comes within every 255 characters; find the block's last one.
  const char* lastLf = nullptr;
  std::size_t room = PieceMax - carry;
  for (const char* q = begin;;) {
    const std::size_t avail = static_cast<std::size_t>(end - q);
    if (avail < room) {
      if (const char* lf = avail ? FindLastByte(q, '\n', avail) : nullptr) lastLf = lf;
      break;
    }
    const char* lf = FindLastByte(q, '\n', room);
    if (!lf) return false;
    lastLf = lf;
    q = lf + 1;
    room = PieceMax;
  }

  if (!lastLf) {  // the block only continues the piece begun before it
    if (carry == 0) first = static_cast<unsigned char>(*begin);
    carry += static_cast<std::size_t>(end - begin);
    Pos = End;
    return true;
  }

  const std::size_t carried = carry;
  auto stopAfterPieceAt = [&](const char* start) {
    Pos = static_cast<std::size_t>(FindByte(start, '\n', static_cast<std::size_t>(lastLf + 1 - start)) + 1 -
                                   Buf.get());
    carry = 0;
    scan.AnyPiece = true;
    scan.LastIsSeparator = true;
    stopped = true;
    return true;
  };
  if (carried > 0 && first == '~' && ++scan.Separators == limit) return stopAfterPieceAt(begin);
  for (const char* s = begin; s < lastLf;) {
    const char* t = FindByte(s, '~', static_cast<std::size_t>(lastLf - s));
    if (!t) break;
    if (t == begin ? carried == 0 : t[-1] == '\n') {
      if (++scan.Separators == limit) return stopAfterPieceAt(t);
    }
    s = t + 1;
  }

  // The last complete piece of the block decides whether the data so far ends in a separator.
  const char* prevLf = FindLastByte(begin, '\n', static_cast<std::size_t>(lastLf - begin));
  const char* lastStart = prevLf ? prevLf + 1 : begin;
  scan.AnyPiece = true;
  scan.LastIsSeparator = (lastStart == begin && carried > 0) ? first == '~' : *lastStart == '~';

  if (lastLf + 1 < end) {
    first = static_cast<unsigned char>(lastLf[1]);
    carry = static_cast<std::size_t>(end - (lastLf + 1));
  } else {
    carry = 0;
  }
  Pos = End;
  return true;
}
