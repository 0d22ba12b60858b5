// The preview font's style in words, and its key in the settings file.
#include "settings/FontStyle.h"

#include <strings.h>

#include <array>
#include <cstdlib>
#include <sstream>

#include "settings/SettingsFile.h"

namespace {

struct TWeightName {
  int Weight;
  const char* Name;
};

constexpr std::array WeightNames{TWeightName{100, "Thin"},     TWeightName{200, "ExtraLight"},
                                 TWeightName{300, "Light"},    TWeightName{400, "Regular"},
                                 TWeightName{500, "Medium"},   TWeightName{600, "SemiBold"},
                                 TWeightName{700, "Bold"},     TWeightName{800, "ExtraBold"},
                                 TWeightName{900, "Black"}};

// The name of the weight nearest to `weight`.
const char* WeightName(int weight) {
  // The comparison is strict and the table ascends, so a weight midway between two names takes the
  // lighter: 450 is "Regular", 650 is "SemiBold". Weights outside the table go to its ends, 0 to
  // "Thin" and 950 to "Black".
  const TWeightName* best = &WeightNames[0];
  for (const TWeightName& w : WeightNames)
    if (std::abs(w.Weight - weight) < std::abs(best->Weight - weight)) best = &w;
  return best->Name;
}

}  // namespace

std::string FontStyleText(const TFontStyle& style) {
  std::string text;
  const auto add = [&text](const char* word) {
    if (!text.empty()) text += ' ';
    text += word;
  };
  // The test is on the nearest name, not on the number 400: an italic style of weight 420 is
  // written as just "Italic". Weights thus come back from the file rounded to a hundred.
  if (const char* weight = WeightName(style.Weight); strcasecmp(weight, "Regular") != 0) add(weight);
  if (style.Italic) add("Italic");
  if (style.Underline) add("Underline");
  if (style.StrikeOut) add("StrikeOut");
  return text.empty() ? "Regular" : text;
}

TFontStyle FontStyleFromText(const std::string& text) {
  TFontStyle style;
  std::istringstream words(text);
  // Each word is matched alone and a later weight replaces an earlier one, so "Light Bold" gives
  // 700. A name split by a space is not joined: in "Semi Bold" the first word is passed over and
  // the second sets 700.
  for (std::string word; words >> word;) {
    for (const TWeightName& w : WeightNames)
      if (strcasecmp(word.c_str(), w.Name) == 0) style.Weight = w.Weight;
    if (strcasecmp(word.c_str(), "Italic") == 0 || strcasecmp(word.c_str(), "Oblique") == 0) style.Italic = true;
    if (strcasecmp(word.c_str(), "Underline") == 0) style.Underline = true;
    if (strcasecmp(word.c_str(), "StrikeOut") == 0) style.StrikeOut = true;
  }
  return style;
}

TFontStyle LoadFontStyle() {
  char text[FontStyleKey.BufferSize];
  ReadSettingText(FontStyleKey, text);
  return FontStyleFromText(text);
}
