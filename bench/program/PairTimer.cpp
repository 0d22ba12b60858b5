// Runs two commands in turn, A B A B ..., as whole processes, and reports each pair's ratio
// A/B of processor time (user and system) and of wall time as the median with the smallest
// and largest, beside each command's median and its peak resident memory, and the median of
// the pairs' differences A - B. Taking the ratio pair by pair holds when the machine's speed
// drifts between them.
//   zub-pair-timer RUNS DIR [--prep-a SHELL] [--prep-b SHELL] -- A [ARGS...] -- B [ARGS...]
// Each run starts in DIR with standard input and output on /dev/null; a --prep command runs
// (through /bin/sh, in DIR, untimed) before each run of its command, the warm-up included.
// One warm-up run of each comes first and is not counted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TRun {
  double Cpu = 0, Wall = 0;  // ms
  long PeakKiB = 0;
  bool Failed = false;
};

TRun RunOnce(const char* dir, char** argv) {
  TRun r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    r.Failed = true;
    return r;
  }
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || chdir(dir) != 0) _exit(126);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) {
    r.Failed = true;
    return r;
  }
  r.Wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  r.Cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
  r.PeakKiB = usage.ru_maxrss;
  r.Failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return r;
}

void Prep(const char* dir, const char* shell) {
  if (!shell) return;
  const std::string line = std::string("cd '") + dir + "' && " + shell;
  if (std::system(line.c_str()) != 0) std::fprintf(stderr, "zub-pair-timer: the preparation failed: %s\n", shell);
}

struct TSpread {
  double Median = 0, Min = 0, Max = 0;
};
TSpread Of(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s RUNS DIR [--prep-a SHELL] [--prep-b SHELL] -- A [ARGS...] -- B [ARGS...]\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const char* dir = argv[2];
  const char* prepA = nullptr;
  const char* prepB = nullptr;
  int i = 3;
  for (; i + 1 < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
    if (std::strcmp(argv[i], "--prep-a") == 0) prepA = argv[i + 1];
    else if (std::strcmp(argv[i], "--prep-b") == 0) prepB = argv[i + 1];
    else return 2;
  }
  if (i >= argc || std::strcmp(argv[i], "--") != 0) return 2;
  std::vector<char*> a, b;
  std::vector<char*>* into = &a;
  for (++i; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0 && into == &a) {
      into = &b;
      continue;
    }
    into->push_back(argv[i]);
  }
  if (a.empty() || b.empty()) return 2;
  a.push_back(nullptr);
  b.push_back(nullptr);

  Prep(dir, prepA);
  RunOnce(dir, a.data());
  Prep(dir, prepB);
  RunOnce(dir, b.data());
  std::vector<double> aCpu, bCpu, aWall, bWall, cpuRatio, wallRatio, cpuDiff, wallDiff;
  long aPeak = 0, bPeak = 0;
  int failures = 0;
  for (int run = 0; run < runs; ++run) {
    Prep(dir, prepA);
    const TRun ra = RunOnce(dir, a.data());
    Prep(dir, prepB);
    const TRun rb = RunOnce(dir, b.data());
    failures += ra.Failed + rb.Failed;
    aCpu.push_back(ra.Cpu);
    bCpu.push_back(rb.Cpu);
    aWall.push_back(ra.Wall);
    bWall.push_back(rb.Wall);
    if (rb.Cpu > 0) cpuRatio.push_back(ra.Cpu / rb.Cpu);
    if (rb.Wall > 0) wallRatio.push_back(ra.Wall / rb.Wall);
    cpuDiff.push_back(ra.Cpu - rb.Cpu);
    wallDiff.push_back(ra.Wall - rb.Wall);
    aPeak = std::max(aPeak, ra.PeakKiB);
    bPeak = std::max(bPeak, rb.PeakKiB);
  }
  const TSpread cr = Of(cpuRatio), wr = Of(wallRatio), cd = Of(cpuDiff), wd = Of(wallDiff);
  std::printf("pairs=%d a_cpu_ms=%.2f b_cpu_ms=%.2f cpu_ratio=%.2f cpu_ratio_min=%.2f cpu_ratio_max=%.2f "
              "a_wall_ms=%.2f b_wall_ms=%.2f wall_ratio=%.2f wall_ratio_min=%.2f wall_ratio_max=%.2f "
              "cpu_diff_ms=%.3f cpu_diff_min=%.3f cpu_diff_max=%.3f wall_diff_ms=%.3f wall_diff_min=%.3f "
              "wall_diff_max=%.3f a_peak_kib=%ld b_peak_kib=%ld failures=%d\n",
              runs, Of(aCpu).Median, Of(bCpu).Median, cr.Median, cr.Min, cr.Max, Of(aWall).Median, Of(bWall).Median,
              wr.Median, wr.Min, wr.Max, cd.Median, cd.Min, cd.Max, wd.Median, wd.Min, wd.Max, aPeak, bPeak, failures);
  return 0;
}
