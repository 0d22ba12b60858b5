// TFont: validates and keeps a logical font's description.
#include "owl/Font.h"

#include <cstdlib>
#include <cstring>

namespace {

// Beyond these a font cannot be made: heights and widths past what a 16-bit surface
// addresses sensibly, weights outside 0..1000, a face name that does not fit its field.
constexpr int MaxExtent = 16384;

void Check(const LOGFONT& lf) {
  if (std::memchr(lf.lfFaceName, '\0', LF_FACESIZE) == nullptr)
    throw TXGdi("font face name is not terminated");
  if (std::abs(int(lf.lfHeight)) > MaxExtent || std::abs(int(lf.lfWidth)) > MaxExtent)
    throw TXGdi("font size out of range");
  if (lf.lfWeight < 0 || lf.lfWeight > 1000) throw TXGdi("font weight out of range");
}

std::int16_t Clamp16(int v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<std::int16_t>(v);
}

}  // namespace

TFont::TFont(const char* facename, int height, int width, int escapement, int orientation,
             int weight, BYTE pitchAndFamily, BYTE italic, BYTE underline, BYTE strikeout,
             BYTE charSet, BYTE outputPrecision, BYTE clipPrecision, BYTE quality)
    : LogFont{} {
  if (std::abs(height) > MaxExtent || std::abs(width) > MaxExtent || weight < 0 || weight > 1000)
    throw TXGdi("font values out of range");
  LogFont.lfHeight = Clamp16(height);
  LogFont.lfWidth = Clamp16(width);
  LogFont.lfEscapement = Clamp16(escapement);
  LogFont.lfOrientation = Clamp16(orientation);
  LogFont.lfWeight = Clamp16(weight);
  LogFont.lfItalic = italic;
  LogFont.lfUnderline = underline;
  LogFont.lfStrikeOut = strikeout;
  LogFont.lfCharSet = charSet;
  LogFont.lfOutPrecision = outputPrecision;
  LogFont.lfClipPrecision = clipPrecision;
  LogFont.lfQuality = quality;
  LogFont.lfPitchAndFamily = pitchAndFamily;
  if (facename) {
    // A face longer than the field is cut to LF_FACESIZE - 1, as the platform stored it.
    std::strncpy(LogFont.lfFaceName, facename, LF_FACESIZE - 1);
    LogFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  }
  Check(LogFont);
}

TFont::TFont(const LOGFONT& logFont) : LogFont(logFont) { Check(LogFont); }

bool TFont::GetObject(LOGFONT& logFont) const {
  logFont = LogFont;
  return true;
}
