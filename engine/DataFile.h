// One data file opened for a load, and how long a load may read past the sizes of its files.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "engine/ReadLimit.h"
#include "engine/TextPieces.h"

// The deadline, on the monotonic clock, of a load begun now: reads past a file's size at its
// opening stop there (ReadLimit.h).
std::int64_t LoadDeadline();

// An open data file, closed when it goes out of scope; Fd is -1 when the file cannot be opened
// for reading or is no regular file (a directory, say), and Why then says which. It stays
// non-blocking, so that nothing waits: a named pipe without a writer is refused at once, and a
// read that would wait (the kernel's log, say) fails at once. Its readers (Reader, by a rule)
// share its read limit, which ends reads past its size at `deadlineNs` and notes a failed read.
struct TDataFile {
  int Fd = -1;
  struct stat St {};
  std::string Path;
  std::string Why;
  mutable TReadLimit Limit;
  TDataFile(const std::string& host, std::int64_t deadlineNs);
  TPieceReader Reader(TReadingRule rule = {}) const;
  ~TDataFile();
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;
};
