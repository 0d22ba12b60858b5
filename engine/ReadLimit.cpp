// The read limit's clock.
#include "engine/ReadLimit.h"

#include <cerrno>
#include <ctime>

std::int64_t MonotonicNs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool TReadLimit::Allows(std::int64_t offset) {
  if (offset <= Size || MonotonicNs() <= DeadlineNs) return true;  // at Size: the read that finds the end
  Fail(ETIME);
  return false;
}
