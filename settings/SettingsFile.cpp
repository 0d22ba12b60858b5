// The settings operations over the private-profile functions and the run time's extras.
#include "settings/SettingsFile.h"

#include <cstdio>
#include <string>

#include "engine/SharedState.h"
#include "win/Profile.h"
#include "win/RunTime.h"

TStartupDirectory StartupDirectory;

namespace {
// The start-up directory in full, for a directory whose name does not fit Path.
std::string StartupDirectoryInFull;
}  // namespace

int ReadSettingText(const TSettingKey& key, char* buf) {
  return GetPrivateProfileString(SettingsSection, key.Name, key.DefaultText, buf, key.BufferSize,
                                 SettingsFileName);
}

int ReadSettingInt(const TSettingKey& key) {
  return static_cast<int>(GetPrivateProfileInt(SettingsSection, key.Name, key.DefaultValue, SettingsFileName));
}

bool WriteSettingText(const TSettingKey& key, const char* value) {
  return WritePrivateProfileString(SettingsSection, key.Name, value, SettingsFileName) != FALSE;
}

bool WriteSettingInt(const TSettingKey& key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return WriteSettingText(key, text);
}

bool SettingsFileExists() { return FileAccess(SettingsExistsName, ACCESS_EXISTS) == 0; }

void LoadSettings() {
  TSettingsReadOnce once;
  for (int entry = AddressPath; entry <= SignaturePath; ++entry)
    ReadSettingText(*DataPathKeys[entry], DataPaths[entry]);
  BoxType = static_cast<std::int16_t>(ReadSettingInt(BoxTypeKey));
  LeadingNL = static_cast<std::int16_t>(ReadSettingInt(LeadingNLKey));
}

int LoadFontSettings(char* faceName) {
  TSettingsReadOnce once;
  ReadSettingText(FontNameKey, faceName);
  return ReadSettingInt(FontSizeKey);
}

void SaveFontSettings(const char* faceName, int height) {
  WriteSettingText(FontNameKey, faceName);
  WriteSettingInt(FontSizeKey, height);
}

void SaveStartupDirectory() {
  StartupDirectory.Drive = static_cast<std::int16_t>(GetCurrentDrive());
  StartupDirectoryInFull.clear();
  if (GetCurrentDir(StartupDirectory.Path, sizeof StartupDirectory.Path)) return;
  StartupDirectory.Path[0] = '\0';
  for (std::size_t size = 1024; size <= (1u << 20) && StartupDirectoryInFull.empty(); size *= 4) {
    std::string full(size, '\0');
    if (GetCurrentDir(full.data(), static_cast<int>(size))) StartupDirectoryInFull = full.c_str();
  }
}

void RestoreStartupDirectory() {
  SetCurrentDrive(StartupDirectory.Drive);
  if (!StartupDirectoryInFull.empty())
    ChangeDir(StartupDirectoryInFull.c_str());
  else if (StartupDirectory.Path[0])
    ChangeDir(StartupDirectory.Path);
}
