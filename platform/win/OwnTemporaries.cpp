// Our own temporaries beside a replaced file: named, locked while in use, cleared when stale.
#include "win/OwnTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

namespace {

constexpr std::string_view Prefix = ".zub-";
constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t RandomLength = 6;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` in `dirFd` still is the file open as `fd`.
bool NameIsFile(int dirFd, const std::string& name, int fd) {
  struct stat byName, byFd;
  return fstatat(dirFd, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &byFd) == 0 &&
         SameFile(byName, byFd);
}

}  // namespace

bool IsOwnTemporaryName(const std::string& name) {
  if (name.size() != Prefix.size() + RandomLength || !name.starts_with(Prefix)) return false;
  for (std::size_t i = Prefix.size(); i < name.size(); ++i)
    if (Letters.find(name[i]) == std::string_view::npos) return false;
  return true;
}

std::string NewTemporaryName() {
  unsigned char bytes[RandomLength];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // No random source: the clock and the process id still make clashes rare, and every
      // caller retries on a name that is taken.
      const unsigned long seed = static_cast<unsigned long>(getpid()) * 2654435761ul ^
                                 static_cast<unsigned long>(time(nullptr));
      for (std::size_t i = got; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
      break;
    }
  }
  std::string name(Prefix);
  for (unsigned char b : bytes) name += Letters[b % Letters.size()];
  return name;
}

int CreateOwnTemporary(int dirFd, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = NewTemporaryName();
    const int fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Between its creation and the lock another run's clearing may have taken the name away;
    // then the file is no longer ours to rename, and a new one is made.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && NameIsFile(dirFd, name, fd)) return fd;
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
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsOwnTemporaryName(name)) continue;
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // A running save holds its temporary's lock until it has renamed or removed it.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        NameIsFile(dirFd, name, fd))
      unlinkat(dirFd, name.c_str(), 0);
    ::close(fd);
  }
  closedir(dir);
}
