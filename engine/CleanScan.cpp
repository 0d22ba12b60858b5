// The clean-block scan, built for any x86-64 (SSE2), for AVX2 and for AVX-512, chosen on the
// first call; elsewhere a plain loop.
#include "engine/CleanScan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/TextPieces.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZUB_WIDE_SCAN 1
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char CtrlZ = 0x1A;

namespace Baseline {
#if defined(__SSE2__)
// Each field repeats one wanted byte across all 16 lanes, so a single compare tests 16 characters
// at once.
struct TConsts {
  __m128i Lf = _mm_set1_epi8('\n'), Mark = _mm_set1_epi8(SeparatorMark), Pct = _mm_set1_epi8(PercentMark);
  __m128i Cr = _mm_set1_epi8('\r'), Cz = _mm_set1_epi8(CtrlZ);
};
// Gathers compare results instead of branching on each. A matching lane is 0xFF and OR never
// clears it, so once Any() is true it stays true for this object.
struct TDirt {
  __m128i Acc = _mm_setzero_si128();
  bool Any() const { return _mm_movemask_epi8(Acc) != 0; }
};
// Bit n of the result, before the shift, is set when byte n of `v` equals `c`. A match at byte 3
// of the third vector (shift 32) becomes bit 35. The widening comes before the shift because
// shifts reach 48, past the width of an int.
inline std::uint64_t Mask16(__m128i v, __m128i c, int shift) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))} << shift;
}
// Reads exactly 64 bytes from `p`, which needs no alignment, so the caller must have that many
// left. Bit i of each mask stands for p[i]. The other variants keep the same signature and bit
// order, since the same loop source is included after each.
template <bool Crlf>
inline void CleanMasks(const char* p, const TConsts& k, std::uint64_t& lf, std::uint64_t& mark, std::uint64_t& pct,
                       std::uint64_t& cr, TDirt& dirt) {
  lf = mark = pct = cr = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    lf |= Mask16(v, k.Lf, 16 * i);
    mark |= Mask16(v, k.Mark, 16 * i);
    pct |= Mask16(v, k.Pct, 16 * i);
    if (Crlf) {
      // Carriage returns are handed back by position rather than counted as dirt: whether a line
      // feed follows one at byte 63 cannot be told from these 64 bytes.
      cr |= Mask16(v, k.Cr, 16 * i);
      dirt.Acc = _mm_or_si128(dirt.Acc, _mm_cmpeq_epi8(v, k.Cz));
    } else {
      dirt.Acc = _mm_or_si128(dirt.Acc, _mm_or_si128(_mm_cmpeq_epi8(v, k.Cr), _mm_cmpeq_epi8(v, k.Cz)));
    }
  }
}
#else
struct TConsts {};
struct TDirt {
  bool Seen = false;
  bool Any() const { return Seen; }
};
template <bool Crlf>
inline void CleanMasks(const char* p, const TConsts&, std::uint64_t& lf, std::uint64_t& mark, std::uint64_t& pct,
                       std::uint64_t& cr, TDirt& dirt) {
  lf = mark = pct = cr = 0;
  for (int i = 0; i < 64; ++i) {
    // The comparison is widened to 64 bits first, as `i` reaches 63.
    lf |= std::uint64_t{p[i] == '\n'} << i;
    mark |= std::uint64_t{p[i] == SeparatorMark} << i;
    pct |= std::uint64_t{p[i] == PercentMark} << i;
    if (Crlf) cr |= std::uint64_t{p[i] == '\r'} << i;
    dirt.Seen |= (!Crlf && p[i] == '\r') || p[i] == CtrlZ;
  }
}
#endif
#include "engine/CleanScanLoop.inc"
}  // namespace Baseline

#if defined(ZUB_WIDE_SCAN)
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt")
namespace Avx2 {
struct TConsts {
  __m256i Lf, Mark, Pct, Cr, Cz;
  TConsts()
      : Lf(_mm256_set1_epi8('\n')), Mark(_mm256_set1_epi8(SeparatorMark)), Pct(_mm256_set1_epi8(PercentMark)),
        Cr(_mm256_set1_epi8('\r')), Cz(_mm256_set1_epi8(CtrlZ)) {}
};
struct TDirt {
  __m256i Acc;
  TDirt() : Acc(_mm256_setzero_si256()) {}
  bool Any() const { return _mm256_movemask_epi8(Acc) != 0; }
};
// `lo` gives bits 0 to 31 and `hi` bits 32 to 63, so a match at byte 5 of `hi` is bit 37. The cast
// to 32 unsigned bits matters: a match at byte 31 makes the movemask result negative, and widening
// it directly would set the whole upper half.
inline std::uint64_t Mask64(__m256i lo, __m256i hi, __m256i k) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, k)))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, k)))} << 32;
}
template <bool Crlf>
inline void CleanMasks(const char* p, const TConsts& k, std::uint64_t& lf, std::uint64_t& mark, std::uint64_t& pct,
                       std::uint64_t& cr, TDirt& dirt) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  lf = Mask64(lo, hi, k.Lf);
  mark = Mask64(lo, hi, k.Mark);
  pct = Mask64(lo, hi, k.Pct);
  // Ctrl-Z makes the block dirty in both modes, so it is gathered before the choice below.
  const __m256i z = _mm256_or_si256(_mm256_cmpeq_epi8(lo, k.Cz), _mm256_cmpeq_epi8(hi, k.Cz));
  if (Crlf) {
    cr = Mask64(lo, hi, k.Cr);
    dirt.Acc = _mm256_or_si256(dirt.Acc, z);
  } else {
    cr = 0;
    dirt.Acc = _mm256_or_si256(dirt.Acc, _mm256_or_si256(z, _mm256_or_si256(_mm256_cmpeq_epi8(lo, k.Cr),
                                                                            _mm256_cmpeq_epi8(hi, k.Cr))));
  }
}
#include "engine/CleanScanLoop.inc"
}  // namespace Avx2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,bmi,bmi2,popcnt")
namespace Avx512 {
struct TConsts {
  __m512i Lf, Mark, Pct, Cr, Cz;
  TConsts()
      : Lf(_mm512_set1_epi8('\n')), Mark(_mm512_set1_epi8(SeparatorMark)), Pct(_mm512_set1_epi8(PercentMark)),
        Cr(_mm512_set1_epi8('\r')), Cz(_mm512_set1_epi8(CtrlZ)) {}
};
// Compares here yield 64-bit masks directly, so the dirt is a plain integer.
struct TDirt {
  std::uint64_t Acc = 0;
  bool Any() const { return Acc != 0; }
};
template <bool Crlf>
inline void CleanMasks(const char* p, const TConsts& k, std::uint64_t& lf, std::uint64_t& mark, std::uint64_t& pct,
                       std::uint64_t& cr, TDirt& dirt) {
  const __m512i v = _mm512_loadu_si512(p);
  lf = _mm512_cmpeq_epi8_mask(v, k.Lf);
  mark = _mm512_cmpeq_epi8_mask(v, k.Mark);
  pct = _mm512_cmpeq_epi8_mask(v, k.Pct);
  if (Crlf) {
    cr = _mm512_cmpeq_epi8_mask(v, k.Cr);
    dirt.Acc |= _mm512_cmpeq_epi8_mask(v, k.Cz);
  } else {
    // Still written, because `cr` refers to the caller's variable and could hold an earlier value.
    cr = 0;
    dirt.Acc |= _mm512_cmpeq_epi8_mask(v, k.Cr) | _mm512_cmpeq_epi8_mask(v, k.Cz);
  }
}
#include "engine/CleanScanLoop.inc"
}  // namespace Avx512
#pragma GCC pop_options
#endif

}  // namespace

// `percent` and `crlf` become table indexes, false as 0 and true as 1, picking a loop with both
// fixed at compile time.
TCleanScan ScanCleanChunks(const char* s, const char* end, bool afterPercent, bool percent, bool crlf,
                           TScanInstructions set) {
  using TLoop = TCleanScan (*)(const char*, const char*, bool);
  // [percent][crlf] for each instruction set.
  static constexpr TLoop Baselines[2][2] = {
      {Baseline::ScanCleanChunks<false, false>, Baseline::ScanCleanChunks<false, true>},
      {Baseline::ScanCleanChunks<true, false>, Baseline::ScanCleanChunks<true, true>}};
#if defined(ZUB_WIDE_SCAN)
  static constexpr TLoop Avx2s[2][2] = {{Avx2::ScanCleanChunks<false, false>, Avx2::ScanCleanChunks<false, true>},
                                        {Avx2::ScanCleanChunks<true, false>, Avx2::ScanCleanChunks<true, true>}};
  static constexpr TLoop Avx512s[2][2] = {
      {Avx512::ScanCleanChunks<false, false>, Avx512::ScanCleanChunks<false, true>},
      {Avx512::ScanCleanChunks<true, false>, Avx512::ScanCleanChunks<true, true>}};
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  // Building on `avx2` brings in the bmi, bmi2 and popcnt tests this target needs too.
  static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  if (set == TScanInstructions::Best && avx512) return Avx512s[percent][crlf](s, end, afterPercent);
  // Also reached by Best on a processor without AVX-512.
  if (set != TScanInstructions::Baseline && avx2) return Avx2s[percent][crlf](s, end, afterPercent);
#endif
  // Without the wide variants this is the only path, whatever `set` asks for.
  return Baselines[percent][crlf](s, end, afterPercent);
}
