// A library the fault-injection test preloads into the program: it counts the calls of one
// system function that touch files under one directory, and at the chosen one fails it (with
// EIO, or ENOSPC for the calls that add bytes) or kills the program there.
//   ZUB_FAULT_DIR     the directory whose files count (a canonical path)
//   ZUB_FAULT_CALL    the function: write, pwrite, fsync, renameat, ...
//   ZUB_FAULT_AT      which of its counted calls (1 for the first)
//   ZUB_FAULT_ACTION  "fail" (the default) or "kill"
//   ZUB_FAULT_REPORT  a file created when the fault is injected, so the test knows it was
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string PathOfFd(int fd) {
  char buf[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

std::string PathAt(int dirFd, const char* name) {
  if (!name) return "";
  if (name[0] == '/') return name;
  std::string base;
  if (dirFd == AT_FDCWD) {
    char cwd[PATH_MAX];
    base = getcwd(cwd, sizeof cwd) ? cwd : "";
  } else {
    base = PathOfFd(dirFd);
  }
  return name[0] ? base + "/" + name : base;
}

bool Watched(const std::string& path) {
  static const std::string dir = Env("ZUB_FAULT_DIR");
  return !dir.empty() && (path == dir || path.compare(0, dir.size() + 1, dir + "/") == 0);
}

// True when this call is the one to fail; kills the program instead when asked to.
bool Strike(const char* call, const std::string& path, int failErrno = EIO) {
  static const std::string wanted = Env("ZUB_FAULT_CALL");
  static const long at = std::atol(Env("ZUB_FAULT_AT").c_str());
  static long seen = 0;
  if (wanted != call || !Watched(path) || ++seen != at) return false;
  const std::string report = Env("ZUB_FAULT_REPORT");
  if (!report.empty()) {
    const int fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);  // not watched
    if (fd >= 0) ::close(fd);
  }
  if (Env("ZUB_FAULT_ACTION") == "kill") raise(SIGKILL);
  errno = failErrno;
  return true;
}

bool TakesMode(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

#define REAL(name) static const auto real = Real<decltype(&name)>(#name)

extern "C" {

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = TakesMode(flags) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  using TOpen = int (*)(const char*, int, ...);
  static const auto real = Real<TOpen>("open");
  if (Strike("open", PathAt(AT_FDCWD, path))) return -1;
  return real(path, flags, mode);
}

int openat(int dirFd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = TakesMode(flags) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  using TOpenAt = int (*)(int, const char*, int, ...);
  static const auto real = Real<TOpenAt>("openat");
  if (Strike("openat", PathAt(dirFd, path))) return -1;
  return real(dirFd, path, flags, mode);
}

ssize_t read(int fd, void* buf, size_t n) {
  REAL(read);
  return Strike("read", PathOfFd(fd)) ? -1 : real(fd, buf, n);
}
ssize_t write(int fd, const void* buf, size_t n) {
  REAL(write);
  return Strike("write", PathOfFd(fd), ENOSPC) ? -1 : real(fd, buf, n);
}
ssize_t pread(int fd, void* buf, size_t n, off_t at) {
  REAL(pread);
  return Strike("pread", PathOfFd(fd)) ? -1 : real(fd, buf, n, at);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  REAL(pwrite);
  return Strike("pwrite", PathOfFd(fd), ENOSPC) ? -1 : real(fd, buf, n, at);
}
int fsync(int fd) {
  REAL(fsync);
  return Strike("fsync", PathOfFd(fd)) ? -1 : real(fd);
}
int ftruncate(int fd, off_t size) {
  REAL(ftruncate);
  return Strike("ftruncate", PathOfFd(fd)) ? -1 : real(fd, size);
}
int fallocate(int fd, int mode, off_t at, off_t size) {
  REAL(fallocate);
  return Strike("fallocate", PathOfFd(fd), ENOSPC) ? -1 : real(fd, mode, at, size);
}
int fchmod(int fd, mode_t mode) {
  REAL(fchmod);
  return Strike("fchmod", PathOfFd(fd)) ? -1 : real(fd, mode);
}
int fchown(int fd, uid_t uid, gid_t gid) {
  REAL(fchown);
  return Strike("fchown", PathOfFd(fd)) ? -1 : real(fd, uid, gid);
}
int flock(int fd, int op) {
  REAL(flock);
  return Strike("flock", PathOfFd(fd)) ? -1 : real(fd, op);
}
int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  REAL(fsetxattr);
  return Strike("fsetxattr", PathOfFd(fd)) ? -1 : real(fd, name, value, size, flags);
}
int fremovexattr(int fd, const char* name) {
  REAL(fremovexattr);
  return Strike("fremovexattr", PathOfFd(fd)) ? -1 : real(fd, name);
}
int fstat(int fd, struct stat* st) {
  REAL(fstat);
  return Strike("fstat", PathOfFd(fd)) ? -1 : real(fd, st);
}
int fstatat(int dirFd, const char* path, struct stat* st, int flags) {
  REAL(fstatat);
  return Strike("fstatat", PathAt(dirFd, path)) ? -1 : real(dirFd, path, st, flags);
}
int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) {
  REAL(linkat);
  return Strike("linkat", PathAt(toFd, to)) ? -1 : real(fromFd, from, toFd, to, flags);
}
int renameat(int fromFd, const char* from, int toFd, const char* to) {
  REAL(renameat);
  return Strike("renameat", PathAt(toFd, to)) ? -1 : real(fromFd, from, toFd, to);
}
int unlinkat(int dirFd, const char* path, int flags) {
  REAL(unlinkat);
  return Strike("unlinkat", PathAt(dirFd, path)) ? -1 : real(dirFd, path, flags);
}
ssize_t copy_file_range(int in, off64_t* inAt, int out, off64_t* outAt, size_t n, unsigned flags) {
  REAL(copy_file_range);
  return Strike("copy_file_range", PathOfFd(out), ENOSPC) ? -1 : real(in, inAt, out, outAt, n, flags);
}
int close(int fd) {
  REAL(close);
  if (Strike("close", PathOfFd(fd))) {
    real(fd);  // a failed close still frees the descriptor
    return -1;
  }
  return real(fd);
}

}  // extern "C"
