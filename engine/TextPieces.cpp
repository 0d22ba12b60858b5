// Text-mode reading of the data files, cut into pieces of at most 255 characters.
#include "TextPieces.h"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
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

// Bit i of `lf` and of `tilde`: byte i of the 64 at p is a line feed, a "~". True when the
// 64 bytes hold a carriage return or a Ctrl-Z.
#if defined(__SSE2__)
inline std::uint64_t Mask16(__m128i v, __m128i c, int shift) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))} << shift;
}
[[gnu::always_inline]] inline bool ChunkMasks(const char* p, std::uint64_t& lf, std::uint64_t& tilde) {
  const __m128i nl = _mm_set1_epi8('\n'), tl = _mm_set1_epi8('~');
  const __m128i cr = _mm_set1_epi8('\r'), cz = _mm_set1_epi8(CtrlZ);
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  const __m128i v0 = _mm_loadu_si128(q), v1 = _mm_loadu_si128(q + 1);
  const __m128i v2 = _mm_loadu_si128(q + 2), v3 = _mm_loadu_si128(q + 3);
  const __m128i special = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v0, cr), _mm_cmpeq_epi8(v0, cz)),
                   _mm_or_si128(_mm_cmpeq_epi8(v1, cr), _mm_cmpeq_epi8(v1, cz))),
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v2, cr), _mm_cmpeq_epi8(v2, cz)),
                   _mm_or_si128(_mm_cmpeq_epi8(v3, cr), _mm_cmpeq_epi8(v3, cz))));
  lf = Mask16(v0, nl, 0) | Mask16(v1, nl, 16) | Mask16(v2, nl, 32) | Mask16(v3, nl, 48);
  tilde = Mask16(v0, tl, 0) | Mask16(v1, tl, 16) | Mask16(v2, tl, 32) | Mask16(v3, tl, 48);
  return _mm_movemask_epi8(special) != 0;
}
#else
inline bool ChunkMasks(const char* p, std::uint64_t& lf, std::uint64_t& tilde) {
  bool special = false;
  lf = tilde = 0;
  for (int i = 0; i < 64; ++i) {
    lf |= std::uint64_t{p[i] == '\n'} << i;
    tilde |= std::uint64_t{p[i] == '~'} << i;
    special |= p[i] == '\r' || p[i] == CtrlZ;
  }
  return special;
}
#endif

// True when [p, p + n) holds a carriage return or a Ctrl-Z.
bool HasSpecial(const char* p, std::size_t n) { return FindByte(p, '\r', n) || FindByte(p, CtrlZ, n); }

// What a run of 64-byte chunks held: the offset from s of the last line feed (-1 when none), the separators
// counted so far, the start of the limit-th separator if it was reached, or Long when a piece
// runs past 255 characters before a line feed.
struct TChunkScan {
  std::ptrdiff_t LastLf;
  std::int64_t Separators;
  const char* Stop;
  bool Long;
  bool Raw;  // a carriage return or a Ctrl-Z stands in the way: the block must be cleaned first
};

// Counts the pieces beginning with "~" in [s, end), s being the start of a piece. A "~" that
// begins the unfinished piece after the last line feed is counted too. Built twice, for the
// processors of the last decade and for any x86-64, and chosen when the program loads.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
[[gnu::target_clones("arch=x86-64-v3", "default")]]
#endif
TChunkScan ScanChunks(const char* s, const char* end, std::int64_t separators, std::int64_t limit) {
  std::ptrdiff_t lastLf = -1;
  std::uint64_t before = 1;  // bit 0: the byte before the chunk ends a piece
  for (const char* p = s; p < end; p += 64) {
    std::uint64_t lf, tilde;
    const std::size_t n = std::min<std::size_t>(64, static_cast<std::size_t>(end - p));
    bool special;
    if (n == 64) {
      special = ChunkMasks(p, lf, tilde);
    } else {
      char tail[64] = {};
      std::memcpy(tail, p, n);
      special = ChunkMasks(tail, lf, tilde);
    }
    if (special) return {lastLf, separators, nullptr, false, true};
    if (lf) {
      if (p - s + std::countr_zero(lf) - lastLf > static_cast<std::ptrdiff_t>(PieceMax))
        return {lastLf, separators, nullptr, true, false};
      lastLf = p - s + 63 - std::countl_zero(lf);
    }
    std::uint64_t starts = tilde & ((lf << 1) | before);
    before = lf >> 63;
    const int found = std::popcount(starts);
    if (separators + found >= limit) {
      for (std::int64_t skip = limit - separators - 1; skip > 0; --skip) starts &= starts - 1;
      return {lastLf, limit, p + std::countr_zero(starts), false, false};
    }
    separators += found;
  }
  return {lastLf, separators, nullptr, false, false};
}

}  // namespace

std::size_t StoredLength(const char* piece, std::size_t length) {
  if (length > 0 && piece[length - 1] == '\n') --length;
  if (const char* nul = FindByte(piece, '\0', length)) length = static_cast<std::size_t>(nul - piece);
  while (length > 1 && piece[length - 1] == ' ') --length;
  return length;
}

void TScanPoints::Note(const TScanPoint& point) {
  if (Seen++ % Stride != 0) return;
  if (Count == MaxPoints) {
    for (std::size_t i = 0; i < MaxPoints / 2; ++i) Points[i] = Points[2 * i];
    Count = MaxPoints / 2;
    Stride *= 2;
    if ((Seen - 1) % Stride != 0) return;
  }
  Points[Count++] = point;
}

const TScanPoint* TScanPoints::Before(std::int64_t separator) const {
  // Points stand in file order, their separator counts rising.
  const TScanPoint* found = nullptr;
  std::size_t lo = 0, hi = Count;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (Points[mid].Separators < separator) {
      found = &Points[mid];
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return found;
}

TPieceReader::TPieceReader(int fd, std::size_t blockSize)
    : Fd(fd), BlockSize(std::max<std::size_t>(blockSize, 1)), Buf(new char[BlockSize]) {}

bool TPieceReader::Refill() {
  Pos = End = 0;
  Raw = false;
  if (Ended) return false;
  ssize_t n;
  do n = ::read(Fd, Buf.get(), BlockSize);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {  // end of file; a read error ends the data the same way
    Ended = true;
    return false;
  }
  BlockOffset = NextOffset;
  NextOffset += n;
  End = static_cast<std::size_t>(n);
  Raw = true;
  return true;
}

void TPieceReader::CleanBlock() {
  if (!Raw) return;
  Raw = false;
  if (const char* z = FindByte(Buf.get() + Pos, CtrlZ, End - Pos)) {
    End = static_cast<std::size_t>(z - Buf.get());
    Ended = true;
  }
  End = Pos + DropCarriageReturns(Buf.get() + Pos, End - Pos);
}

bool TPieceReader::NextBlock() {
  while (Refill()) {
    CleanBlock();
    if (Pos < End) return true;
  }
  return false;
}

bool TPieceReader::Rewind() { return SeekTo(TScanPoint{}); }

bool TPieceReader::SeekTo(const TScanPoint& point) {
  if (::lseek(Fd, point.Offset, SEEK_SET) != point.Offset) return false;
  Pos = End = 0;
  Raw = false;
  Ended = false;
  BlockOffset = NextOffset = point.Offset;
  Resume = point;
  return true;
}

std::size_t TPieceReader::NextPiece(char* piece) {
  CleanBlock();
  std::size_t length = 0;
  while (Pos < End || NextBlock()) {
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

TPieceReader::TSeparatorScan TPieceReader::ScanSeparators(std::int64_t limit, TScanPoints* points) {
  TSeparatorScan scan;
  std::size_t carry = Resume.Carry;    // bytes of a piece begun in an earlier block
  unsigned char first = Resume.First;  // that piece's first character
  Resume = TScanPoint{};
  if (limit <= 0) return scan;
  while (true) {
    if (Pos == End) {
      if (!Refill()) break;
      if (points) points->Note({BlockOffset, scan.Separators, carry, first});
    }
    bool stopped = false;
    if (!ScanBlockFast(scan, limit, carry, first, stopped)) {
      CleanBlock();
      stopped = ScanBlockCareful(scan, limit, carry, first);
    }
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
// every piece starts after a line feed, and separators are the "~" right after one. It looks
// at 64 bytes at a time. Returns false, having changed nothing, when the block needs the
// careful scan.
bool TPieceReader::ScanBlockFast(TSeparatorScan& scan, std::int64_t limit, std::size_t& carry,
                                 unsigned char& first, bool& stopped) {
  const char* s = Buf.get() + Pos;
  const char* const end = Buf.get() + End;
  TSeparatorScan local = scan;  // put in place only when the block is done

  // The piece carried over from the block before ends at the first line feed.
  if (carry > 0) {
    const std::size_t room = PieceMax - carry;
    const std::size_t avail = static_cast<std::size_t>(end - s);
    if (Raw && HasSpecial(s, std::min(room, avail))) {
      CleanBlock();
      return Pos < End ? ScanBlockFast(scan, limit, carry, first, stopped) : true;
    }
    const char* lf = FindByte(s, '\n', std::min(room, avail));
    if (!lf) {
      if (avail >= room) return false;
      carry += avail;
      Pos = End;
      return true;
    }
    s = lf + 1;
    local.AnyPiece = true;
    local.LastIsSeparator = first == '~';
    if (first == '~' && ++local.Separators == limit) {
      scan = local;
      carry = 0;
      Pos = static_cast<std::size_t>(s - Buf.get());
      stopped = true;
      return true;
    }
  }

  const TChunkScan chunks = ScanChunks(s, end, local.Separators, limit);
  if (chunks.Raw) {  // start again on the cleaned block, from the state it began with
    CleanBlock();
    return Pos < End ? ScanBlockFast(scan, limit, carry, first, stopped) : true;
  }
  if (chunks.Long) return false;
  if (chunks.Stop) {  // the limit-th separator: read on to the end of its piece, then stop
    local.Separators = limit;
    local.AnyPiece = true;
    local.LastIsSeparator = true;
    scan = local;
    carry = 0;
    Pos = static_cast<std::size_t>(chunks.Stop - Buf.get());
    NextPiece(nullptr);
    stopped = true;
    return true;
  }
  const char* const lastLf = chunks.LastLf >= 0 ? s + chunks.LastLf : nullptr;  // null: none
  std::int64_t separators = chunks.Separators;

  const char* const restStart = lastLf ? lastLf + 1 : s;
  const std::size_t rest = static_cast<std::size_t>(end - restStart);
  if (rest >= PieceMax) return false;  // a piece cut at 255 characters
  if (lastLf) {                        // the last complete piece decides the last-separator flag
    const char* prevLf = FindLastByte(s, '\n', static_cast<std::size_t>(lastLf - s));
    local.AnyPiece = true;
    local.LastIsSeparator = *(prevLf ? prevLf + 1 : s) == '~';
  }
  // A "~" that begins the unfinished last piece was counted above; it counts when it ends.
  if (rest > 0 && *restStart == '~') --separators;
  local.Separators = separators;
  scan = local;
  carry = rest;
  if (rest > 0) first = static_cast<unsigned char>(*restStart);
  Pos = End;
  return true;
}
