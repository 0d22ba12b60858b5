// Opening, trusting and trimming the quote index cache.
#include "engine/CacheDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "win/FileIo.h"

namespace {

// Makes the missing parents of `dir`, private to the user as the base directory rules ask of
// a cache; parents that exist are taken as they are, links and all (the user's own layout).
bool MakeParents(const std::string& dir) {
  const std::size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  const std::string parent = dir.substr(0, slash);
  struct stat st;
  if (::stat(parent.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!MakeParents(parent)) return false;
  return ::mkdir(parent.c_str(), 0700) == 0 || errno == EEXIST;
}

int OpenDirectory(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsIndexName(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".idx") == 0;
}

// Whether a directory of this mode and owner is the running user's alone.
bool IsPrivateDirectory(mode_t mode, uid_t owner) {
  return S_ISDIR(mode) && owner == ::geteuid() && (mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string UserDirectory(const char* variable, const char* fallback) {
  if (const char* base = std::getenv(variable); base && base[0] == '/') return std::string(base) + "/zub";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/" + fallback + "/zub";
  return "";
}

TCacheDirectory::TCacheDirectory(const std::string& path, bool make) {
  if (path.empty()) return;
  int fd = OpenDirectory(path);
  if (fd < 0 && errno == ENOENT && make && MakeParents(path) && (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST))
    fd = OpenDirectory(path);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !IsPrivateDirectory(st.st_mode, st.st_uid)) {
    ::close(fd);
    return;
  }
  Fd_ = fd;
}

TCacheDirectory::~TCacheDirectory() {
  if (Fd_ >= 0) ::close(Fd_);
}

int TCacheDirectory::OpenOwnFile(const std::string& name) const {
  if (Fd_ < 0) return -1;
  const int fd = ::openat(Fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) return fd;
  ::close(fd);
  return -1;
}

bool TCacheDirectory::ReplaceOwnFile(const std::string& name, std::string_view bytes) const {
  if (Fd_ < 0) return false;
  // One temporary per process: a run killed before its rename leaves one, which the same
  // process number takes over later.
  const std::string temporary = "." + name + "." + std::to_string(::getpid());
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(Fd_, temporary.c_str(), flags, 0600);
  if (fd < 0 && errno == EEXIST && ::unlinkat(Fd_, temporary.c_str(), 0) == 0)
    fd = ::openat(Fd_, temporary.c_str(), flags, 0600);
  if (fd < 0) return false;
  const bool written = WriteFull(fd, bytes);
  const bool closed = ::close(fd) == 0 || errno == EINTR;
  if (written && closed && ::renameat(Fd_, temporary.c_str(), Fd_, name.c_str()) == 0) return true;
  ::unlinkat(Fd_, temporary.c_str(), 0);
  return false;
}

// Indexes are named by a device and an inode, not by a path, so those of files long gone would
// pile up; the ones read or written last are those of the files in use (a reader marks an
// index it used by its modification time).
void TCacheDirectory::Trim(std::int64_t bytes, const std::string& keep) const {
  if (Fd_ < 0) return;
  const int listFd = ::openat(Fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!d) {
    if (listFd >= 0) ::close(listFd);
    return;
  }
  std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> indexes;  // (used, size, name)
  std::int64_t total = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    struct stat st;
    if (!IsIndexName(name) || ::fstatat(Fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    total += st.st_size;
    if (name != keep)
      indexes.emplace_back(std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec, st.st_size, name);
  }
  ::closedir(d);
  std::sort(indexes.begin(), indexes.end());
  for (const auto& [used, size, name] : indexes) {
    if (total <= bytes) break;
    if (::unlinkat(Fd_, name.c_str(), 0) != 0) continue;
    total -= size;
    // The count of fitting records kept beside the index (QuoteFit.h) goes with it.
    const std::string fit = name.substr(0, name.size() - 4) + ".fit";
    struct stat st;
    if (::fstatat(Fd_, fit.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlinkat(Fd_, fit.c_str(), 0);
  }
}
