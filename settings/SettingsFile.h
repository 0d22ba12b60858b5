// The settings file ".\ZUB.INI", section "Config": reading and writing its keys one per call,
// filling the settings in memory, and the start-up directory that keeps the relative name
// pointing at the same file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/SettingsKeys.h"
#include "win/Profile.h"

// The drive and full directory current at start-up.
struct TStartupDirectory {
  std::int16_t Drive;  // 1 = A:, 2 = B:, …
  char Path[256];      // full current directory, terminator included
};
extern TStartupDirectory StartupDirectory;

// One key per call, on the settings file of the current directory. A text read fills `buf`,
// which holds key.BufferSize characters, and returns the length; the default is used when the
// file, section or key is missing. A write creates the file and section when needed and
// returns false, leaving the file as it was, when it fails (callers may ignore that).
int ReadSettingText(const TSettingKey& key, char* buf);
int ReadSettingInt(const TSettingKey& key);
bool WriteSettingText(const TSettingKey& key, const char* value);
bool WriteSettingInt(const TSettingKey& key, int value);  // written as "%d"

// A path key read whole into `path` (key.BufferSize bytes, room for the longest path there
// is). A stored path longer than that is never cut into another name: false, with `path`
// empty.
bool ReadSettingPath(const TSettingKey& key, char* path);

// The stop box's text for such a path, and its title, which names it: the key and the path's
// beginning ("SigFile=/home/ada/...").
extern const char* const StoredPathTooLongText;
std::string StoredPathTitle(const TSettingKey& key);

bool SettingsFileExists();  // something named ".\zub.ini" exists; its content is not looked at

// While one is open, the keys read are all taken from one reading of the settings file (read
// again only when the file changes), so a start or a dialog reads it once, not once per key.
using TSettingsReadOnce = TProfileReadScope;

// "AdressData", "QuoteData", "SigFile" into DataPaths, then "BoxType" and "LeadingNL", then
// the keys of the text settings' table (settings/TextSettings.h). Returns the path keys whose stored paths were too
// long (their entries are left empty).
std::vector<const TSettingKey*> LoadSettings();

// "FontName" into `faceName` (64 characters with the terminator); returns "FontSize".
int LoadFontSettings(char* faceName);
void SaveFontSettings(const char* faceName, int height);

// The main window's place (left and top of its frame) and size (of its inside), from section
// "Window". A place or size that is not stored, or that is no size a window can have, is not
// given: the system then chooses it.
struct TWindowPlacement {
  bool HasPosition = false;
  int Left = 0, Top = 0;
  bool HasSize = false;
  int Width = 0, Height = 0;
};
TWindowPlacement LoadWindowPlacement();
// Writes what is given; only into a settings file that exists, so that a run that has none
// still greets the user with the first-run configuration next time.
void SaveWindowPlacement(const TWindowPlacement& placement);

void SaveStartupDirectory();
// Makes the saved drive and directory current again; failures are not reported.
void RestoreStartupDirectory();
