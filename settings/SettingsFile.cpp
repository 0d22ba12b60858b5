// The settings operations over the private-profile functions and the run time's extras.
#include "settings/SettingsFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/SharedState.h"
#include "settings/TextSettings.h"
#include "win/Profile.h"
#include "win/RunTime.h"

TStartupDirectory StartupDirectory;

namespace {
// The start-up directory in full, for a directory whose name does not fit Path.
std::string StartupDirectoryInFull;
}  // namespace

int ReadSettingText(const TSettingKey& key, char* buf) {
  return GetPrivateProfileString(key.Section, key.Name, key.DefaultText, buf, key.BufferSize, SettingsFileName);
}

int ReadSettingInt(const TSettingKey& key) {
  return static_cast<int>(GetPrivateProfileInt(key.Section, key.Name, key.DefaultValue, SettingsFileName));
}

bool WriteSettingText(const TSettingKey& key, const char* value) {
  return WritePrivateProfileString(key.Section, key.Name, value, SettingsFileName) != FALSE;
}

bool WriteSettingInt(const TSettingKey& key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return WriteSettingText(key, text);
}

bool SettingsFileExists() { return FileAccess(SettingsExistsName, ACCESS_EXISTS) == 0; }

bool ReadSettingPath(const TSettingKey& key, char* path) {
  // One byte more than a path may have tells a path that fits from one that was cut.
  std::string whole(static_cast<std::size_t>(key.BufferSize) + 1, '\0');
  const int n = GetPrivateProfileString(key.Section, key.Name, key.DefaultText, whole.data(),
                                        key.BufferSize + 1, SettingsFileName);
  const bool fits = n < key.BufferSize;
  std::memcpy(path, whole.data(), fits ? static_cast<std::size_t>(n) + 1 : 1);
  if (!fits) path[0] = '\0';
  return fits;
}

const char* const StoredPathTooLongText =
    "Path too long (more than 4095 bytes), please check configuration";

std::string StoredPathTitle(const TSettingKey& key) {
  char beginning[41];
  GetPrivateProfileString(key.Section, key.Name, key.DefaultText, beginning, sizeof beginning, SettingsFileName);
  return std::string(key.Name) + "=" + beginning + "...";
}

std::vector<const TSettingKey*> LoadSettings() {
  TSettingsReadOnce once;
  std::vector<const TSettingKey*> tooLong;
  for (int entry = AddressPath; entry <= SignaturePath; ++entry)
    if (!ReadSettingPath(*DataPathKeys[entry], DataPaths[entry])) tooLong.push_back(DataPathKeys[entry]);
  BoxType = static_cast<std::int16_t>(ReadSettingInt(BoxTypeKey));
  LeadingNL = static_cast<std::int16_t>(ReadSettingInt(LeadingNLKey));
  LoadTextSettings();
  return tooLong;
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

namespace {

// An integer key that is there; false when it is missing or holds no number.
bool ReadStoredInt(const TSettingKey& key, int& value) {
  char text[32];
  if (GetPrivateProfileString(key.Section, key.Name, "", text, sizeof text, SettingsFileName) == 0) return false;
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || number < -32768 || number > 32767) return false;
  value = static_cast<int>(number);
  return true;
}

// Sizes a window can sensibly be given.
constexpr int SmallestWindow = 100;
constexpr int LargestWindow = 16384;

}  // namespace

TWindowPlacement LoadWindowPlacement() {
  TWindowPlacement placement;
  placement.HasPosition = ReadStoredInt(WindowLeftKey, placement.Left) && ReadStoredInt(WindowTopKey, placement.Top);
  placement.HasSize = ReadStoredInt(WindowWidthKey, placement.Width) && ReadStoredInt(WindowHeightKey, placement.Height) &&
                      placement.Width >= SmallestWindow && placement.Width <= LargestWindow &&
                      placement.Height >= SmallestWindow && placement.Height <= LargestWindow;
  if (!placement.HasPosition) placement.Left = placement.Top = 0;
  if (!placement.HasSize) placement.Width = placement.Height = 0;
  return placement;
}

void SaveWindowPlacement(const TWindowPlacement& placement) {
  if (!SettingsFileExists()) return;
  if (placement.HasPosition) {
    WriteSettingInt(WindowLeftKey, placement.Left);
    WriteSettingInt(WindowTopKey, placement.Top);
  }
  if (placement.HasSize) {
    WriteSettingInt(WindowWidthKey, placement.Width);
    WriteSettingInt(WindowHeightKey, placement.Height);
  }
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
