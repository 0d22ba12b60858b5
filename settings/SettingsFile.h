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

// Writes of keys that belong together, gathered and then made as one: the settings file is
// read once before them and replaced once, holding the bytes the same writes one by one would
// leave. Write returns false, with the file as it was, when any of them failed; the gathered
// writes are gone after it either way.
class TSettingsWrites {
public:
  void Text(const TSettingKey& key, const char* value);
  void Int(const TSettingKey& key, int value);  // written as "%d"
  bool Write();

private:
  struct TEntry {
    std::string Section, Name, Value;
  };
  std::vector<TEntry> Entries;
};

// How a stored path was read: whole, or refused rather than cut into another name, because it
// is longer than a path may be or holds a NUL byte (which would end it early).
enum class TStoredPath { Whole, TooLong, HoldsNul };

// A path key read whole into `path` (key.BufferSize bytes, room for the longest path there
// is); a refused one leaves `path` empty.
TStoredPath ReadSettingPath(const TSettingKey& key, char* path);

// The stop box's text for a refused path, and its title, which names it: the key and the
// path's beginning, a NUL shown as "\0" ("SigFile=/home/ada/...", "SigFile=MY\0SIG.TXT").
extern const char* const StoredPathTooLongText;
extern const char* const StoredPathHoldsNulText;
const char* StoredPathText(TStoredPath why);
std::string StoredPathTitle(const TSettingKey& key);

// A path key whose stored path was refused, and why.
struct TRefusedPath {
  const TSettingKey* Key;
  TStoredPath Why;
  bool operator==(const TRefusedPath&) const = default;
};

bool SettingsFileExists();  // something named ".\zub.ini" exists; its content is not looked at

// A settings file that is there but cannot be used: the stop box's text, and the file's name
// and the system's reason for the line that follows it ("ZUB.INI: Is a directory"). No text
// when the file can be read, and when there is none (a first run).
extern const char* const SettingsTooLargeText;
extern const char* const SettingsUnreadableText;
struct TSettingsProblem {
  const char* Text = nullptr;
  std::string Name;
  std::string Reason;
};
TSettingsProblem SettingsFileProblem();

// While one is open, the keys read are all taken from one reading of the settings file (read
// again only when the file changes), so a start or a dialog reads it once, not once per key.
using TSettingsReadOnce = TProfileReadScope;

// "AdressData", "QuoteData", "SigFile" into DataPaths, then "BoxType" and "LeadingNL", then
// the keys of the text settings' table (settings/TextSettings.h). Returns the path keys whose
// stored paths were refused (their entries are left empty).
std::vector<TRefusedPath> LoadSettings();

// "FontName" into `faceName` (64 characters with the terminator); returns "FontSize".
int LoadFontSettings(char* faceName);
// "FontName" and "FontSize" written together, and "FontStyle" (its words) when given.
struct TFontStyle;
void SaveFontSettings(const char* faceName, int height, const TFontStyle* style = nullptr);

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
// Writes what is given, together; only into a settings file that exists, so that a run that has none
// still greets the user with the first-run configuration next time.
void SaveWindowPlacement(const TWindowPlacement& placement);

void SaveStartupDirectory();
// Makes the saved drive and directory current again; failures are not reported.
void RestoreStartupDirectory();
