// Measures how long a GUI program takes from its start to the first paint of its window.
// The program is told a pipe through ZUB_FIRST_PAINT_FD and writes one byte there once its
// first paint has ended; the timer then ends it (SIGTERM) and starts the next run. The
// program's own output goes to /dev/null.
//   zub-first-paint RUNS DIR COMMAND [ARGS...]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS DIR COMMAND [ARGS...]\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const char* dir = argv[2];
  std::vector<double> ms;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    int fds[2];
    if (pipe(fds) != 0) return 2;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(dir) != 0)
        _exit(126);
      setenv("ZUB_FIRST_PAINT_FD", std::to_string(fds[1]).c_str(), 1);
      execvp(argv[3], argv + 3);
      _exit(127);
    }
    close(fds[1]);
    char byte = 0;
    ssize_t n;
    do n = read(fds[0], &byte, 1);
    while (n < 0 && errno == EINTR);
    auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n == 1)
      ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    else
      ++failures;  // the program ended without painting
  }
  if (ms.empty()) {
    std::printf("runs=%d failures=%d (no first paint reported)\n", runs, failures);
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  double mean = 0;
  for (double m : ms) mean += m;
  mean /= static_cast<double>(ms.size());
  std::printf("runs=%d median_ms=%.3f mean_ms=%.3f best_ms=%.3f failures=%d\n", runs, ms[ms.size() / 2], mean,
              ms.front(), failures);
  return failures ? 1 : 0;
}
