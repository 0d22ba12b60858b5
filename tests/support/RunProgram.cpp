// Runs a program in a child process and reads its two output streams without blocking on
// either (a poll loop), so a chatty child can never fill one pipe and stall.
#include "tests/support/RunProgram.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Takes over both descriptors and closes each at its end of stream. That end comes once no process
// holds the write side, so a grandchild that inherited it keeps this loop waiting after the
// program itself has exited.
void ReadAll(int outFd, int errFd, TRunResult& result) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&result.Out, &result.Err};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed write end may show up as POLLHUP without POLLIN; reading on it is what yields the
      // 0 that ends the stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the finished stream no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// The environment RunProgram describes.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8"};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  for (const char* keep : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  // An extra entry replaces one of the same name ("HOME=/tmp/x"); "NAME" alone removes it.
  for (const auto& extra : extraEnv) {
    const std::string name = extra.substr(0, extra.find('='));
    // Comparing up to and including the '=' keeps longer names apart: "LANG=de" drops
    // "LANG=C.UTF-8", while "LAN" drops nothing.
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (extra.find('=') != std::string::npos) env.push_back(extra);
  }
  return env;
}

// A program's argument and environment vectors for execve, over strings it keeps.
struct TExecVectors {
  std::vector<std::string> Env;
  // These point into Env and into the caller's strings, so both must stay unchanged until execve.
  std::vector<char*> Argv, Envp;
  TExecVectors(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
      : Env(ProgramEnvironment(extraEnv)) {
    Argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) Argv.push_back(const_cast<char*>(a.c_str()));
    Argv.push_back(nullptr);
    for (auto& e : Env) Envp.push_back(e.data());
    Envp.push_back(nullptr);
  }
};

}  // namespace

TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workDir, const std::vector<std::string>& extraEnv,
                      std::size_t addressSpace) {
  // Built before the fork, so the child has nothing left to allocate.
  TExecVectors exec(program, args, extraEnv);
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps the original pipe ends out of the program; the dup2 copies on 1 and 2 lack
  // the flag and stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    // The chdir precedes execve, so a relative program path is resolved against workDir.
    if (in < 0 || dup2(in, 0) < 0 || dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0 ||
        chdir(workDir.c_str()) != 0)
      _exit(126);
    if (addressSpace) {
      const rlimit limit{addressSpace, addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    execve(program.c_str(), exec.Argv.data(), exec.Envp.data());
    _exit(127);
  }
  // With its own write ends open, the parent would never see end of stream.
  close(outPipe[1]);
  close(errPipe[1]);
  TRunResult result;
  // Reading comes before waiting, since a child blocked on a full pipe would never exit.
  ReadAll(outPipe[0], errPipe[0], result);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by signal 9 gives 137, the same as a plain exit with 137.
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Returns without waiting: the caller has to reap the pid, which is -1 if the fork failed. A
// failed setup or execve shows only as exit status 126 or 127.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir) {
  TExecVectors exec(program, args, {});
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(workDir.c_str()) != 0)
      _exit(126);
    execve(program.c_str(), exec.Argv.data(), exec.Envp.data());
    _exit(127);
  }
  return pid;
}
