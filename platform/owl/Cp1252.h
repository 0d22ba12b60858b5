// Windows-1252 bytes to UTF-8 and back, for display only: stored text never changes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Cp1252 {

// Code points of 0x80..0x9F; 0 marks the five bytes 1252 leaves undefined (shown as U+FFFD).
inline constexpr char16_t High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

inline char32_t ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return High[byte - 0x80] ? High[byte - 0x80] : 0xFFFD;
  return byte;
}

// The byte for a code point, or '?' when 1252 has none.
inline char FromUnicode(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (High[i] != 0 && High[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

inline std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    char32_t cp = ToUnicode(b);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The UTF-8 character at `bytes[i]`: its length, with its code point in `cp`; 0 when the
// bytes there are no valid UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF, a sequence cut at the end).
inline std::size_t DecodeUtf8(const std::string& bytes, std::size_t i, char32_t& cp) {
  const unsigned char lead = static_cast<unsigned char>(bytes[i]);
  const std::size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > bytes.size()) return 0;
  cp = n == 1 ? lead : lead & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Whether `bytes` are UTF-8 holding a character Windows-1252 lacks: text that can be shown
// as its characters only as UTF-8.
inline bool NeedsUtf8(const std::string& bytes) {
  char32_t cp;
  bool lacking = false;
  for (std::size_t i = 0, n; i < bytes.size(); i += n) {
    if ((n = DecodeUtf8(bytes, i, cp)) == 0) return false;
    lacking = lacking || (cp != U'?' && FromUnicode(cp) == '?');
  }
  return lacking;
}

// A path's file-system bytes as Windows-1252 text, for a message that names the path: a name
// in UTF-8 is decoded (a character 1252 lacks shows as '?'); any other bytes are kept, being
// taken for 1252 already. The path itself is never changed.
inline std::string FromPath(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t cp;
  for (std::size_t i = 0, n; i < bytes.size(); i += n) {
    if ((n = DecodeUtf8(bytes, i, cp)) == 0) return bytes;
    out += FromUnicode(cp);
  }
  return out;
}

}  // namespace Cp1252
