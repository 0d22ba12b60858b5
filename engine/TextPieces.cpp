// Text-mode reading of the data files, cut into pieces of at most 255 characters.
#include "engine/TextPieces.h"

#include "engine/CleanScan.h"

#include <unistd.h>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZUB_AVX2_SCAN 1
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/TextCharset.h"
#include "win/FileIo.h"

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

// What a run of 64-byte chunks held: the offset from s of the last line feed (-1 when none), the separators
// counted so far, the start of the limit-th separator if it was reached, or Long when a piece
// runs past 255 characters before a line feed.
struct TChunkScan {
  std::ptrdiff_t LastLf;
  std::int64_t Separators;
  const char* Stop;
  bool Long;
  bool Raw;  // a Ctrl-Z, or a carriage return not followed by a line feed: clean the block first
  bool Percent;  // a piece begins with PercentMark: the careful scan decides whether it separates
  bool Cr;       // a carriage return was seen
};

// Counts the pieces beginning with SeparatorMark in [s, end), s being the start of a piece
// (the "~" rule of TRecordFormat::Tilde). A mark that begins the unfinished piece after the
// last line feed is counted too. Carriage returns are
// taken as they stand only right before a line feed (CR LF line ends); a piece then holds at
// most one, and a gap of more than 255 bytes between line feeds counts as a long piece.
// Built for any x86-64 (SSE2) and for processors with AVX2, chosen on the first call.
namespace Baseline {

// Bit i of `lf`, `mark`, `cr` and `pct`: byte i of the 64 at p is a line feed, a
// SeparatorMark, a carriage return, a PercentMark. True when the 64 bytes hold a Ctrl-Z.
#if defined(__SSE2__)
inline std::uint64_t Mask16(__m128i v, __m128i c, int shift) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))} << shift;
}
inline bool ChunkMasks(const char* p, std::uint64_t& lf, std::uint64_t& mark, std::uint64_t& cr,
                       std::uint64_t& pct) {
  const __m128i nl = _mm_set1_epi8('\n'), tl = _mm_set1_epi8(SeparatorMark), pc = _mm_set1_epi8(PercentMark);
  const __m128i rt = _mm_set1_epi8('\r'), cz = _mm_set1_epi8(CtrlZ);
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  const __m128i v0 = _mm_loadu_si128(q), v1 = _mm_loadu_si128(q + 1);
  const __m128i v2 = _mm_loadu_si128(q + 2), v3 = _mm_loadu_si128(q + 3);
  const __m128i z = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v0, cz), _mm_cmpeq_epi8(v1, cz)),
                                 _mm_or_si128(_mm_cmpeq_epi8(v2, cz), _mm_cmpeq_epi8(v3, cz)));
  lf = Mask16(v0, nl, 0) | Mask16(v1, nl, 16) | Mask16(v2, nl, 32) | Mask16(v3, nl, 48);
  mark = Mask16(v0, tl, 0) | Mask16(v1, tl, 16) | Mask16(v2, tl, 32) | Mask16(v3, tl, 48);
  cr = Mask16(v0, rt, 0) | Mask16(v1, rt, 16) | Mask16(v2, rt, 32) | Mask16(v3, rt, 48);
  pct = Mask16(v0, pc, 0) | Mask16(v1, pc, 16) | Mask16(v2, pc, 32) | Mask16(v3, pc, 48);
  return _mm_movemask_epi8(z) != 0;
}
#else
inline bool ChunkMasks(const char* p, std::uint64_t& lf, std::uint64_t& mark, std::uint64_t& cr,
                       std::uint64_t& pct) {
  bool z = false;
  lf = mark = cr = pct = 0;
  for (int i = 0; i < 64; ++i) {
    lf |= std::uint64_t{p[i] == '\n'} << i;
    mark |= std::uint64_t{p[i] == SeparatorMark} << i;
    cr |= std::uint64_t{p[i] == '\r'} << i;
    pct |= std::uint64_t{p[i] == PercentMark} << i;
    z |= p[i] == CtrlZ;
  }
  return z;
}
#endif

#include "engine/ChunkScanLoop.inc"

}  // namespace Baseline

#if defined(ZUB_AVX2_SCAN)
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt")
namespace Avx2 {

inline std::uint64_t Mask64(__m256i lo, __m256i hi, __m256i c) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, c)))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, c)))} << 32;
}
inline bool ChunkMasks(const char* p, std::uint64_t& lf, std::uint64_t& mark, std::uint64_t& cr,
                       std::uint64_t& pct) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i cz = _mm256_set1_epi8(CtrlZ);
  lf = Mask64(lo, hi, _mm256_set1_epi8('\n'));
  mark = Mask64(lo, hi, _mm256_set1_epi8(SeparatorMark));
  cr = Mask64(lo, hi, _mm256_set1_epi8('\r'));
  pct = Mask64(lo, hi, _mm256_set1_epi8(PercentMark));
  return _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(lo, cz), _mm256_cmpeq_epi8(hi, cz))) != 0;
}

#include "engine/ChunkScanLoop.inc"

}  // namespace Avx2
#pragma GCC pop_options
#endif

TScanInstructions ScanSet = TScanInstructions::Best;

TChunkScan ScanChunks(const char* s, const char* end, std::int64_t separators, std::int64_t limit) {
#if defined(ZUB_AVX2_SCAN)
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  if (avx2 && ScanSet != TScanInstructions::Baseline) return Avx2::ScanChunks(s, end, separators, limit);
#endif
  return Baseline::ScanChunks(s, end, separators, limit);
}

}  // namespace

void SetScanInstructions(TScanInstructions set) { ScanSet = set; }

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

const TScanPoint* TScanPoints::Before(TRecordFormat format, std::int64_t event) const {
  // Points stand in file order, their separator counts rising.
  const TScanPoint* found = nullptr;
  std::size_t lo = 0, hi = Count;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (Points[mid].Tally.Events(format) < event) {
      found = &Points[mid];
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return found;
}

TPieceReader::TPieceReader(int fd, std::size_t blockSize, TRecordFormat format)
    : Fd(fd), BlockSize(std::max<std::size_t>(blockSize, 1)), RecordFormat(format),
      Buf(static_cast<char*>(::operator new[](BlockSize, std::align_val_t{4096}))) {}

bool TPieceReader::Refill() {
  Pos = End = 0;
  Raw = false;
  if (Ended) return false;
  const ssize_t n = ReadSome(Fd, Buf.get(), BlockSize);
  if (n <= 0) {  // end of file; a read error ends the data the same way
    Ended = true;
    Failed = Failed || n < 0;
    return false;
  }
  BlockOffset = NextOffset;
  NextOffset += n;
  End = static_cast<std::size_t>(n);
  Raw = true;
  if (Check) Check->Feed(Buf.get(), End);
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

TRecordTally TPieceReader::ScanSeparators(std::int64_t limit, TScanPointSink* points) {
  TRecordTally scan = Resume.Tally;
  std::size_t carry = Resume.Carry;    // bytes of a piece begun in an earlier block
  unsigned char first = Resume.First;  // that piece's first character
  Resume = TScanPoint{};
  if (scan.Events(RecordFormat) >= limit) return scan;
  while (true) {
    if (Pos == End) {
      if (!Refill()) break;
      if (points) points->Note({BlockOffset, scan, carry, first});
    }
    bool stopped = false;
    if (!ScanBlockFast(scan, limit, carry, first, stopped)) {
      CleanBlock();
      stopped = ScanBlockCareful(scan, limit, carry, first);
    }
    if (stopped) return scan;
  }
  if (carry > 0) EndPiece(scan, limit, first, carry);  // a last line without a line feed
  return scan;
}

bool TPieceReader::EndPiece(TRecordTally& scan, std::int64_t limit, unsigned char first,
                            std::size_t textLength) const {
  const std::int64_t before = scan.Events(RecordFormat);
  scan.Add(first, textLength);
  return scan.Events(RecordFormat) != before && scan.Events(RecordFormat) == limit;
}

// Piece by piece through the rest of the block. Returns true when the limit was reached.
bool TPieceReader::ScanBlockCareful(TRecordTally& scan, std::int64_t limit, std::size_t& carry,
                                    unsigned char& first) {
  const char* p = Buf.get() + Pos;
  const char* end = Buf.get() + End;
  while (p < end) {
    if (carry == 0) first = static_cast<unsigned char>(*p);
    const std::size_t room = PieceMax - carry;
    const std::size_t avail = static_cast<std::size_t>(end - p);
    const char* lf = FindByte(p, '\n', std::min(room, avail));
    std::size_t textLength;
    if (lf) {
      textLength = carry + static_cast<std::size_t>(lf - p);
      p = lf + 1;
    } else if (avail >= room) {
      textLength = PieceMax;
      p += room;
    } else {
      carry += avail;
      break;
    }
    carry = 0;
    if (EndPiece(scan, limit, first, textLength)) {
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
// careful scan: a long piece, a piece beginning with PercentMark, or a skip to a record of
// another format than the one it is built for (a count of the whole file tallies both).
bool TPieceReader::ScanBlockFast(TRecordTally& scan, std::int64_t limit, std::size_t& carry,
                                 unsigned char& first, bool& stopped) {
  if (RecordFormat != TRecordFormat::Tilde && limit != std::numeric_limits<std::int64_t>::max()) return false;
  const char* s = Buf.get() + Pos;
  const char* const end = Buf.get() + End;
  TRecordTally local = scan;  // put in place only when the block is done

  // The piece carried over from the block before: byte by byte to its end (a line feed, or
  // 255 characters), carriage returns not counted.
  if (carry > 0) {
    std::size_t length = carry;
    const char* q = s;
    bool ended = false;
    for (; q < end && !ended; ++q) {
      if (*q == '\r') continue;
      if (*q == CtrlZ) {  // the data ends here: start again on the cleaned block
        CleanBlock();
        return Pos < End ? ScanBlockFast(scan, limit, carry, first, stopped) : true;
      }
      ended = *q == '\n' || ++length == PieceMax;
    }
    if (!ended) {
      carry = length;
      Pos = End;
      return true;
    }
    s = q;
    if (EndPiece(local, limit, first, length)) {
      scan = local;
      carry = 0;
      Pos = static_cast<std::size_t>(s - Buf.get());
      stopped = true;
      return true;
    }
  }

  // Counting a whole file, blocks without Ctrl-Z and stray carriage returns take the tight
  // loop, which tallies both formats; its CR LF form once a block held carriage returns.
  // Blocks without a piece that begins with PercentMark take a quicker pass still; one that
  // finds such a piece sends its block, and the next, through the full one. A dirty block
  // goes to the loop below, which cleans it.
  if (limit == std::numeric_limits<std::int64_t>::max()) {
    TCleanScan clean = ScanCleanChunks(s, end, local.AfterPercent, PercentSeen, CrSeen, ScanSet);
    if (clean.Dirty && !CrSeen) {
      CrSeen = true;  // perhaps CR LF line ends
      clean = ScanCleanChunks(s, end, local.AfterPercent, PercentSeen, true, ScanSet);
    }
    if (!clean.Dirty && !PercentSeen && clean.PercentAtStart) {
      clean = ScanCleanChunks(s, end, local.AfterPercent, true, CrSeen, ScanSet);
      PercentSeen = true;
    } else if (!clean.Dirty && PercentSeen && clean.Percents == 0) {
      PercentSeen = false;
    }
    if (!clean.Dirty) {
      if (clean.Long) return false;
      return FinishFastBlock(scan, local, s, clean.LastLf, local.Tildes + clean.Tildes,
                             local.Percents + clean.Percents, local.Closings + clean.Closings, carry, first);
    }
  }
  const TChunkScan chunks = ScanChunks(s, end, local.Tildes, limit);
  if (chunks.Raw) {  // start again on the cleaned block, from the state it began with
    CleanBlock();
    return Pos < End ? ScanBlockFast(scan, limit, carry, first, stopped) : true;
  }
  if (chunks.Long || chunks.Percent) return false;
  if (chunks.Stop) {  // the limit-th separator: read on to the end of its piece, then stop
    local.Tildes = limit;
    local.AnyPiece = true;
    local.LastIsTilde = true;
    local.AfterPercent = false;
    scan = local;
    carry = 0;
    Pos = static_cast<std::size_t>(chunks.Stop - Buf.get());
    NextPiece(nullptr);
    stopped = true;
    return true;
  }
  // No Percent separator in the block (see chunks.Percent): their counts stay.
  return FinishFastBlock(scan, local, s, chunks.LastLf, chunks.Separators, local.Percents, local.Closings, carry,
                         first);
}

// Puts a block scanned whole in place: `tildes`, `percents` and `closings` are the counts after
// its complete pieces (`tildes` with a mark that begins the unfinished last piece), the
// last line feed at `lastLfOffset` from s (-1: none). False, having changed nothing, when the
// unfinished last piece is cut at 255 characters.
bool TPieceReader::FinishFastBlock(TRecordTally& scan, TRecordTally local, const char* s, std::ptrdiff_t lastLfOffset,
                                   std::int64_t tildes, std::int64_t percents, std::int64_t closings,
                                   std::size_t& carry, unsigned char& first) {
  const char* const end = Buf.get() + End;
  const char* const lastLf = lastLfOffset >= 0 ? s + lastLfOffset : nullptr;  // null: none

  const char* const restStart = lastLf ? lastLf + 1 : s;
  const std::size_t rest = static_cast<std::size_t>(end - restStart);
  if (rest >= PieceMax) return false;  // a piece cut at 255 characters
  // Of the unfinished last piece only a carriage return at the very end can be dropped (one
  // anywhere else would have no line feed after it and made the block raw).
  const std::size_t restChars = rest - (rest > 0 && end[-1] == '\r' ? 1 : 0);
  if (lastLf) {  // the last complete piece decides the last-separator flag
    const char* prevLf = FindLastByte(s, '\n', static_cast<std::size_t>(lastLf - s));
    const char* const start = prevLf ? prevLf + 1 : s;
    std::size_t textLength = static_cast<std::size_t>(lastLf - start);
    if (textLength > 0 && lastLf[-1] == '\r') --textLength;  // CR LF: the CR is dropped
    local.Add(static_cast<unsigned char>(*start), textLength);  // its flags; the counts are set below
  }
  // A mark that begins the unfinished last piece was counted above; it counts when it ends.
  if (restChars > 0 && *restStart == SeparatorMark) --tildes;
  local.Tildes = tildes;
  local.Percents = percents;
  local.Closings = closings;
  scan = local;
  carry = restChars;
  if (restChars > 0) first = static_cast<unsigned char>(*restStart);
  Pos = End;
  return true;
}
