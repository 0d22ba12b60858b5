// The settings file's name, section and keys, each with its default and read buffer: the one
// place that lists them, for the settings operations and the options dialog alike.
#pragma once

#include "engine/LayoutCodes.h"

// Profile reads and writes name the file this way; the existence test spells it in lower case.
// Both name the same file (HostPath matches names without regard to case).
inline constexpr char SettingsFileName[] = ".\\ZUB.INI";
inline constexpr char SettingsExistsName[] = ".\\zub.ini";
inline constexpr char SettingsSection[] = "Config";

struct TSettingKey {
  const char* Name;
  const char* DefaultText;  // text keys
  int DefaultValue;         // integer keys
  int BufferSize;           // read buffer of a text key, terminator included
  const char* Section = SettingsSection;
};

inline constexpr TSettingKey AdressDataKey{"AdressData", "ZUBADR.TXT", 0, 4096};
inline constexpr TSettingKey QuoteDataKey{"QuoteData", "ZUBDATA.TXT", 0, 4096};
inline constexpr TSettingKey SigFileKey{"SigFile", "MYSIG.TXT", 0, 4096};
inline constexpr TSettingKey BoxTypeKey{"BoxType", nullptr, BoxPlusMinus, 0};
inline constexpr TSettingKey LeadingNLKey{"LeadingNL", nullptr, 1, 0};
inline constexpr TSettingKey FontNameKey{"FontName", "Courier", 0, 64};
inline constexpr TSettingKey FontSizeKey{"FontSize", nullptr, 10, 0};
// Beside them, the font's style in words ("Bold Italic"); regular when missing.
inline constexpr TSettingKey FontStyleKey{"FontStyle", "", 0, 64};
// The keys beyond these ("Charset", "LineEnds", "WrapWidth", …) are rows of the text settings'
// table, settings/TextSettings.h.

// The main window's place and size, as the user left them, in a section of their own (written
// when the interactive window closes; a key that is missing lets the system choose).
inline constexpr char WindowSection[] = "Window";
inline constexpr TSettingKey WindowLeftKey{"Left", nullptr, 0, 0, WindowSection};
inline constexpr TSettingKey WindowTopKey{"Top", nullptr, 0, 0, WindowSection};
inline constexpr TSettingKey WindowWidthKey{"Width", nullptr, 0, 0, WindowSection};
inline constexpr TSettingKey WindowHeightKey{"Height", nullptr, 0, 0, WindowSection};

// The key that holds each of the three data paths, by DataPaths entry.
inline constexpr const TSettingKey* DataPathKeys[3] = {&AdressDataKey, &QuoteDataKey, &SigFileKey};
