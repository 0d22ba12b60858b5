// The private-profile functions as thin file wrappers over the in-memory reader and editor.
#include "win/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "win/FileIo.h"
#include "win/HostPath.h"
#include "win/IniText.h"
#include "win/ReplaceFile.h"

namespace {

// Reads a plain file whole. A pipe or device is refused rather than waited on.
bool ReadIniFile(const std::string& hostPath, std::string& bytes) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    ok = ReadToEnd(fd, bytes);
  }
  ::close(fd);
  return ok;
}

// The reading kept while a TProfileReadScope is open, known by the file's identity: another
// file under the name, or the same one changed since, is read afresh.
struct TKeptReading {
  std::string Host;
  struct stat Id {};
  std::string Bytes;
  bool Valid = false;
};
TKeptReading Kept;
int OpenScopes = 0;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The file's bytes: the kept reading when a scope is open and the file is still the one read,
// else a fresh reading (kept when a scope is open, in `bytes` when not). Null when it cannot
// be read.
const std::string* ReadIniOnce(const std::string& hostPath, std::string& bytes) {
  if (OpenScopes == 0) return ReadIniFile(hostPath, bytes) ? &bytes : nullptr;
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return nullptr;
  if (Kept.Valid && Kept.Host == hostPath && SameFile(Kept.Id, st)) return &Kept.Bytes;
  Kept.Valid = false;
  if (!ReadIniFile(hostPath, Kept.Bytes)) return nullptr;
  Kept.Host = hostPath;
  Kept.Id = st;
  Kept.Valid = true;
  return &Kept.Bytes;
}

std::optional<std::string_view> FindValue(LPCSTR section, LPCSTR key, LPCSTR file, std::string& bytes) {
  if (!section || !key || !file) return std::nullopt;
  const std::string* text = ReadIniOnce(HostPath(file), bytes);
  if (!text) return std::nullopt;
  return IniFindValue(*text, section, key);
}

}  // namespace

TProfileReadScope::TProfileReadScope() { ++OpenScopes; }

TProfileReadScope::~TProfileReadScope() {
  if (--OpenScopes > 0) return;
  Kept.Valid = false;
  std::string().swap(Kept.Bytes);  // a large file's bytes are not held past the scope
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR deflt, LPSTR buf, int size, LPCSTR file) {
  if (!buf || size <= 0) return 0;
  std::string bytes;
  std::string_view text;
  if (const auto value = FindValue(section, key, file, bytes)) {
    text = *value;
  } else {
    text = deflt ? deflt : "";
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  text = text.substr(0, text.find('\0'));  // a C string ends at its first NUL
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  text.copy(buf, n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int deflt, LPCSTR file) {
  std::string bytes;
  const auto value = FindValue(section, key, file, bytes);
  if (!value || value->empty()) return static_cast<UINT>(deflt);
  return IniIntValue(*value);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section || !file) return FALSE;
  const std::string host = HostPath(file);
  std::string bytes;
  struct stat st;
  const bool exists = stat(host.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || !ReadIniFile(host, bytes))) return FALSE;
  if (!exists && errno != ENOENT) return FALSE;

  std::optional<std::string> edited;
  if (key && value) {
    edited = IniSetValue(bytes, section, key, value);
  } else {
    if (!exists) return TRUE;  // nothing to remove, and no file to create for it
    edited = key ? IniDeleteKey(bytes, section, key) : IniDeleteSection(bytes, section);
  }
  if (!edited) return FALSE;
  Kept.Valid = false;  // a read after the write reads what was written
  return ReplaceFileContent(host, *edited) ? TRUE : FALSE;
}
