// Measures the main window's paints on a real display: the time from the program's start to
// the end of its first paint, then, for each of KEYS presses of Page Down sent with xdotool,
// the time the paints it caused took inside the program and the time from the key to their
// end. The program reports each paint's duration through ZUB_PAINT_FD.
//   zub-scroll-paint DIR KEYS COMMAND [ARGS...]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Reads one report line (microseconds) within `timeoutMs`; -1 when none came.
long ReadReport(int fd, int timeoutMs) {
  std::string line;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    char c;
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) return -1;
    if (c == '\n') return std::atol(line.c_str());
    line += c;
  }
}

std::string Run(const char* command) {
  std::string out;
  if (FILE* p = popen(command, "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

struct TStats {
  double Median = 0, Max = 0;
};

TStats Of(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DIR KEYS COMMAND [ARGS...]\n", argv[0]);
    return 2;
  }
  const char* dir = argv[1];
  const int keys = std::max(1, std::atoi(argv[2]));
  int fds[2];
  if (pipe(fds) != 0) return 2;
  const auto start = TClock::now();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(dir) != 0) _exit(126);
    setenv("ZUB_PAINT_FD", std::to_string(fds[1]).c_str(), 1);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  close(fds[1]);
  int status = 1;
  if (ReadReport(fds[0], 60000) < 0) {
    std::printf("no first paint reported\n");
  } else {
    const double firstPaint = Ms(TClock::now() - start);
    while (ReadReport(fds[0], 300) >= 0) {
    }
    const std::string wid =
        Run("xdotool search --sync --onlyvisible --name '^ZUB - Quillmate$' 2>/dev/null | head -n 1");
    Run(("xdotool windowfocus --sync " + wid + " 2>/dev/null").c_str());
    std::vector<double> inside, wall;
    int missed = 0;
    for (int i = 0; i < keys; ++i) {
      const auto sent = TClock::now();
      Run("xdotool key Next");
      long us = ReadReport(fds[0], 5000);
      if (us < 0) {
        ++missed;
        continue;
      }
      double total = static_cast<double>(us) / 1000.0;
      auto last = TClock::now();
      while ((us = ReadReport(fds[0], 100)) >= 0) {
        total += static_cast<double>(us) / 1000.0;
        last = TClock::now();
      }
      inside.push_back(total);
      wall.push_back(Ms(last - sent));
    }
    const TStats in = Of(inside), w = Of(wall);
    std::printf("first_paint_ms=%.1f pagedown_paint_median_ms=%.2f pagedown_paint_max_ms=%.2f "
                "pagedown_wall_median_ms=%.1f keys=%d missed=%d\n",
                firstPaint, in.Median, in.Max, w.Median, keys, missed);
    status = missed ? 1 : 0;
  }
  close(fds[0]);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return status;
}
