// TFont: a logical font made from its fourteen creation values or from a LOGFONT, and TXGdi,
// the error raised when a font cannot be made.
//
// Heights are logical units (pixels at 96 DPI): a positive height is the cell height, a
// negative one the character height, 0 a default height. Construction throws TXGdi when the
// values describe no font that can be made (see Font.cpp); a caller that must keep an old
// font builds the new one first and swaps only when that succeeded:
//
//   try { TFont* made = new TFont(FontData.LogFont); delete DisplayFont; DisplayFont = made; }
//   catch (const TXGdi&) { /* keep DisplayFont */ }
#pragma once

#include "owl/OwlTypes.h"

#include <stdexcept>
#include <string>

class TXGdi : public std::runtime_error {
public:
  explicit TXGdi(const std::string& why) : std::runtime_error(why) {}
};

class TFont {
public:
  TFont(const char* facename, int height, int width = 0, int escapement = 0, int orientation = 0,
        int weight = FW_NORMAL, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE,
        BYTE italic = 0, BYTE underline = 0, BYTE strikeout = 0, BYTE charSet = DEFAULT_CHARSET,
        BYTE outputPrecision = OUT_DEFAULT_PRECIS, BYTE clipPrecision = CLIP_DEFAULT_PRECIS,
        BYTE quality = DEFAULT_QUALITY);
  explicit TFont(const LOGFONT& logFont);
  TFont(const TFont&) = default;
  TFont& operator=(const TFont&) = default;
  ~TFont() = default;

  // Copies the font's description, as it was created, into `logFont`. True on success.
  bool GetObject(LOGFONT& logFont) const;

  // The description, for surfaces.
  const LOGFONT& GetLogFont() const { return LogFont; }

private:
  LOGFONT LogFont;
};
