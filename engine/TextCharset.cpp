// Telling UTF-8 files from Windows-1252 ones, and the signature's text.
#include "engine/TextCharset.h"

#include <algorithm>
#include <cstring>

#include "owl/Cp1252.h"
#include "engine/SharedState.h"

TTextKind AddressText = TTextKind::Ascii;
TTextKind QuoteText = TTextKind::Ascii;

TTextKind TTextCheck::Kind() const {
  if (!State.High) return TTextKind::Ascii;
  return !State.Invalid && !State.CutSequence() ? TTextKind::Utf8 : TTextKind::Cp1252;
}

bool SignatureIsUtf8() {
  switch (Charset) {
    case TCharset::Utf8: return true;
    case TCharset::Cp1252: return false;
    case TCharset::Auto: break;
  }
  // Rests on what the loads left in both kinds, so it must be asked after them; two Ascii blocks
  // give false, hence single bytes.
  return AddressText == TTextKind::Utf8 || QuoteText == TTextKind::Utf8;
}

std::string SignatureText(std::string_view stored, TTextKind fileKind, bool utf8) {
  // Ascii lines need no conversion, as bytes below 0x80 are the same in both encodings; converting
  // a Utf8 line here would encode it twice.
  if (utf8 && fileKind == TTextKind::Cp1252) return Cp1252::ToUtf8(stored);
  return std::string(stored);
}

std::string AsUtf8(std::string_view bytes, bool utf8) {
  return utf8 ? std::string(bytes) : Cp1252::ToUtf8(bytes);
}
