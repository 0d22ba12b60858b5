// The C run time's extras over the host's POSIX calls.
#include "win/RunTime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "win/HostPath.h"
#include "win/ReplaceFile.h"
#include "win/WritePlace.h"

int FileAccess(const char* path, int mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  const std::string host = HostPath(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return 0;
  if (mode & ACCESS_WRITE) {
    // Where a save would go: a link the rule for shared sticky directories refuses is a file
    // that cannot be written (EACCES), as the save itself finds.
    TWritePlace place;
    if (!ResolveWritePlace(host, place)) return -1;
    ::close(place.DirFd);
    if (IsReadOnlyFile(host)) {
      errno = EACCES;  // read-only as users see it, root included
      return -1;
    }
  }
  if ((mode & ACCESS_READ) && access(host.c_str(), R_OK) != 0) return -1;
  return 0;
}

int GetCurrentDrive() { return 3; }

int SetCurrentDrive(int drive) { return drive >= 1 && drive <= 26 ? 0 : -1; }

char* GetCurrentDir(char* buf, int size) {
  if (!buf || size <= 0) return nullptr;
  return getcwd(buf, static_cast<std::size_t>(size));
}

int ChangeDir(const char* path) {
  if (!path || !*path) return -1;
  // A directory name from GetCurrentDir is a host name already and may hold a backslash.
  return chdir(HostPath(path).c_str()) == 0 || chdir(path) == 0 ? 0 : -1;
}

int CreateFileReadWrite(const char* path) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  // Made where a save would write it, never through another user's link in a shared sticky
  // directory (which would make a file the link names).
  TWritePlace place;
  if (!ResolveWritePlace(HostPath(path), place)) return -1;
  const int fd = openat(place.DirFd, place.Name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  const int error = errno;
  ::close(place.DirFd);
  errno = error;
  return fd;
}

int CloseFile(int fd) { return fd >= 0 && ::close(fd) == 0 ? 0 : -1; }
