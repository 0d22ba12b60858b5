// The block scan: one kernel, compiled by Highway for each instruction set, the best one the
// processor runs chosen at the first call. A run is taken 64 bytes at a time; every byte is compared with the bytes just
// before it (unaligned loads one to four bytes back, two ahead), so no mask crosses from one
// vector to the next. The first chunk and the last ones are copied into a staging buffer with
// the bytes before the run (or a stand-in for them) and zeros after it.
#ifndef ENGINE_BLOCK_SCAN_SHARED
#define ENGINE_BLOCK_SCAN_SHARED

#include <algorithm>
#include <cstring>

#include "engine/BlockScan.h"
#include "engine/ReadingRule.h"

namespace zub_scan {

constexpr std::size_t Chunk = 64;    // bytes a step of the loop takes
constexpr std::size_t Behind = 8;    // bytes before a chunk it looks at
constexpr std::size_t Ahead = 8;     // and after it
constexpr unsigned char Lf = '\n', Cr = '\r', Tilde = SeparatorMark, Percent = PercentMark;

// What a kernel run found.
struct TFound {
  std::int64_t Tildes = 0, Percents = 0, Closings = 0;
  std::ptrdiff_t Stop = -1;
  bool PiecesLong = false;  // a line of PieceMax or more characters
  bool TextLong = false;    // a line of more than PieceMax, counting the text check's line before
  bool Raw = false;         // a Ctrl-Z, or (for pieces) a stray carriage return
  bool Invalid = false;
  bool High = false;
};

// The bytes around chunk `off` of the run: stage[i] is run byte off - Behind + i, from `before`
// (the Behind bytes ahead of `from`) where that is before `from`, zero before those and past
// the run's end.
inline void Stage(unsigned char* stage, const unsigned char* s, std::size_t n, std::size_t off,
                  const unsigned char* before, std::size_t from = 0) {
  for (std::size_t i = 0; i < Behind + Chunk + Ahead; ++i) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(off + i) - static_cast<std::ptrdiff_t>(Behind);
    const std::ptrdiff_t back = at - static_cast<std::ptrdiff_t>(from);
    stage[i] = back < 0 ? (back >= -static_cast<std::ptrdiff_t>(Behind) ? before[Behind + back] : 0)
               : static_cast<std::size_t>(at) < n ? s[at] : 0;
  }
}

inline std::size_t CountCr(const unsigned char* p, std::size_t n) {
  return static_cast<std::size_t>(std::count(p, p + n, Cr));
}

// A run of three chunks without a line feed is part of a line that may be too long: measures
// that line, [a, b) of the run, its carriage returns not counted, and returns its end.
inline std::size_t MeasureLine(const unsigned char* s, std::size_t n, std::size_t within, std::size_t line0,
                               TFound& found) {
  const void* lfBefore = memrchr(s, Lf, within);
  const std::size_t a = lfBefore ? static_cast<std::size_t>(static_cast<const unsigned char*>(lfBefore) - s) + 1 : 0;
  const void* lfAfter = std::memchr(s + within, Lf, n - within);
  const std::size_t b = lfAfter ? static_cast<std::size_t>(static_cast<const unsigned char*>(lfAfter) - s) : n;
  const std::size_t chars = b - a - CountCr(s + a, b - a);
  if (chars >= PieceMax) found.PiecesLong = true;
  if ((a == 0 ? line0 : 0) + chars > PieceMax) found.TextLong = true;
  return b;
}

// The three lookup tables of the UTF-8 check (after Keiser and Lemire, "Validating UTF-8 in
// less than one instruction per byte"): each names the faults a byte's high or low nibble
// allows; a fault is one that both bytes of a pair allow.
constexpr unsigned char TooShort = 1, TooLong = 2, Overlong3 = 4, TooLarge = 8, Surrogate = 16, Overlong2 = 32,
                        TooLarge1000 = 64, Overlong4 = 64, TwoConts = 128;
constexpr unsigned char Carry = TooShort | TooLong | TwoConts;
alignas(16) constexpr unsigned char FirstHigh[16] = {
    TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,  // ASCII
    TwoConts, TwoConts, TwoConts, TwoConts,                                  // continuation
    TooShort | Overlong2, TooShort,                                          // two-byte lead
    TooShort | Overlong3 | Surrogate,                                        // three-byte lead
    TooShort | TooLarge | TooLarge1000 | Overlong4};                         // four-byte lead
alignas(16) constexpr unsigned char FirstLow[16] = {
    Carry | Overlong3 | Overlong2 | Overlong4, Carry | Overlong2, Carry, Carry, Carry | TooLarge,
    Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
    Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
    Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
    Carry | TooLarge | TooLarge1000 | Surrogate, Carry | TooLarge | TooLarge1000,
    Carry | TooLarge | TooLarge1000};
alignas(16) constexpr unsigned char SecondHigh[16] = {
    TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,  // ASCII
    TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4,           // 0x80..0x8F
    TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge,                           // 0x90..0x9F
    TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,                           // 0xA0..0xBF
    TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,
    TooShort, TooShort, TooShort, TooShort};                                         // leads

}  // namespace zub_scan

#endif  // ENGINE_BLOCK_SCAN_SHARED

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/BlockScan.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace zub_scan {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::CappedTag<std::uint8_t, Chunk>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

// The lanes of a vector at `k` in a chunk of which `valid` bytes are the run's.
HWY_INLINE M Valid(D d, std::size_t k, std::size_t valid) { return hn::FirstN(d, valid > k ? valid - k : 0); }

// UTF-8 faults at each byte of `in`, whose predecessors are p1, p2, p3.
HWY_INLINE V Utf8Faults(D d, V in, V p1, V p2, V p3, V firstHigh, V firstLow, V secondHigh) {
#if HWY_TARGET == HWY_SCALAR  // one lane: no room for a table in a vector
  (void)firstHigh, (void)firstLow, (void)secondHigh;
  const std::uint8_t b1 = hn::GetLane(p1), b2 = hn::GetLane(in);
  const V pair = hn::Set(d, static_cast<std::uint8_t>(FirstHigh[b1 >> 4] & FirstLow[b1 & 0x0F] & SecondHigh[b2 >> 4]));
#else
  const V nibble = hn::Set(d, 0x0F);
  const V pair = hn::And(hn::And(hn::TableLookupBytes(firstHigh, hn::ShiftRight<4>(p1)),
                                 hn::TableLookupBytes(firstLow, hn::And(p1, nibble))),
                         hn::TableLookupBytes(secondHigh, hn::ShiftRight<4>(in)));
#endif
  // A third or fourth byte of a sequence must be a continuation (the pair tables see only two).
  const V third = hn::SaturatedSub(p2, hn::Set(d, 0xE0 - 0x80));
  const V fourth = hn::SaturatedSub(p3, hn::Set(d, 0xF0 - 0x80));
  return hn::Xor(hn::And(hn::Or(third, fourth), hn::Set(d, 0x80)), pair);
}

// Percent separators among the piece starts `starts` (PercentMarks after a line feed) of the
// vector at p: the mark's line ends right after it; a closing when the piece before is none.
// Counted per lane, without a branch: a "%" start is as likely as not in a vector of "%"
// records, so no guess about it would hold.
HWY_INLINE void CountPercents(D d, const std::uint8_t* p, M starts, V& percents, V& closings) {
  const V lf = hn::Set(d, Lf), cr = hn::Set(d, Cr), pct = hn::Set(d, Percent);
  const V n1 = hn::LoadU(d, p + 1), n2 = hn::LoadU(d, p + 2);
  const M sep = hn::And(starts, hn::Or(hn::Eq(n1, lf), hn::And(hn::Eq(n1, cr), hn::Eq(n2, lf))));
  const V p2 = hn::LoadU(d, p - 2), p3 = hn::LoadU(d, p - 3), p4 = hn::LoadU(d, p - 4);
  const M previous = hn::Or(hn::And(hn::Eq(p2, pct), hn::Eq(p3, lf)),
                            hn::And(hn::And(hn::Eq(p2, cr), hn::Eq(p3, pct)), hn::Eq(p4, lf)));
  percents = hn::Sub(percents, hn::VecFromMask(d, sep));
  closings = hn::Sub(closings, hn::VecFromMask(d, hn::AndNot(previous, sep)));
}

// The sum of a vector's byte lanes.
HWY_INLINE std::int64_t SumOfLanes(V v) {
  const hn::Repartition<std::uint64_t, D> d64;
  return static_cast<std::int64_t>(hn::GetLane(hn::SumOfLanes(d64, hn::SumsOf8(v))));
}

// The offset in the vector of the `nth` (from 1) true lane of `m`.
HWY_INLINE std::size_t NthTrue(D d, M m, std::int64_t nth) {
  std::uint8_t bits[8] = {};
  hn::StoreMaskBits(d, m, bits);
  std::uint64_t b;
  std::memcpy(&b, bits, sizeof b);
  for (; nth > 1; --nth) b &= b - 1;
  return static_cast<std::size_t>(__builtin_ctzll(b));
}

// The scan of n bytes at s. `pieceBefore`: the Behind bytes the piece rule sees before s. The
// UTF-8 check looks only at the bytes from `textFrom` on, `textBefore` the Behind bytes it sees
// before them; line0: the text check's line before s.
template <bool Pieces, bool Text, bool Limited>
HWY_INLINE void Scan(const std::uint8_t* s, std::size_t n, const std::uint8_t* pieceBefore,
                     const std::uint8_t* textBefore, std::size_t textFrom, std::size_t line0, std::int64_t limit,
                     TFound& found) {
  const D d;
  const std::size_t lanes = hn::Lanes(d);
  const V lf = hn::Set(d, Lf), cr = hn::Set(d, Cr), ctrlZ = hn::Set(d, static_cast<std::uint8_t>(CtrlZ)), tilde = hn::Set(d, Tilde),
          pct = hn::Set(d, Percent), top = hn::Set(d, 0x80);
  const V firstHigh = hn::LoadDup128(d, FirstHigh), firstLow = hn::LoadDup128(d, FirstLow),
          secondHigh = hn::LoadDup128(d, SecondHigh);
  V raw = hn::Zero(d), faults = hn::Zero(d), high = hn::Zero(d);
  // Per lane, of the last `counted` chunks.
  V tildeCounts = hn::Zero(d), percentCounts = hn::Zero(d), closingCounts = hn::Zero(d);
  unsigned counted = 0;
  std::int64_t tildes = 0, percents = 0, closings = 0, remaining = limit;
  unsigned run = 0;           // chunks in a row without a line feed
  std::size_t measured = 0;   // end of the last line measured
  alignas(64) std::uint8_t pieceStage[Behind + Chunk + Ahead];
  alignas(64) std::uint8_t textStage[Behind + Chunk + Ahead];
  for (std::size_t off = 0; off < n; off += Chunk) {
    const std::size_t valid = std::min(Chunk, n - off);
    const bool staged = off < Behind || off + Chunk + Ahead > n;
    // The UTF-8 check's staging: the chunk where its bytes begin and the one after it, which
    // looks back into it; the chunks before those it skips.
    const bool textStaged = Text && ((off + Chunk > textFrom && off < textFrom + Behind) || off + Chunk + Ahead > n);
    const std::uint8_t* pp = s + off;
    const std::uint8_t* tp = s + off;
    if (staged) {
      Stage(pieceStage, s, n, off, pieceBefore);
      pp = pieceStage + Behind;
    }
    if (textStaged) {
      Stage(textStage, s, n, off, textBefore, textFrom);
      tp = textStage + Behind;
    }
    V lfs = hn::Zero(d);
    // The UTF-8 check looks at a chunk only when it or the three bytes before it hold bytes
    // above 0x7F: ASCII after ASCII is always valid. Those three bytes take one load where a
    // vector holds them, and one load per byte with a single lane.
    bool check = false;
    if (Text && off + Chunk > textFrom) {
      V chunkHigh = hn::LoadU(d, tp - 3);
      for (std::size_t back = 3; back > lanes;) {
        back -= lanes;
        chunkHigh = hn::Or(chunkHigh, hn::LoadU(d, tp - back));
      }
      for (std::size_t k = 0; k < Chunk; k += lanes) chunkHigh = hn::Or(chunkHigh, hn::LoadU(d, tp + k));
      check = !hn::AllFalse(d, hn::TestBit(chunkHigh, top));
      high = hn::Or(high, chunkHigh);
    }
    for (std::size_t k = 0; k < Chunk; k += lanes) {
      const V v = hn::LoadU(d, pp + k);
      const M isLf = hn::Eq(v, lf);
      lfs = hn::Or(lfs, hn::VecFromMask(d, isLf));
      if (Text && check) {
        const V t = hn::LoadU(d, tp + k);
        V f = Utf8Faults(d, t, hn::LoadU(d, tp + k - 1), hn::LoadU(d, tp + k - 2), hn::LoadU(d, tp + k - 3), firstHigh,
                         firstLow, secondHigh);
        if (textStaged) {
          M mine = Valid(d, k, valid);
          if (textFrom > off + k) mine = hn::AndNot(hn::FirstN(d, textFrom - off - k), mine);
          f = hn::IfThenElseZero(mine, f);
        }
        faults = hn::Or(faults, f);
      }
      if (!Pieces) {
        raw = hn::Or(raw, hn::VecFromMask(d, hn::Eq(v, ctrlZ)));
        continue;
      }
      const V p1 = hn::LoadU(d, pp + k - 1);
      const M afterLf = hn::Eq(p1, lf);
      M bad = hn::Or(hn::AndNot(isLf, hn::Eq(p1, cr)), hn::Eq(v, ctrlZ));
      if (staged) bad = hn::And(bad, Valid(d, k, valid));
      raw = hn::Or(raw, hn::VecFromMask(d, bad));
      const M tildeStarts = hn::And(hn::Eq(v, tilde), afterLf);
      M percentStarts = hn::And(hn::Eq(v, pct), afterLf);
      if (Limited) {
        const auto count = static_cast<std::int64_t>(hn::CountTrue(d, tildeStarts));
        if (count >= remaining) {
          const std::size_t at = NthTrue(d, tildeStarts, remaining);
          percentStarts = hn::And(percentStarts, hn::FirstN(d, at));
          CountPercents(d, pp + k, percentStarts, percentCounts, closingCounts);
          found.Stop = static_cast<std::ptrdiff_t>(off + k + at);
          tildes += remaining;
          break;
        }
        remaining -= count;
        tildes += count;
      } else {
        tildeCounts = hn::Sub(tildeCounts, hn::VecFromMask(d, tildeStarts));
      }
      CountPercents(d, pp + k, percentStarts, percentCounts, closingCounts);
    }
    if (Limited && found.Stop >= 0) break;
    if (Pieces && ++counted == 255 / (Chunk / lanes)) {  // before a lane's count can wrap
      tildes += SumOfLanes(tildeCounts);
      percents += SumOfLanes(percentCounts);
      closings += SumOfLanes(closingCounts);
      tildeCounts = percentCounts = closingCounts = hn::Zero(d);
      counted = 0;
    }
    if (!hn::AllFalse(d, hn::MaskFromVec(lfs))) {
      run = 0;
    } else if (++run == 3 && off + Chunk - 3 * Chunk >= measured) {
      measured = MeasureLine(s, n, off + Chunk - 3 * Chunk, line0, found);
    }
  }
  tildes += SumOfLanes(tildeCounts);
  percents += SumOfLanes(percentCounts);
  closings += SumOfLanes(closingCounts);
  found.Tildes = tildes;
  found.Percents = percents;
  found.Closings = closings;
  found.Raw = !hn::AllFalse(d, hn::MaskFromVec(raw));
  if (Text) {
    found.Invalid = !hn::AllFalse(d, hn::Ne(faults, hn::Zero(d)));
    found.High = !hn::AllFalse(d, hn::TestBit(high, top));
  }
}

#define ZUB_SCAN_ENTRY(Name, Pieces, Text, Limited)                                                         \
  void Name(const std::uint8_t* s, std::size_t n, const std::uint8_t* pieceBefore,                          \
            const std::uint8_t* textBefore, std::size_t textFrom, std::size_t line0, std::int64_t limit,    \
            TFound& found) {                                                                                \
    Scan<Pieces, Text, Limited>(s, n, pieceBefore, textBefore, textFrom, line0, limit, found);              \
  }
ZUB_SCAN_ENTRY(ScanPieces, true, false, false)
ZUB_SCAN_ENTRY(ScanPiecesAndText, true, true, false)
ZUB_SCAN_ENTRY(ScanToLimit, true, false, true)
ZUB_SCAN_ENTRY(ScanTextOnly, false, true, false)
#undef ZUB_SCAN_ENTRY

}  // namespace HWY_NAMESPACE
}  // namespace zub_scan
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include <atomic>
#include <iterator>

#include "engine/ProcessorTargets.h"

namespace zub_scan {

namespace {

// The kernels of one instruction set.
struct TKernels {
  std::int64_t Target;
  decltype(&HWY_STATIC_DISPATCH(ScanPieces)) Pieces, PiecesAndText, ToLimit, TextOnly;
};
#define ZUB_KERNELS(N, TARGET) TKernels{TARGET, &N::ScanPieces, &N::ScanPiecesAndText, &N::ScanToLimit, &N::ScanTextOnly},
// Every instruction set the kernel is built for, best first.
constexpr TKernels Built[] = {
#if HWY_TARGETS & HWY_AVX3
    ZUB_KERNELS(N_AVX3, HWY_AVX3)
#endif
#if HWY_TARGETS & HWY_AVX2
    ZUB_KERNELS(N_AVX2, HWY_AVX2)
#endif
#if HWY_TARGETS & HWY_SSE4
    ZUB_KERNELS(N_SSE4, HWY_SSE4)
#endif
#if HWY_TARGETS & HWY_SSSE3
    ZUB_KERNELS(N_SSSE3, HWY_SSSE3)
#endif
#if HWY_TARGETS & HWY_EMU128
    ZUB_KERNELS(N_EMU128, HWY_EMU128)
#endif
#if HWY_TARGETS & HWY_SCALAR
    ZUB_KERNELS(N_SCALAR, HWY_SCALAR)
#endif
};
#undef ZUB_KERNELS

// The best this processor runs, or the one a test or benchmark asked for.
const TKernels* BestKernels() {
  for (const TKernels& k : Built)
    if (k.Target & ProcessorTargets()) return &k;
  return &Built[std::size(Built) - 1];
}
std::atomic<const TKernels*> Chosen{nullptr};

const TKernels& Kernels() {
  const TKernels* k = Chosen.load(std::memory_order_relaxed);
  if (!k) {
    k = BestKernels();
    Chosen.store(k, std::memory_order_relaxed);
  }
  return *k;
}

// The text check's last bytes, as the UTF-8 check sees them before a run.
void TextBefore(const TTextState& text, std::uint8_t* before) {
  std::memset(before, 0, Behind);
  std::memcpy(before + Behind - 3, text.Last, 3);
}

// Puts what a run of the text check found in place: its first and last bytes, and the line
// being read at its end.
void TakeText(const std::uint8_t* s, std::size_t n, const TFound& found, TTextState& text) {
  for (std::size_t i = 0; i < n && text.StartLength < 3; ++i) text.Start[text.StartLength++] = s[i];
  text.Invalid = text.Invalid || found.Invalid;
  text.High = text.High || found.High;
  if (!text.Long) {
    if (text.Line > 0) {  // the line going on from before the run
      const void* lf = std::memchr(s, Lf, n);
      const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - s) : n;
      if (text.Line + end - CountCr(s, end) > PieceMax) text.Long = true;
    }
    const void* last = memrchr(s, Lf, n);
    const std::size_t from = last ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(last) - s) + 1 : 0;
    text.Line = (last ? 0 : text.Line) + (n - from) - CountCr(s + from, n - from);
    text.Long = text.Long || found.TextLong || text.Line > PieceMax;
  }
  for (std::size_t i = n > 3 ? n - 3 : 0; i < n; ++i) {
    text.Last[0] = text.Last[1];
    text.Last[1] = text.Last[2];
    text.Last[2] = s[i];
  }
}

}  // namespace
}  // namespace zub_scan

void ScanText(const char* bytes, std::size_t n, TTextState& text) {
  using namespace zub_scan;
  if (text.Ended || n == 0) return;
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes);
  if (const void* z = std::memchr(s, CtrlZ, n)) {
    n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - s);
    text.Ended = true;
  }
  std::uint8_t before[Behind];
  TextBefore(text, before);
  TFound found;
  Kernels().TextOnly(s, n, before, before, 0, text.Line, 0, found);
  TakeText(s, n, found, text);
}

TBlockScan ScanBlock(const char* bytes, std::size_t n, bool afterPercent, std::int64_t limit, TTextState* text,
                     std::size_t textFrom) {
  using namespace zub_scan;
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes);
  // What the piece rule sees before s: a line feed, and before it a Percent separator's line
  // or another one.
  static constexpr std::uint8_t AfterPercentLine[Behind] = {'x', 'x', 'x', 'x', 'x', '\n', Percent, '\n'};
  static constexpr std::uint8_t AfterOtherLine[Behind] = {'x', 'x', 'x', 'x', 'x', '\n', 'x', '\n'};
  const std::uint8_t* pieceBefore = afterPercent ? AfterPercentLine : AfterOtherLine;
  const bool limited = limit != INT64_MAX;
  if (text && (text->Ended || limited)) text = nullptr;
  TFound found;
  if (limited) {
    Kernels().ToLimit(s, n, pieceBefore, pieceBefore, 0, 0, limit, found);
  } else if (text) {
    std::uint8_t textBefore[Behind];
    TextBefore(*text, textBefore);
    // The line the check measures began before s by its characters less those it saw in s.
    const std::size_t seen = textFrom - CountCr(s, textFrom);
    const std::size_t line0 = text->Line > seen ? text->Line - seen : 0;
    Kernels().PiecesAndText(s, n, pieceBefore, textBefore, textFrom, line0, 0, found);
    if (found.Raw && std::memchr(s + textFrom, CtrlZ, n - textFrom))
      ScanText(bytes + textFrom, n - textFrom, *text);  // looks only up to the Ctrl-Z
    else
      TakeText(s + textFrom, n - textFrom, found, *text);
  } else {
    Kernels().Pieces(s, n, pieceBefore, pieceBefore, 0, 0, 0, found);
  }
  TBlockScan scan;
  scan.Tildes = found.Tildes;
  scan.Percents = found.Percents;
  scan.Closings = found.Closings;
  scan.Stop = found.Stop;
  scan.Long = found.PiecesLong;
  scan.Raw = found.Raw;
  return scan;
}

std::vector<std::int64_t> BlockScanTargets() {
  std::vector<std::int64_t> targets;
  for (const zub_scan::TKernels& k : zub_scan::Built)
    if (k.Target & ProcessorTargets()) targets.push_back(k.Target);
  return targets;
}

const char* BlockScanTargetName(std::int64_t target) { return hwy::TargetName(target); }

void UseBlockScanTarget(std::int64_t target) {
  using namespace zub_scan;
  const TKernels* chosen = BestKernels();
  for (const TKernels& k : Built)
    if (k.Target == target && (target & ProcessorTargets())) chosen = &k;
  Chosen.store(chosen, std::memory_order_relaxed);
}

#endif  // HWY_ONCE
