// The [Config] keys beyond the original five and the font, one row each. The reader fills the
// settings in memory from these rows, the Text Options dialog offers them, and the README's
// table lists them, so a new key is one row here plus its behaviour in the engine.
#pragma once

#include <span>
#include <string>

// One value a choice key may hold, as it is stored, and as the dialog names it.
struct TTextChoice {
  const char* Value;
  const char* Label;
};

struct TTextSetting {
  enum class TKind { Choice, Number, Text };
  const char* Name;   // the key in [Config]
  TKind Kind;
  const char* Label;  // the dialog's label for it
  const char* About;  // one line on what it does
  // A choice: the values it may hold, the default first; any other stored value reads as the
  // default. Get and Set speak of a value's place among them.
  std::span<const TTextChoice> Choices;
  // A number: the range the dialog admits; a stored value below Min reads as Default, one
  // above Max as Max.
  int Min = 0, Max = 0, Default = 0;
  // The setting in memory, and setting it; a text's row gives 0 and takes nothing here.
  int (*Get)() = nullptr;
  void (*Set)(int) = nullptr;
  // A change shows only once the data files are read again (the characters of a file, which
  // quotes may be drawn); the others show at the next paint.
  bool TakesEffectOnLoad = false;
  // A text: the setting in memory, and setting it (at most TextSettingSize - 1 bytes).
  const std::string& (*GetText)() = nullptr;
  void (*SetText)(const std::string&) = nullptr;
};

// The read buffer of a text row, terminator included.
constexpr int TextSettingSize = 256;

std::span<const TTextSetting> TextSettings();
const TTextSetting* FindTextSetting(const char* name);

// The value a stored text gives the row: a choice's place, or a number as typed.
int TextSettingValue(const TTextSetting& row, const char* stored);
// Reads every row from the settings file into the settings in memory.
void LoadTextSettings();
// Adds the row's setting as it is in memory to writes made together.
class TSettingsWrites;
void AddTextSetting(TSettingsWrites& writes, const TTextSetting& row);
