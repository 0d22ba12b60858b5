// Our own temporaries beside a replaced file: named, marked, locked while in use, cleared
// when stale and proven ours.
#include "win/OwnTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {

constexpr std::string_view Prefix = ".zub-tmp-";
constexpr std::string_view Hex = "0123456789abcdef";
constexpr std::size_t RandomDigits = 24;
constexpr std::size_t CheckDigits = 8;
constexpr const char* Mark = "user.zub.temporary";

// The check digits of a name's random part: a name typed or made by anything else matches
// them only by a chance of one in four thousand million.
std::string CheckOf(std::string_view random) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the digits and a word of our own
  for (char c : std::string_view("zub temporary")) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  for (char c : random) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  std::string check(CheckDigits, '0');
  for (std::size_t i = 0; i < CheckDigits; ++i) check[i] = Hex[(h >> (4 * i)) & 15];
  return check;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` in `dirFd` still is the file open as `fd`.
bool NameIsFile(int dirFd, const std::string& name, int fd) {
  struct stat byName, byFd;
  return fstatat(dirFd, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &byFd) == 0 &&
         SameFile(byName, byFd);
}

// True when the file carries our mark (the attribute, or the sticky bit that a named
// temporary is created with and keeps until the attribute is on), or lives on a file system
// that keeps no such marks.
bool CarriesMark(int fd, const struct stat& st) {
  char value[8];
  if (fgetxattr(fd, Mark, value, sizeof value) >= 0) return true;
  return errno == ENOTSUP || (st.st_mode & S_ISVTX);
}

void RandomBytes(unsigned char* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = getrandom(bytes + got, size - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // No random source: the clock and the process id still make clashes rare, and every
      // caller retries on a name that is taken.
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      std::uint64_t seed = static_cast<std::uint64_t>(getpid()) * 2654435761u ^
                           static_cast<std::uint64_t>(now.tv_sec) << 20 ^ static_cast<std::uint64_t>(now.tv_nsec);
      for (std::size_t i = got; i < size; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        bytes[i] = static_cast<unsigned char>(seed >> 56);
      }
      return;
    }
  }
}

}  // namespace

bool IsOwnTemporaryName(std::string_view name) {
  if (name.size() != Prefix.size() + RandomDigits + CheckDigits || !name.starts_with(Prefix)) return false;
  const std::string_view digits = name.substr(Prefix.size());
  if (digits.find_first_not_of(Hex) != std::string_view::npos) return false;
  return digits.substr(RandomDigits) == CheckOf(digits.substr(0, RandomDigits));
}

std::string NewTemporaryName() {
  unsigned char bytes[RandomDigits / 2];
  RandomBytes(bytes, sizeof bytes);
  std::string random;
  for (unsigned char b : bytes) {
    random += Hex[b >> 4];
    random += Hex[b & 15];
  }
  return std::string(Prefix) + random + CheckOf(random);
}

bool MarkOwnTemporary(int fd) { return fsetxattr(fd, Mark, "1", 1, 0) == 0; }

void UnmarkOwnTemporary(int fd) { (void)fremovexattr(fd, Mark); }

int CreateOwnTemporary(int dirFd, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = NewTemporaryName();
    // Created with the sticky bit (which means nothing on a file), so that it is marked from
    // its first moment: a run killed before the attribute is on leaves a file still known.
    const int fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_ISVTX | 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Between its creation and the lock another run's clearing may have taken it; then the
    // name is no longer this file, and a new one is made.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && NameIsFile(dirFd, name, fd)) {
      (void)MarkOwnTemporary(fd);
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

void ClearStaleTemporaries(int dirFd) {
  const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  const uid_t user = geteuid();
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsOwnTemporaryName(name)) continue;
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // A running save holds its temporary's lock until it has renamed or removed it.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user && CarriesMark(fd, st) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && NameIsFile(dirFd, name, fd))
      unlinkat(dirFd, name.c_str(), 0);
    ::close(fd);
  }
  closedir(dir);
}
