// A library a test preloads into the program to set its wall clock ahead: CLOCK_REALTIME reads
// ZUB_CLOCK_AHEAD_NS nanoseconds later than the real time, so that a quote file written just
// now is past the margin its times need before an index of it is trusted, and the test waits
// for nothing. The other clocks are left as they are.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int clock_gettime(clockid_t id, struct timespec* t) {
  using TClockGettime = int (*)(clockid_t, struct timespec*);
  static const auto real = reinterpret_cast<TClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  static const std::int64_t ahead = [] {
    const char* v = std::getenv("ZUB_CLOCK_AHEAD_NS");
    return v ? std::strtoll(v, nullptr, 10) : 0;
  }();
  const int result = real(id, t);
  if (result == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE)) {
    const std::int64_t ns = static_cast<std::int64_t>(t->tv_sec) * 1000000000 + t->tv_nsec + ahead;
    t->tv_sec = static_cast<time_t>(ns / 1000000000);
    t->tv_nsec = static_cast<long>(ns % 1000000000);
  }
  return result;
}
