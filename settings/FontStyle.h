// The preview font's style, kept under "FontStyle" beside its face and height, so that the
// next start shows the font as the font dialog left it: its weight, italics, underline and
// strike-out, in words ("Bold Italic", "Regular").
#pragma once

#include <string>

struct TFontStyle {
  int Weight = 400;  // 100 (thin) to 900 (black); 400 regular, 700 bold
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool operator==(const TFontStyle&) const = default;
};

// The words for a style: the weight's name unless it is regular, then "Italic", "Underline",
// "StrikeOut" as they apply; "Regular" for none of them.
std::string FontStyleText(const TFontStyle& style);
// The style the words name, in any case and order; a word it does not know is passed over,
// and no word for a weight leaves it regular.
TFontStyle FontStyleFromText(const std::string& text);

// "FontStyle" from the settings file; regular when it is missing.
TFontStyle LoadFontStyle();
