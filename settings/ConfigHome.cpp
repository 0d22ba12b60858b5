// The desktop's home for ZUB's files, and the first files it gets there.
#include "settings/ConfigHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/SettingsFile.h"
#include "win/FileIo.h"
#include "win/ReplaceFile.h"
#include "win/RunTime.h"

namespace {

// getpwuid hands back a record in static storage that a later lookup may overwrite, so callers
// copy the strings they need at once. It is null when the user id has no entry, and both callers
// test for that.
const passwd* Account() { return ::getpwuid(::getuid()); }

// Makes `dir` and the parents it lacks, each new one with mode 0700.
bool MakeDirectories(const std::string& dir) {
  // The search starts at index 1 so that a leading slash yields no empty part: "/home/u/.config"
  // is made as "/home", "/home/u", "/home/u/.config". The last round finds no slash, takes the
  // whole string and leaves the loop.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST was accepted above for a plain file too, so the final name is checked here. errno is
  // set by hand because the caller builds its message from it.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ReadToEnd(fd, bytes);
  ::close(fd);
  return ok;
}

bool Missing(const char* name) { return FileAccess(name, ACCESS_EXISTS) != 0; }

}  // namespace

std::string ConfigHomeDir() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/zub";
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* pw = Account(); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // A home of "/" becomes the empty string, which gives "/.config/zub" and not "//.config/zub".
  return (home == "/" ? "" : home) + "/.config/zub";
}

std::string AccountFullName() {
  const passwd* pw = Account();
  if (!pw) return {};
  std::string name = pw->pw_gecos ? pw->pw_gecos : "";
  // The comment field is a comma-separated list: "Full Name,Room 5" gives "Full Name". Without a
  // comma find returns npos and substr keeps everything.
  name = name.substr(0, name.find(','));
  if (name.empty() && pw->pw_name) name = pw->pw_name;
  return name;
}

bool EnterConfigHome(const std::string& dir, const std::string& exampleQuotes, std::string& why) {
  if (dir.empty()) {
    why = "no home directory is known (HOME is unset)";
    return false;
  }
  if (!MakeDirectories(dir) || ::chdir(dir.c_str()) != 0) {
    why = dir + ": " + std::strerror(errno);
    return false;
  }
  // The names from here on are relative, so they mean `dir` only because chdir has succeeded. An
  // existing settings file marks a later start, and then even a missing data file is not supplied
  // again.
  if (SettingsFileExists()) return true;
  std::string quotes;
  if (Missing("ZUBDATA.TXT") && !exampleQuotes.empty() && ReadWhole(exampleQuotes, quotes))
    ReplaceFileContent("ZUBDATA.TXT", quotes);
  if (const std::string name = AccountFullName(); Missing("ZUBADR.TXT") && !name.empty())
    ReplaceFileContent("ZUBADR.TXT", name + "\n");
  return true;
}

bool WriteFirstSettings(int fontHeight) {
  if (SettingsFileExists()) return false;
  TSettingsWrites writes;
  // Gathering the rows first makes the file appear in one write, with all of them or not at all.
  for (const TSettingKey* key : DataPathKeys) writes.Text(*key, key->DefaultText);
  writes.Int(BoxTypeKey, BoxTypeKey.DefaultValue);
  writes.Int(LeadingNLKey, LeadingNLKey.DefaultValue);
  writes.Text(FontNameKey, FontNameKey.DefaultText);
  writes.Int(FontSizeKey, fontHeight);
  return writes.Write();
}
