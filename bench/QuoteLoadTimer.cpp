// Times loading one record of a large quote file against reading the file with cat, and
// probes the peak memory of a load:
//   zub-bench-quotes compare BIG SMALL [REPEAT]   the side-by-side table: cat, a load under
//                                                 Charset=auto and one under Charset=CP1252
//                                                 taking turns REPEAT times; the ratios are
//                                                 the medians of each turn's own; with the
//                                                 loads' processor time beside cat's and a
//                                                 load held to one processor (one slice)
//   zub-bench-quotes load FILE [REPEAT]           best time of loading the middle record
//   zub-bench-quotes rss FILE [CHARSET]           one middle-record load; prints its peak
//                                                 resident memory (ru_maxrss, KiB)
//   zub-bench-quotes indexed FILE CACHE [REPEAT]  best time of a draw with the quote index in
//                                                 CACHE (written by a first load), in ms
//   zub-bench-quotes fitting FILE CACHE LINES COLUMNS [REPEAT]
//                                                 the same for a draw of quotes that fit
//                                                 MaxLines=LINES and MaxColumns=COLUMNS (the
//                                                 count of those kept by a second load)
// Every other load scans: the quote index is off, so each load is a first scan.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/DataFiles.h"
#include "engine/LineList.h"
#include "engine/QuoteIndex.h"
#include "engine/SharedState.h"
#include "engine/SlicedScan.h"
#include "engine/TextCharset.h"
#include "settings/TextSettings.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point since) {
  return std::chrono::duration<double>(TClock::now() - since).count();
}

void UseQuoteFile(const char* path) { std::snprintf(DataPaths[QuotePath], DataPathSize, "%s", path); }

// The seed whose draw lands closest to the middle record among the first 100000 seeds.
std::uint64_t MiddleSeed(std::int64_t count) {
  std::uint64_t best = 0;
  std::int64_t bestDistance = count;
  for (std::uint64_t seed = 0; seed < 100000 && bestDistance > count / 1000; ++seed) {
    const std::int64_t d = std::abs(DrawRecordIndex(seed, count) - count / 2);
    if (d < bestDistance) bestDistance = d, best = seed;
  }
  return best;
}

struct TTimes {
  double Best = 0, Median = 0;
  explicit TTimes(std::vector<double> times = {0}) {
    std::sort(times.begin(), times.end());
    Best = times.front();
    Median = times[times.size() / 2];
  }
};

struct TLoad {
  TTimes Load;
  std::int64_t Index = 0, Count = 0;
  std::size_t Lines = 0;
};

double TimeCat(const char* path, double* cpu);

// Loads the middle record `repeat` times.
TLoad TimeMiddleLoad(const char* path, int repeat) {
  UseQuoteFile(path);
  TQuoteRecord window;
  LoadQuoteFile(window, 0);  // learns the count; also warms the cache
  FreeLineLists();
  const std::uint64_t seed = MiddleSeed(window.RecordCount);
  std::vector<double> loads;
  TLoad load;
  for (int i = 0; i < std::max(repeat, 1); ++i) {
    const auto start = TClock::now();
    LoadQuoteFile(window, seed);
    loads.push_back(Seconds(start));
    load.Lines = LineCount(QuoteLines);
    FreeLineLists();
  }
  load.Load = TTimes(loads);
  load.Index = window.RecordIndex;
  load.Count = window.RecordCount;
  return load;
}

// The processor time, user and system, that `usage` gives.
double UsageSeconds(const struct rusage& usage) {
  const auto seconds = [](const struct timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs a command with its output thrown away; returns its peak resident memory in KiB, or -1.
long RunChild(std::vector<std::string> args, double* seconds, double* cpu = nullptr) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = TClock::now();
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  if (seconds) *seconds = Seconds(start);
  if (cpu) *cpu = UsageSeconds(usage);
  return usage.ru_maxrss;
}

// One run of `cat FILE > /dev/null`, in seconds (and its processor time in `cpu`); -1 when it
// fails.
double TimeCat(const char* path, double* cpu) {
  double s = 0;
  return RunChild({"cat", path}, &s, cpu) < 0 ? -1 : s;
}

long ProbeRss(const char* self, const char* path, const char* charset) {
  // The child prints its own figure: that of the load, not of the spawn.
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::string a0 = self, a1 = "rss", a2 = path, a3 = charset;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid;
  const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  char buf[64] = {};
  const ssize_t n = rc == 0 ? read(pipefd[0], buf, sizeof buf - 1) : -1;
  close(pipefd[0]);
  int status = 0;
  if (rc == 0) waitpid(pid, &status, 0);
  return n > 0 ? std::atol(buf) : -1;
}

long long FileSize(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

double Median(std::vector<double> v) { return TTimes(std::move(v)).Median; }

// The processor time this process has used, all its threads, in seconds.
double ProcessorSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return UsageSeconds(usage);
}

// One load of the middle record under `charset`, in seconds; its processor time in `cpu`.
double TimeLoad(TCharset charset, std::uint64_t seed, TQuoteRecord& window, double* cpu = nullptr) {
  Charset = charset;
  const double cpu0 = ProcessorSeconds();
  const auto start = TClock::now();
  LoadQuoteFile(window, seed);
  const double s = Seconds(start);
  if (cpu) *cpu = ProcessorSeconds() - cpu0;
  FreeLineLists();
  Charset = TCharset::Auto;
  return s;
}

// The median of `repeat` loads under Charset=auto with this process held to one processor,
// the scan then being one slice; the processors it may use are given back after.
double TimeLoadOnOneProcessor(std::uint64_t seed, TQuoteRecord& window, int repeat) {
  cpu_set_t all, one;
  if (sched_getaffinity(0, sizeof all, &all) != 0) return -1;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  if (sched_setaffinity(0, sizeof one, &one) != 0) return -1;
  std::vector<double> loads;
  for (int i = 0; i < std::max(repeat, 1); ++i) loads.push_back(TimeLoad(TCharset::Auto, seed, window));
  sched_setaffinity(0, sizeof all, &all);
  return Median(loads);
}

constexpr double AutoTarget = 1.25, Cp1252Target = 1.10;
constexpr long RssTarget = 16 * 1024;  // KiB

int Compare(const char* self, const char* big, const char* small, int repeat) {
  UseQuoteFile(big);
  TQuoteRecord window;
  LoadQuoteFile(window, 0);  // learns the count; also warms the cache
  FreeLineLists();
  const std::uint64_t seed = MiddleSeed(window.RecordCount);
  std::vector<double> cats, autos, cp1252s, autoRatios, cp1252Ratios, catCpus, autoCpus;
  for (int i = 0; i < std::max(repeat, 1); ++i) {
    double catCpu = 0, autoCpu = 0;
    cats.push_back(TimeCat(big, &catCpu));
    catCpus.push_back(catCpu);
    autos.push_back(TimeLoad(TCharset::Auto, seed, window, &autoCpu));
    autoCpus.push_back(autoCpu);
    cp1252s.push_back(TimeLoad(TCharset::Cp1252, seed, window));
    autoRatios.push_back(autos.back() / cats.back());
    cp1252Ratios.push_back(cp1252s.back() / cats.back());
  }
  const double oneProcessor = TimeLoadOnOneProcessor(seed, window, repeat);
  const long rssSmall = ProbeRss(self, small, "auto");
  const long rssAuto = ProbeRss(self, big, "auto");
  const long rssCp1252 = ProbeRss(self, big, "CP1252");
  const double autoRatio = Median(autoRatios), cp1252Ratio = Median(cp1252Ratios);
  std::printf("quote file                 %s (%.1f MB, %lld records; record %lld drawn)\n", big, FileSize(big) / 1e6,
              static_cast<long long>(window.RecordCount), static_cast<long long>(window.RecordIndex + 1));
  std::printf("cat FILE > /dev/null       %8.3f s   (median of %d)\n", Median(cats), repeat);
  std::printf("load, Charset=auto         %8.3f s   ratio to cat %5.2f (target: at most %.2f)\n", Median(autos),
              autoRatio, AutoTarget);
  std::printf("load, Charset=CP1252       %8.3f s   ratio to cat %5.2f (target: at most %.2f)\n", Median(cp1252s),
              cp1252Ratio, Cp1252Target);
  std::printf("processor time, auto       %8.3f s   (cat: %.3f s; the scan takes up to %u slices side by side here)\n",
              Median(autoCpus), Median(catCpus), ScanSlicesFor(FileSize(big)));
  std::printf("load on one processor      %8.3f s   ratio to cat %5.2f (one slice; not a target)\n", oneProcessor,
              oneProcessor / Median(cats));
  std::printf("peak memory, auto/CP1252   %8ld / %ld KiB (target: at most %ld; a 10 KB file: %ld)\n", rssAuto,
              rssCp1252, RssTarget, rssSmall);
  const bool ok = autoRatio <= AutoTarget && cp1252Ratio <= Cp1252Target && rssAuto > 0 && rssAuto <= RssTarget &&
                  rssCp1252 > 0 && rssCp1252 <= RssTarget;
  std::printf("targets                    %s\n", ok ? "met" : "NOT MET");
  return 0;
}

// Prints the best and median ms of `repeat` draws from FILE with its index in CACHE, after
// two loads that write the index and keep what the draw keeps beside it.
int TimeIndexedDraws(const char* file, const char* cache, int repeat) {
  SetQuoteIndexDirectory(cache);
  UseQuoteFile(file);
  TQuoteRecord window;
  for (int warm = 0; warm < 2; ++warm) {
    LoadQuoteFile(window, 0);
    FreeLineLists();
  }
  std::vector<double> times;
  for (int i = 0; i < std::max(repeat, 1); ++i) {
    const auto start = TClock::now();
    LoadQuoteFile(window, static_cast<std::uint64_t>(i));
    times.push_back(Seconds(start));
    FreeLineLists();
  }
  const TTimes t(times);
  std::printf("%.3f %.3f\n", t.Best * 1e3, t.Median * 1e3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The scan itself is measured here: no quote index (15-collections.sh times draws with one).
  SetQuoteIndexDirectory("");
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "compare" && argc >= 4)
    return Compare(argv[0], argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 5);
  if (mode == "load" && argc >= 3) {
    const TLoad load = TimeMiddleLoad(argv[2], argc > 3 ? std::atoi(argv[3]) : 5);
    std::printf("record %lld of %lld: best %.4f s, median %.4f s\n", static_cast<long long>(load.Index + 1),
                static_cast<long long>(load.Count), load.Load.Best, load.Load.Median);
    return 0;
  }
  if (mode == "indexed" && argc >= 4) return TimeIndexedDraws(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 20);
  if (mode == "fitting" && argc >= 6) {
    MaxLines = std::atoi(argv[4]);
    MaxColumns = std::atoi(argv[5]);
    BoxType = 101;
    return TimeIndexedDraws(argv[2], argv[3], argc > 6 ? std::atoi(argv[6]) : 20);
  }
  if (mode == "rss" && argc >= 3) {
    if (argc > 3) FindTextSetting("Charset")->Set(TextSettingValue(*FindTextSetting("Charset"), argv[3]));
    // The load runs in a child forked from this freshly started process, and the figure is the
    // child's own peak: a process keeps the peak of whatever it was before it started this
    // program, so reading our own would show the spawning process's memory.
    const pid_t pid = fork();
    if (pid == 0) {
      UseQuoteFile(argv[2]);
      TQuoteRecord window;
      LoadQuoteFile(window, 0);
      FreeLineLists();
      LoadQuoteFile(window, MiddleSeed(window.RecordCount));
      FreeLineLists();
      _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return 1;
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
  }
  std::fprintf(stderr, "usage: %s compare BIG SMALL [REPEAT] | load FILE [REPEAT] | rss FILE [CHARSET] | indexed FILE CACHE [REPEAT] | fitting FILE CACHE LINES COLUMNS [REPEAT]\n",
               argv[0]);
  return 2;
}
