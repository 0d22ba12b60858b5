// The class library's way of handing text out into a caller's buffer, for every getter that
// does it (window text, edit text, a surface's face name).
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

// Copies at most size - 1 characters of `text` and a terminator into `buffer`; returns the
// number copied. Nothing is written without a buffer or room for the terminator.
inline int CopyText(std::string_view text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
