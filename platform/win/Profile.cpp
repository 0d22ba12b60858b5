// The private-profile functions as thin file wrappers over the in-memory reader and editor.
#include "win/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/FileIo.h"
#include "win/HostPath.h"
#include "win/IniText.h"
#include "win/ReplaceFile.h"

namespace {

// Reads a plain file whole into `bytes`: 0, or why it could not (see ProfileReadError). A pipe
// or device is refused rather than waited on, and a file larger than the limit is refused
// without being held, even one that grows while it is read.
int ReadIniFile(const std::string& hostPath, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) error = errno;
  else if (S_ISDIR(st.st_mode)) error = EISDIR;
  else if (!S_ISREG(st.st_mode)) error = EINVAL;
  else if (static_cast<std::uintmax_t>(st.st_size) > ProfileFileLimit) error = EFBIG;
  if (error == 0) {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
      const ssize_t n = ReadSome(fd, chunk, sizeof chunk);
      if (n < 0) error = errno;
      if (n <= 0) break;
      if (bytes.size() + static_cast<std::size_t>(n) > ProfileFileLimit) {
        error = EFBIG;
        break;
      }
      bytes.append(chunk, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (error != 0) std::string().swap(bytes);
  return error;
}

// The reading kept while a TProfileReadScope is open, known by the file's identity: another
// file under the name, or the same one changed since, is read afresh. A file that could not
// be read is kept with its reason, so that asking again does not open it again.
struct TKeptReading {
  std::string Host;
  struct stat Id {};
  std::string Bytes;
  int Error = 0;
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
// be read, with the reason in `error`.
const std::string* ReadIniOnce(const std::string& hostPath, std::string& bytes, int& error) {
  if (OpenScopes == 0) {
    error = ReadIniFile(hostPath, bytes);
    return error ? nullptr : &bytes;
  }
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) {
    error = errno;
    return nullptr;
  }
  if (!Kept.Valid || Kept.Host != hostPath || !SameFile(Kept.Id, st)) {
    Kept.Valid = false;
    Kept.Error = ReadIniFile(hostPath, Kept.Bytes);
    Kept.Host = hostPath;
    Kept.Id = st;
    Kept.Valid = true;
  }
  error = Kept.Error;
  return error ? nullptr : &Kept.Bytes;
}

std::optional<std::string_view> FindValue(LPCSTR section, LPCSTR key, LPCSTR file, std::string& bytes) {
  if (!section || !key || !file) return std::nullopt;
  int error = 0;
  const std::string* text = ReadIniOnce(HostPath(file), bytes, error);
  if (!text) return std::nullopt;
  return IniFindValue(*text, section, key);
}

// One write's edit of the file's bytes in memory: `key` set to `value` in `section`, created
// with the section when missing; a null value removes the key, a null key the whole section.
// `exists` says whether there is a file: a removal from none leaves none, a value makes one.
// False, with `bytes` as they were, when the write must fail (no section, names or a value
// that do not fit on one line, a file that would pass ProfileFileLimit).
bool EditProfileText(std::string& bytes, bool& exists, const TProfileWrite& write) {
  if (!write.Section) return false;
  std::optional<std::string> edited;
  if (write.Key && write.Value) {
    edited = IniSetValue(bytes, write.Section, write.Key, write.Value);
  } else {
    if (!exists) return true;  // nothing to remove
    edited = write.Key ? IniDeleteKey(bytes, write.Section, write.Key) : IniDeleteSection(bytes, write.Section);
  }
  if (!edited || edited->size() > ProfileFileLimit) return false;
  bytes = std::move(*edited);
  exists = true;
  return true;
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

std::optional<std::string> GetPrivateProfileValue(LPCSTR section, LPCSTR key, LPCSTR file) {
  std::string bytes;
  const auto value = FindValue(section, key, file, bytes);
  if (!value) return std::nullopt;
  return std::string(*value);
}

int ProfileReadError(LPCSTR file) {
  if (!file) return ENOENT;
  std::string bytes;
  int error = 0;
  ReadIniOnce(HostPath(file), bytes, error);
  return error;
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int deflt, LPCSTR file) {
  std::string bytes;
  const auto value = FindValue(section, key, file, bytes);
  if (!value || value->empty()) return static_cast<UINT>(deflt);
  return IniIntValue(*value);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  const TProfileWrite write{section, key, value};
  return WritePrivateProfileBatch({&write, 1}, file);
}

BOOL WritePrivateProfileBatch(std::span<const TProfileWrite> writes, LPCSTR file) {
  if (!file) return FALSE;
  if (writes.empty()) return TRUE;
  const std::string host = HostPath(file);
  std::string bytes;
  struct stat st;
  bool exists = stat(host.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || ReadIniFile(host, bytes) != 0)) return FALSE;
  if (!exists && errno != ENOENT) return FALSE;
  for (const TProfileWrite& write : writes)
    if (!EditProfileText(bytes, exists, write)) return FALSE;
  if (!exists) return TRUE;  // only removals, from no file: none is created for them
  Kept.Valid = false;  // a read after the write reads what was written
  return ReplaceFileContent(host, bytes) ? TRUE : FALSE;
}
