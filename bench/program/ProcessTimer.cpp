// Runs one command many times and reports its whole-process wall time (median, mean, best)
// and its peak resident memory, as the program-level benchmark compares them side by side.
//   zub-process-timer RUNS DIR COMMAND [ARGS...]
// Each run starts in DIR with standard input and output on /dev/null.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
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
  long peakKiB = 0;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || chdir(dir) != 0) _exit(126);
      execvp(argv[3], argv + 3);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) return 2;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  std::sort(ms.begin(), ms.end());
  double mean = 0;
  for (double m : ms) mean += m;
  mean /= static_cast<double>(ms.size());
  std::printf("runs=%d median_ms=%.3f mean_ms=%.3f best_ms=%.3f peak_rss_kib=%ld failures=%d\n", runs,
              ms[ms.size() / 2], mean, ms.front(), peakKiB, failures);
  return failures ? 1 : 0;
}
