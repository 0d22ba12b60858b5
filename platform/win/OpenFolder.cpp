// Starting the desktop's opener on a directory: found on PATH by us, then run by a watcher
// process that nobody waits for, so no zombie is left; the watcher reports the opener's exit
// status, which is waited for a short while only, so that a failure is said and our window
// never blocks for long.
#include "win/OpenFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The full path of `program` on PATH, "" when there is none that may be run.
std::string FindOnPath(const char* program) {
  if (std::strchr(program, '/')) return ::access(program, X_OK) == 0 ? program : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t begin = 0; begin <= dirs.size();) {
    std::size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(begin, end - begin);
    candidate = (candidate.empty() ? "." : candidate) + "/" + program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    begin = end + 1;
  }
  return "";
}

// The watcher: runs the opener in a process of its own, its input and output /dev/null, waits
// for it and writes its exit status, one byte, to the report pipe. An opener that runs the file
// manager itself and waits for it outlasts the parent's wait; the parent has stopped reading
// by then, and the watcher's write fails without a signal.
[[noreturn]] void WatchOpener(const char* const argv[], const int report[2]) {
  ::close(report[0]);
  ::setsid();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
  // Neither the watcher nor the opener holds our standard streams: whoever reads them (a
  // terminal's pipe, a test runner) is not kept waiting for a file manager.
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
  }
  const pid_t run = ::fork();
  if (run == 0) {
    ::execve(argv[0], const_cast<char* const*>(argv), environ);
    ::_exit(127);
  }
  int status = 0;
  unsigned char code = 126;
  if (run > 0) {
    while (::waitpid(run, &status, 0) < 0 && errno == EINTR) {
    }
    code = WIFEXITED(status) ? static_cast<unsigned char>(WEXITSTATUS(status))
                             : static_cast<unsigned char>(128 + WTERMSIG(status));
  }
  [[maybe_unused]] const ssize_t n = ::write(report[1], &code, 1);
  ::_exit(0);
}

// The opener's exit status as the watcher reports it, waited for until OpenerAnswerMs have
// passed: -1 when it is still running then (it opened a file manager and waits for it), or
// when the watcher could not say.
int OpenerExit(int fd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(OpenerAnswerMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return -1;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    unsigned char code = 0;
    const ssize_t n = ::read(fd, &code, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? code : -1;
  }
}

// What an opener's exit status says, by xdg-open's own list of them.
std::string ExitReason(int code) {
  const char* meaning = code == 1   ? "error in the command line"
                        : code == 2 ? "the directory was not found"
                        : code == 3 ? "no program to open a directory with was found"
                        : code == 4 ? "the action failed"
                        : code == 127 ? "it could not be run"
                        : code > 128 ? "ended by a signal"
                                     : "it failed";
  return "ended with status " + std::to_string(code) + " (" + meaning + ")";
}

}  // namespace

bool OpenFolder(const std::string& dir, std::string& why, const char* opener) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    why = dir + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = dir + ": " + std::strerror(ENOTDIR);
    return false;
  }
  // A name that begins with "-" would read as an option.
  const std::string target = dir[0] == '-' ? "./" + dir : dir;
  const std::string program = FindOnPath(opener);
  if (program.empty()) {
    why = std::string(opener) + ": not installed";
    return false;
  }
  // Everything the children need is made before the fork: after it only calls that are safe
  // in a child of a threaded program.
  const char* argv[] = {program.c_str(), target.c_str(), nullptr};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    why = std::string(opener) + ": " + std::strerror(errno);
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    why = std::string(opener) + ": " + std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    const pid_t watcher = ::fork();
    if (watcher != 0) ::_exit(watcher < 0 ? 1 : 0);  // the watcher runs on, adopted by init
    WatchOpener(argv, report);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ::close(report[0]);
    why = std::string(opener) + ": could not be started";
    return false;
  }
  const int code = OpenerExit(report[0]);
  ::close(report[0]);
  if (code <= 0) return true;
  why = std::string(opener) + ": " + ExitReason(code);
  return false;
}
