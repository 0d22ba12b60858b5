// A word-at-a-time mix over 8-byte words: enough to tell a damaged cache or state file from a
// whole one. It is no secret; those files are trusted for lying in a directory of the user's
// own, not for this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct TWordChecksum {
  std::uint64_t H;
  explicit constexpr TWordChecksum(std::uint64_t seed) : H(seed) {}
  void Add(std::uint64_t w) {
    H = (H ^ w) * 0x9E3779B97F4A7C15ull;
    H ^= H >> 29;
  }
  // Each whole word of the `n` bytes, in the machine's order; a shorter tail is left out.
  void AddWords(const void* bytes, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, static_cast<const char*>(bytes) + i, 8);
      Add(w);
    }
  }
};
