// The settings operations over the private-profile functions and the run time's extras.
#include "settings/SettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/SharedState.h"
#include "settings/FontStyle.h"
#include "settings/TextSettings.h"
#include "win/FileReason.h"
#include "win/HostPath.h"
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

namespace {
std::string IntText(int value) {
  // The longest int, "-2147483648", takes 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}
}  // namespace

bool WriteSettingInt(const TSettingKey& key, int value) { return WriteSettingText(key, IntText(value).c_str()); }

// The entry keeps its own copy of the value, so a caller may reuse its buffer before Write, as the
// options dialog does with one path buffer for three keys.
void TSettingsWrites::Text(const TSettingKey& key, const char* value) { Entries.push_back({key.Section, key.Name, value}); }

void TSettingsWrites::Int(const TSettingKey& key, int value) { Entries.push_back({key.Section, key.Name, IntText(value)}); }

bool TSettingsWrites::Write() {
  std::vector<TProfileWrite> writes;
  writes.reserve(Entries.size());
  // These rows are made from pointers into the strings of Entries, which is therefore cleared only
  // after the batch call has returned.
  for (const TEntry& e : Entries) writes.push_back({e.Section.c_str(), e.Name.c_str(), e.Value.c_str()});
  const bool written = WritePrivateProfileBatch(writes, SettingsFileName) != FALSE;
  Entries.clear();
  return written;
}

bool SettingsFileExists() { return FileAccess(SettingsExistsName, ACCESS_EXISTS) == 0; }

// Unlike ReadSettingText, this fetches the value as a string of its full length, so that an
// overlong path or an embedded NUL can be noticed before anything is copied to the fixed buffer.
TStoredPath ReadSettingPath(const TSettingKey& key, char* path) {
  path[0] = '\0';
  const std::optional<std::string> stored = GetPrivateProfileValue(key.Section, key.Name, SettingsFileName);
  std::string_view value = stored ? std::string_view(*stored) : std::string_view(key.DefaultText);
  // A default loses its trailing spaces, as every text read does.
  if (!stored)
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  // NUL is looked for before the length, so a path with both faults is reported as HoldsNul.
  if (value.find('\0') != std::string_view::npos) return TStoredPath::HoldsNul;
  // The terminator needs a byte too: with a BufferSize of 4096, 4095 bytes fit and 4096 are
  // refused.
  if (value.size() >= static_cast<std::size_t>(key.BufferSize)) return TStoredPath::TooLong;
  value.copy(path, value.size());
  path[value.size()] = '\0';
  return TStoredPath::Whole;
}

const char* const StoredPathTooLongText =
    "Path too long (more than 4095 bytes), please check configuration";
const char* const StoredPathHoldsNulText = "Path holds a NUL byte, please check configuration";

// Meant for refused paths only: any value but HoldsNul, Whole included, gets the text for a path
// that is too long.
const char* StoredPathText(TStoredPath why) {
  return why == TStoredPath::HoldsNul ? StoredPathHoldsNulText : StoredPathTooLongText;
}

// Reads the setting again, since a refused path was never copied out. The limit of 40 counts
// stored bytes, so a NUL counts once though it shows as two characters, and "..." is added from 41
// bytes on.
std::string StoredPathTitle(const TSettingKey& key) {
  constexpr std::size_t Shown = 40;
  const std::string stored = GetPrivateProfileValue(key.Section, key.Name, SettingsFileName).value_or(key.DefaultText);
  std::string title = std::string(key.Name) + "=";
  for (std::size_t i = 0; i < stored.size() && i < Shown; ++i) title += stored[i] ? std::string(1, stored[i]) : "\\0";
  if (stored.size() > Shown) title += "...";
  return title;
}

const char* const SettingsTooLargeText = "Settings file too large (more than 1 MiB)";
const char* const SettingsUnreadableText = "Settings file cannot be read";

TSettingsProblem SettingsFileProblem() {
  const int error = ProfileReadError(SettingsFileName);
  // A missing file is the normal state before the first OK, so it counts as no problem and Text
  // stays null, which is how a caller tells the two apart.
  if (error == 0 || error == ENOENT) return {};
  TSettingsProblem problem;
  problem.Text = error == EFBIG ? SettingsTooLargeText : SettingsUnreadableText;
  problem.Name = HostPath(SettingsFileName);  // as found: "zub.ini" too
  if (problem.Name.starts_with("./")) problem.Name.erase(0, 2);
  problem.Reason = error == EINVAL ? "not a plain file" : SystemReason(error);
  return problem;
}

std::vector<TRefusedPath> LoadSettings() {
  TSettingsReadOnce once;
  std::vector<TRefusedPath> refused;
  // The loop relies on the path entries being consecutive numbers that index DataPathKeys and
  // DataPaths alike. A refused path does not stop it: the other paths and settings are still
  // loaded.
  for (int entry = AddressPath; entry <= SignaturePath; ++entry)
    if (const TStoredPath why = ReadSettingPath(*DataPathKeys[entry], DataPaths[entry]); why != TStoredPath::Whole)
      refused.push_back({DataPathKeys[entry], why});
  // The cast keeps the low 16 bits, so a value of 65637 would arrive as 101.
  BoxType = static_cast<std::int16_t>(ReadSettingInt(BoxTypeKey));
  LeadingNL = static_cast<std::int16_t>(ReadSettingInt(LeadingNLKey));
  LoadTextSettings();
  return refused;
}

int LoadFontSettings(char* faceName) {
  TSettingsReadOnce once;
  // `faceName` must have room for FontNameKey.BufferSize characters, because the read is told that
  // size and not the caller's.
  ReadSettingText(FontNameKey, faceName);
  return ReadSettingInt(FontSizeKey);
}

void SaveFontSettings(const char* faceName, int height, const TFontStyle* style) {
  TSettingsWrites writes;
  writes.Text(FontNameKey, faceName);
  writes.Int(FontSizeKey, height);
  // Without a style no row is added for its key, so a "FontStyle" already in the file is kept.
  if (style) writes.Text(FontStyleKey, FontStyleText(*style).c_str());
  writes.Write();
}

namespace {

// An integer key that is there; false when it is missing or holds no number.
bool ReadStoredInt(const TSettingKey& key, int& value) {
  char text[32];
  if (GetPrivateProfileString(key.Section, key.Name, "", text, sizeof text, SettingsFileName) == 0) return false;
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  // No digits at the start leaves `end` at `text`, so "abc" is refused, while "12abc" passes as
  // 12. Numbers outside the 16-bit range, such as 40000, are refused and not wrapped, and `value`
  // is then left alone.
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
  // Place and size are judged separately, so a bad size does not lose a good place. Each needs
  // both of its keys.
  placement.HasPosition = ReadStoredInt(WindowLeftKey, placement.Left) && ReadStoredInt(WindowTopKey, placement.Top);
  placement.HasSize = ReadStoredInt(WindowWidthKey, placement.Width) && ReadStoredInt(WindowHeightKey, placement.Height) &&
                      placement.Width >= SmallestWindow && placement.Width <= LargestWindow &&
                      placement.Height >= SmallestWindow && placement.Height <= LargestWindow;
  // The left value may have been read before the top one failed, or a size read and then found out
  // of range, so the halves that are not given are reset to 0.
  if (!placement.HasPosition) placement.Left = placement.Top = 0;
  if (!placement.HasSize) placement.Width = placement.Height = 0;
  return placement;
}

// A half that is not given adds no rows, and its keys in the file keep their earlier values.
void SaveWindowPlacement(const TWindowPlacement& placement) {
  if (!SettingsFileExists()) return;
  TSettingsWrites writes;
  if (placement.HasPosition) {
    writes.Int(WindowLeftKey, placement.Left);
    writes.Int(WindowTopKey, placement.Top);
  }
  if (placement.HasSize) {
    writes.Int(WindowWidthKey, placement.Width);
    writes.Int(WindowHeightKey, placement.Height);
  }
  writes.Write();
}

// Call this before anything changes the current directory; RestoreStartupDirectory goes back to
// what was saved here. StartupDirectoryInFull is filled only when the name does not fit Path,
// which is then emptied, so at most one of the two holds a name.
void SaveStartupDirectory() {
  StartupDirectory.Drive = static_cast<std::int16_t>(GetCurrentDrive());
  StartupDirectoryInFull.clear();
  if (GetCurrentDir(StartupDirectory.Path, sizeof StartupDirectory.Path)) return;
  StartupDirectory.Path[0] = '\0';
  // The buffer grows fourfold from 1024 to 1048576 bytes, six tries at most, and the loop ends
  // with the first that succeeds. If all fail, both names stay empty.
  for (std::size_t size = 1024; size <= (1u << 20) && StartupDirectoryInFull.empty(); size *= 4) {
    std::string full(size, '\0');
    // Assigning through c_str() ends the string at the terminator and drops the unused rest of the
    // buffer.
    if (GetCurrentDir(full.data(), static_cast<int>(size))) StartupDirectoryInFull = full.c_str();
  }
}

void RestoreStartupDirectory() {
  SetCurrentDrive(StartupDirectory.Drive);
  // The long name goes first because Path is empty whenever it is set. With neither, only the
  // drive is restored and the directory stays as it is.
  if (!StartupDirectoryInFull.empty())
    ChangeDir(StartupDirectoryInFull.c_str());
  else if (StartupDirectory.Path[0])
    ChangeDir(StartupDirectory.Path);
}
