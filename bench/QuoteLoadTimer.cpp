// Times loading one record of a large quote file against reading the file with cat, and
// probes the peak memory of a load:
//   zub-bench-quotes compare BIG SMALL [REPEAT]   the side-by-side table (cat and load taking
//                                                 turns)
//   zub-bench-quotes load FILE [REPEAT]           best time of loading the middle record
//   zub-bench-quotes rss FILE                     one middle-record load; prints its peak
//                                                 resident memory (ru_maxrss, KiB)
//   zub-bench-quotes indexed FILE CACHE [REPEAT]  best time of a draw with the quote index in
//                                                 CACHE (written by a first load), in ms
//   zub-bench-quotes fitting FILE CACHE LINES COLUMNS [REPEAT]
//                                                 the same for a draw of quotes that fit
//                                                 MaxLines=LINES and MaxColumns=COLUMNS (the
//                                                 count of those kept by a second load)
// Every other load scans: the quote index is off.
#include <fcntl.h>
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
  TTimes Load, Cat;
  std::int64_t Index = 0, Count = 0;
  std::size_t Lines = 0;
};

double TimeCat(const char* path);

// Loads the middle record `repeat` times; with `withCat`, the file is read through cat before
// each load, so that both are measured under the same conditions.
TLoad TimeMiddleLoad(const char* path, int repeat, bool withCat) {
  UseQuoteFile(path);
  TQuoteRecord window;
  LoadQuoteFile(window, 0);  // learns the count; also warms the cache
  FreeLineLists();
  const std::uint64_t seed = MiddleSeed(window.RecordCount);
  std::vector<double> loads, cats;
  TLoad load;
  for (int i = 0; i < std::max(repeat, 1); ++i) {
    if (withCat) cats.push_back(TimeCat(path));
    const auto start = TClock::now();
    LoadQuoteFile(window, seed);
    loads.push_back(Seconds(start));
    load.Lines = LineCount(QuoteLines);
    FreeLineLists();
  }
  load.Load = TTimes(loads);
  if (withCat) load.Cat = TTimes(cats);
  load.Index = window.RecordIndex;
  load.Count = window.RecordCount;
  return load;
}

// Runs a command with its output thrown away; returns its peak resident memory in KiB, or -1.
long RunChild(std::vector<std::string> args, double* seconds) {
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
  return usage.ru_maxrss;
}

// One run of `cat FILE > /dev/null`, in seconds; -1 when it fails.
double TimeCat(const char* path) {
  double s = 0;
  return RunChild({"cat", path}, &s) < 0 ? -1 : s;
}

long ProbeRss(const char* self, const char* path) {
  // The child prints its own figure: that of the load, not of the spawn.
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::string a0 = self, a1 = "rss", a2 = path;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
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

int Compare(const char* self, const char* big, const char* small, int repeat) {
  const TLoad load = TimeMiddleLoad(big, repeat, true);
  const double cat = load.Cat.Best;
  const long rssSmall = ProbeRss(self, small);
  const long rssBig = ProbeRss(self, big);
  std::printf("quote file                 %s (%.1f MB, %lld records)\n", big, FileSize(big) / 1e6,
              static_cast<long long>(load.Count));
  std::printf("cat FILE > /dev/null       %8.3f s   (best of %d; median %.3f s)\n", cat, repeat, load.Cat.Median);
  std::printf("load record %lld of %lld   %8.3f s   (best of %d; median %.3f s; %zu lines)\n",
              static_cast<long long>(load.Index + 1), static_cast<long long>(load.Count), load.Load.Best, repeat,
              load.Load.Median, load.Lines);
  std::printf("ratio load / cat           %8.2f      (target: at most 2.00; of the medians %.2f)\n",
              load.Load.Best / cat, load.Load.Median / load.Cat.Median);
  std::printf("peak memory, 10 KB file    %8ld KiB\n", rssSmall);
  std::printf("peak memory, big file      %8ld KiB   (%+ld KiB; target: under +1024)\n", rssBig,
              rssBig - rssSmall);
  const bool ok = cat > 0 && load.Load.Best <= 2 * cat && rssSmall > 0 && rssBig - rssSmall < 1024;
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
    const TLoad load = TimeMiddleLoad(argv[2], argc > 3 ? std::atoi(argv[3]) : 5, false);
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
  std::fprintf(stderr, "usage: %s compare BIG SMALL [REPEAT] | load FILE [REPEAT] | rss FILE | indexed FILE CACHE [REPEAT] | fitting FILE CACHE LINES COLUMNS [REPEAT]\n",
               argv[0]);
  return 2;
}
