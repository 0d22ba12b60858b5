// A library the fault-injection test preloads into the program: it counts the calls of one
// system function that touch files under one directory, and at the chosen one fails it (with
// EIO, or ENOSPC for the calls that add bytes) or kills the program there.
//   ZUB_FAULT_DIR     the directory whose files count (a canonical path)
//   ZUB_FAULT_CALL    the function: write, pwrite, fsync, renameat, ...
//   ZUB_FAULT_AT      which of its counted calls (1 for the first)
//   ZUB_FAULT_ACTION  "fail" (the default), "kill", "grow" (one byte is added to the file the
//                     call is about, by other hands, and the call goes on) or "save" (a second
//                     save runs right there, and the call goes on once that one waits for the
//                     file's lock or has ended)
//   ZUB_FAULT_REPORT  a file created when the fault is injected, so the test knows it was
//   ZUB_FAULT_SECOND_DIR     "save": the working directory the second "zub SILENT" runs in
//   ZUB_FAULT_SECOND_REPORT  "save": a file that gets the second's exit status when the first
//                            ends (it waits for the second)
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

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

// Straight to the system, past this shim's own functions (and their counts): also run while
// the program ends, when the shim's statics may be gone.
void WriteFile(const std::string& path, const std::string& bytes, int flags) {
  const long fd = syscall(SYS_openat, AT_FDCWD, path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
  if (fd < 0) return;
  syscall(SYS_write, fd, bytes.data(), bytes.size());
  syscall(SYS_close, fd);
}

// Another program adds a byte to the file.
void Grow(const std::string& path) { WriteFile(path, "x", O_APPEND); }

pid_t SecondSave = -1;

// Starts "zub SILENT" in ZUB_FAULT_SECOND_DIR with this shim but no fault of its own, and
// waits until it waits for the lock on `path` (its shim says so through a pipe) or has ended.
void RunSecondSave(const std::string& path) {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  int pipeFds[2];
  if (n <= 0 || pipe2(pipeFds, O_CLOEXEC) != 0) return;
  exe[n] = '\0';
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ZUB_FAULT_CALL=", 0) != 0 && entry.rfind("ZUB_FAULT_ACTION=", 0) != 0) env.push_back(entry);
  }
  env.push_back("ZUB_FAULT_LOCK_FD=" + std::to_string(pipeFds[1]));
  env.push_back("ZUB_FAULT_LOCK_PATH=" + path);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char silent[] = "SILENT";
  char* argv[] = {exe, silent, nullptr};
  const std::string dir = Env("ZUB_FAULT_SECOND_DIR");
  const pid_t pid = fork();
  if (pid == 0) {
    if (fcntl(pipeFds[1], F_SETFD, 0) != 0 || ::chdir(dir.c_str()) != 0) _exit(126);
    execve(exe, argv, envp.data());
    _exit(127);
  }
  ::close(pipeFds[1]);
  pollfd ready{pipeFds[0], POLLIN, 0};
  while (pid > 0 && ::poll(&ready, 1, 60000) < 0 && errno == EINTR) {
  }
  ::close(pipeFds[0]);
  SecondSave = pid;
}

// The first save, ending, waits for the second and reports its status.
__attribute__((destructor)) void ReportSecondSave() {
  if (SecondSave <= 0) return;
  int status = 0;
  while (waitpid(SecondSave, &status, 0) < 0 && errno == EINTR) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  WriteFile(Env("ZUB_FAULT_SECOND_REPORT"), std::to_string(code), O_CREAT | O_TRUNC);
}

// In a second save: says once, before it is taken, that the lock on the first save's file is
// asked for.
void SayLockAsked(int fd, int op) {
  static int sayFd = Env("ZUB_FAULT_LOCK_FD").empty() ? -1 : std::atoi(Env("ZUB_FAULT_LOCK_FD").c_str());
  if (sayFd < 0 || !(op & LOCK_EX) || PathOfFd(fd) != Env("ZUB_FAULT_LOCK_PATH")) return;
  syscall(SYS_write, sayFd, "l", 1);
  syscall(SYS_close, sayFd);
  sayFd = -1;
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
  const std::string action = Env("ZUB_FAULT_ACTION");
  if (action == "kill") raise(SIGKILL);
  if (action == "grow" || action == "save") {
    if (action == "grow") Grow(path);
    else RunSecondSave(path);
    return false;
  }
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
  SayLockAsked(fd, op);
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
