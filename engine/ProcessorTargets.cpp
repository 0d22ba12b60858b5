// The processor's features, read once, grouped as Highway's x86 targets need them.
#include "engine/ProcessorTargets.h"

#include "hwy/detect_targets.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
bool Bit(unsigned word, int bit) { return (word >> bit) & 1u; }

std::int64_t X86Targets() {
  std::int64_t targets = 0;
  unsigned a = 0, b = 0, c1 = 0, d1 = 0;
  if (!__get_cpuid(1, &a, &b, &c1, &d1)) return targets;
  unsigned b7 = 0, c7 = 0, d7 = 0;
  if (__get_cpuid_max(0, nullptr) >= 7) __cpuid_count(7, 0, a, b7, c7, d7);
  unsigned c81 = 0, d81 = 0;
  // The compilers disagree on the signedness of what __get_cpuid_max returns.
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u) __cpuid(0x80000001u, a, b, c81, d81);

  // What the operating system saves of the vector registers: YMM for AVX2, ZMM for AVX-512.
  unsigned xcr0 = 0;
  if (Bit(c1, 27)) {  // OSXSAVE
    unsigned hi = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(hi) : "c"(0));
  }
  const bool ymm = (xcr0 & 0x6u) == 0x6u;
  const bool zmm = ymm && (xcr0 & 0xE0u) == 0xE0u;

  const bool ssse3 = Bit(d1, 25) && Bit(d1, 26) && Bit(c1, 0) && Bit(c1, 9);  // SSE, SSE2, SSE3, SSSE3
  const bool sse4 = ssse3 && Bit(c1, 19) && Bit(c1, 20) && Bit(c1, 1) && Bit(c1, 25);  // 4.1, 4.2, CLMUL, AES
  const bool avx2 = sse4 && ymm && Bit(c1, 28) && Bit(b7, 5) && Bit(b7, 3) && Bit(b7, 8) &&  // AVX, AVX2, BMI, BMI2
                    Bit(c1, 12) && Bit(c1, 29) && Bit(c81, 5);                              // FMA, F16C, LZCNT
  const bool avx3 = avx2 && zmm && Bit(b7, 16) && Bit(b7, 17) && Bit(b7, 30) && Bit(b7, 31);  // F, DQ, BW, VL
  if (ssse3) targets |= HWY_SSSE3;
  if (sse4) targets |= HWY_SSE4;
  if (avx2) targets |= HWY_AVX2;
  if (avx3) targets |= HWY_AVX3;
  return targets;
}
#endif

}  // namespace

std::int64_t ProcessorTargets() {
  static const std::int64_t targets = [] {
    std::int64_t t = HWY_SCALAR | HWY_EMU128;
#if defined(__x86_64__) || defined(__i386__)
    t |= X86Targets();
#endif
    return t;
  }();
  return targets;
}
