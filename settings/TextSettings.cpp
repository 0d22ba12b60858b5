// The rows of the [Config] keys beyond the original five and the font, and their reading.
#include "settings/TextSettings.h"

#include <strings.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/SharedState.h"
#include "settings/SettingsFile.h"

namespace {

// Ties each row's [Config] key to an engine variable and carries values between the settings file
// and memory. LoadTextSettings reads a stored value, brings numbers and choices to a permitted one
// and hands it to the row's Set or SetText; AddTextSetting takes the value from memory and adds it
// to the caller's writes. A choice is a word in the file but a place in its array in memory, so
// TextSettingValue turns word into place and AddTextSetting turns place into word.
constexpr std::array CharsetChoices{TTextChoice{"auto", "Automatic (UTF-8 when the file is UTF-8)"},
                                    TTextChoice{"UTF-8", "UTF-8"},
                                    TTextChoice{"CP1252", "Windows-1252"}};
constexpr std::array LineEndsChoices{TTextChoice{"CRLF", "CR LF"}, TTextChoice{"LF", "LF"}};
constexpr std::array ControlsChoices{TTextChoice{"clean", "Remove control characters"},
                                     TTextChoice{"keep", "Keep control characters"}};

// Gives an enum setting as its place among the row's choices. The Set functions cast the place
// straight back, so each choice array must keep the order of its enum's values.
template <typename E>
constexpr int Place(E value) {
  return static_cast<int>(value);
}

// The captureless lambdas become plain function pointers that reach the engine's variables
// directly. A row's position here is also its index in the dialog's vectors and control numbers.
const std::array Rows{
    TTextSetting{"Charset", TTextSetting::TKind::Choice, "Character set",
                 "which text the data files hold: auto, UTF-8 or CP1252 (Windows-1252)", CharsetChoices, 0, 0, 0,
                 [] { return Place(Charset); }, [](int v) { Charset = static_cast<TCharset>(v); }, true},
    TTextSetting{"LineEnds", TTextSetting::TKind::Choice, "Line ends",
                 "the signature file's line end: CRLF or LF", LineEndsChoices, 0, 0, 0,
                 [] { return Place(LineEnds); }, [](int v) { LineEnds = static_cast<TLineEnds>(v); }},
    TTextSetting{"WrapWidth", TTextSetting::TKind::Number, "Wrap width",
                 "quote lines wrap so that no line of the signature is wider; 0: no wrapping", {}, 0, 1000, 0,
                 [] { return WrapWidth; }, [](int v) { WrapWidth = v; }},
    TTextSetting{"Controls", TTextSetting::TKind::Choice, "Control characters",
                 "clean: escape sequences, overstrikes and other control characters are removed; keep: kept as they are",
                 ControlsChoices, 0, 0, 0, [] { return Place(Controls); },
                 [](int v) { Controls = static_cast<TControls>(v); }, true},
    TTextSetting{"MaxLines", TTextSetting::TKind::Number, "Most quote lines",
                 "only quotes of at most this many lines, as shown, are drawn; 0: no limit", {}, 0, 1000, 0,
                 [] { return MaxLines; }, [](int v) { MaxLines = v; }, true},
    TTextSetting{"MaxColumns", TTextSetting::TKind::Number, "Most quote columns",
                 "only quotes whose signature, frame included, is no wider than this many columns are drawn; 0: no limit", {}, 0, 1000, 0,
                 [] { return MaxColumns; }, [](int v) { MaxColumns = v; }, true},
    TTextSetting{"NoRepeat", TTextSetting::TKind::Number, "Quotes not repeated",
                 "the last this many quotes drawn are not drawn again while more than that many fit; 0: any quote may come again", {}, 0, 1000, 0,
                 [] { return NoRepeat; }, [](int v) { NoRepeat = v; }},
    TTextSetting{"Match", TTextSetting::TKind::Text, "Quotes holding",
                 "only quotes that hold every one of these words, in any case, are drawn; empty: any quote", {}, 0, 0, 0,
                 [] { return 0; }, [](int) {}, true, [] () -> const std::string& { return Match; },
                 [](const std::string& v) { Match = v; }},
};

// A number row's value for a stored number: below the range, the default; above it, its top.
int NumberInRange(const TTextSetting& row, int stored) {
  // For WrapWidth (0 to 1000, default 0), a stored -5 gives 0, 80 stays 80 and 1500 gives 1000.
  if (stored < row.Min) return row.Default;
  return stored > row.Max ? row.Max : stored;
}

}  // namespace

std::span<const TTextSetting> TextSettings() { return Rows; }

// Case is ignored, so "wrapwidth" finds WrapWidth; an unknown name gives null. The result points
// into Rows itself, so subtracting TextSettings().data() gives the row's index.
const TTextSetting* FindTextSetting(const char* name) {
  for (const TTextSetting& row : Rows)
    if (strcasecmp(row.Name, name) == 0) return &row;
  return nullptr;
}

int TextSettingValue(const TTextSetting& row, const char* stored) {
  if (row.Kind == TTextSetting::TKind::Choice) {
    for (std::size_t i = 0; i < row.Choices.size(); ++i)
      if (strcasecmp(row.Choices[i].Value, stored) == 0) return static_cast<int>(i);
    // An unknown word falls back to the first choice: for LineEnds, "lf" gives 1 but "CR" gives 0.
    return 0;
  }
  // atoi is laxer than the dialog's check: "12ab" gives 12 and "abc" gives 0, before the range is
  // applied.
  return NumberInRange(row, std::atoi(stored));
}

void LoadTextSettings() {
  TSettingsReadOnce once;
  for (const TTextSetting& row : Rows) {
    if (row.Kind == TTextSetting::TKind::Text) {
      char stored[TextSettingSize];
      ReadSettingText(TSettingKey{row.Name, "", 0, sizeof stored}, stored);
      row.SetText(stored);
      continue;
    }
    if (row.Kind == TTextSetting::TKind::Number) {
      row.Set(NumberInRange(row, ReadSettingInt(TSettingKey{row.Name, nullptr, row.Default, 0})));
      continue;
    }
    // The longest choice value has six characters, so 32 bytes hold each of them with its
    // terminator. The first choice is passed as the default, so a missing key ends at the same
    // place as an unknown word.
    char stored[32];
    ReadSettingText(TSettingKey{row.Name, row.Choices[0].Value, 0, sizeof stored}, stored);
    row.Set(TextSettingValue(row, stored));
  }
}

void AddTextSetting(TSettingsWrites& writes, const TTextSetting& row) {
  const TSettingKey key{row.Name, "", 0, 32};
  if (row.Kind == TTextSetting::TKind::Text) return writes.Text(key, row.GetText().c_str());
  const int value = row.Get();
  // The value in memory must be a place in Choices, 0 to 2 for Charset, because it indexes them
  // directly; LineEnds at 1 is stored as "LF". Nothing reaches the file until the caller runs
  // Write.
  if (row.Kind == TTextSetting::TKind::Choice)
    writes.Text(key, row.Choices[static_cast<std::size_t>(value)].Value);
  else
    writes.Int(key, value);
}
