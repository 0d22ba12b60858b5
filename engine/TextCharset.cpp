// Telling UTF-8 files from Windows-1252 ones, and the signature's text.
#include "engine/TextCharset.h"

#include <algorithm>
#include <cstring>

#include "owl/Cp1252.h"
#include "engine/SharedState.h"
#include "engine/TextPieces.h"

TTextKind AddressText = TTextKind::Ascii;
TTextKind QuoteText = TTextKind::Ascii;

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// The length of the sequence a lead byte begins; 0 for a byte no sequence begins with.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the `n` bytes at `p` (n from SequenceLength) are one well-formed UTF-8 character:
// continuation bytes 0x80..0xBF, and no overlong form, surrogate or code point past U+10FFFF
// (the narrower second byte after E0, ED, F0 and F4).
bool ValidSequence(const unsigned char* p, std::size_t n) {
  unsigned char low = 0x80, high = 0xBF;
  if (p[0] == 0xE0) low = 0xA0;
  if (p[0] == 0xED) high = 0x9F;
  if (p[0] == 0xF0) low = 0x90;
  if (p[0] == 0xF4) high = 0x8F;
  if (p[1] < low || p[1] > high) return false;
  for (std::size_t i = 2; i < n; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return false;
  return true;
}

}  // namespace

TCharset CharsetFromText(std::string_view value) {
  if (SameLetters(value, "UTF-8")) return TCharset::Utf8;
  if (SameLetters(value, "CP1252")) return TCharset::Cp1252;
  return TCharset::Auto;
}

void TTextCheck::Feed(const char* bytes, std::size_t n) {
  if (Ended || n == 0) return;
  if (const void* z = std::memchr(bytes, 0x1A, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(z) - bytes);
    Ended = true;
  }
  for (std::size_t i = 0; i < n && StartLength < 3; ++i) Start[StartLength++] = bytes[i];
  if (!Long) MeasureLines(bytes, n);
  if (Valid) Validate(reinterpret_cast<const unsigned char*>(bytes), n);
}

void TTextCheck::MeasureLines(const char* p, std::size_t n) {
  const char* const end = p + n;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* stop = lf ? lf : end;
    const auto length = static_cast<std::size_t>(stop - p);
    // Only a stretch longer than a piece can be one once its carriage returns are dropped.
    Line += Line + length > PieceMax ? length - static_cast<std::size_t>(std::count(p, stop, '\r')) : length;
    if (Line > PieceMax) {
      Long = true;
      return;
    }
    if (lf) Line = 0;
    p = lf ? lf + 1 : end;
  }
}

void TTextCheck::Validate(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  if (PendingLength > 0) {  // finish the sequence the last block cut
    while (PendingLength < PendingNeed && i < n) Pending[PendingLength++] = p[i++];
    if (PendingLength < PendingNeed) return;
    PendingLength = 0;
    if (!ValidSequence(Pending, PendingNeed)) {
      Valid = false;
      return;
    }
  }
  while (i < n) {
    // Runs of ASCII eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    High = true;
    const std::size_t need = SequenceLength(p[i]);
    if (need == 0) {
      Valid = false;
      return;
    }
    if (i + need > n) {
      PendingNeed = need;
      PendingLength = n - i;
      std::memcpy(Pending, p + i, PendingLength);
      return;
    }
    if (!ValidSequence(p + i, need)) {
      Valid = false;
      return;
    }
    i += need;
  }
}

TTextKind TTextCheck::Kind() const {
  if (!High) return TTextKind::Ascii;
  return Valid && PendingLength == 0 ? TTextKind::Utf8 : TTextKind::Cp1252;
}

bool SignatureIsUtf8() {
  switch (Charset) {
    case TCharset::Utf8: return true;
    case TCharset::Cp1252: return false;
    case TCharset::Auto: break;
  }
  return AddressText == TTextKind::Utf8 || QuoteText == TTextKind::Utf8;
}

std::string SignatureText(std::string_view stored, TTextKind fileKind, bool utf8) {
  if (utf8 && fileKind == TTextKind::Cp1252) return Cp1252::ToUtf8(stored);
  return std::string(stored);
}

std::string AsUtf8(std::string_view bytes, bool utf8) {
  return utf8 ? std::string(bytes) : Cp1252::ToUtf8(bytes);
}
