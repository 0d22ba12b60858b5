// The settings file's name, section and keys, each with its default and read buffer: the one
// place that lists them, for the settings operations and the options dialog alike.
#pragma once

// Profile reads and writes name the file this way; the existence test spells it in lower case.
// Both name the same file (HostPath matches names without regard to case).
inline constexpr char SettingsFileName[] = ".\\ZUB.INI";
inline constexpr char SettingsExistsName[] = ".\\zub.ini";
inline constexpr char SettingsSection[] = "Config";

enum class TSettingKind { Text, Integer };

struct TSettingKey {
  const char* Name;
  TSettingKind Kind;
  const char* DefaultText;  // text keys
  int DefaultValue;         // integer keys
  int BufferSize;           // read buffer of a text key, terminator included
};

inline constexpr TSettingKey AdressDataKey{"AdressData", TSettingKind::Text, "ZUBADR.TXT", 0, 256};
inline constexpr TSettingKey QuoteDataKey{"QuoteData", TSettingKind::Text, "ZUBDATA.TXT", 0, 256};
inline constexpr TSettingKey SigFileKey{"SigFile", TSettingKind::Text, "MYSIG.TXT", 0, 256};
inline constexpr TSettingKey BoxTypeKey{"BoxType", TSettingKind::Integer, nullptr, 101, 0};
inline constexpr TSettingKey LeadingNLKey{"LeadingNL", TSettingKind::Integer, nullptr, 1, 0};
inline constexpr TSettingKey FontNameKey{"FontName", TSettingKind::Text, "Courier", 0, 64};
inline constexpr TSettingKey FontSizeKey{"FontSize", TSettingKind::Integer, nullptr, 10, 0};

// Every key, in the order the file usually holds them.
inline constexpr const TSettingKey* SettingKeys[] = {&AdressDataKey, &QuoteDataKey, &SigFileKey,
                                                     &BoxTypeKey,    &LeadingNLKey, &FontNameKey,
                                                     &FontSizeKey};

// The key that holds each of the three data paths, by DataPaths entry.
inline constexpr const TSettingKey* DataPathKeys[3] = {&AdressDataKey, &QuoteDataKey, &SigFileKey};
