// Starting the desktop's opener on a directory: found on PATH by us, then run by a grandchild
// process that nobody waits for, so no zombie is left and our window never blocks.
#include "win/OpenFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
  const pid_t child = ::fork();
  if (child < 0) {
    why = std::string(opener) + ": " + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    if (::fork() != 0) ::_exit(0);  // the grandchild runs on, adopted by init
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::setsid();
    ::execve(argv[0], const_cast<char* const*>(argv), environ);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}
