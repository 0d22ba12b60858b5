// How far the reads of one data file may go, so that no file can hold a load for good: the
// bytes up to its size when it was opened (and the read at that size, which finds the end),
// freely; past them (a file that grows as it is read, or one whose size says nothing, as the
// kernel's own files) only until a deadline. Every reader of the file shares it and notes in
// it the first read that failed.
#pragma once

#include <cstdint>
#include <limits>

struct TReadLimit {
  std::int64_t Size = std::numeric_limits<std::int64_t>::max();
  std::int64_t DeadlineNs = std::numeric_limits<std::int64_t>::max();  // on the monotonic clock
  int Error = 0;  // errno of the first failed read; ETIME: the file went on past the deadline

  // Whether a read at `offset` may be made; when not, Error says why.
  bool Allows(std::int64_t offset);
  // Notes a failed read's errno (the first one stays).
  void Fail(int error) {
    if (Error == 0) Error = error;
  }
};

// The monotonic clock, in nanoseconds.
std::int64_t MonotonicNs();
