// The records drawn last from each quote data, for NoRepeat: kept in $XDG_STATE_HOME/zub
// (else $HOME/.local/state/zub), one file per quote file or directory, named by its device
// and inode as the quote index is, and holding its stamp, so that a history of other data is
// never used. The history is a help, never a need: a missing, damaged or foreign history, or
// a directory that is not ours (TCacheDirectory: another owner, open to others, a symbolic
// link), means a plain draw, and a history that cannot be written is silently not kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/QuoteIndex.h"

// The directory histories live in: the one set for this process, else the environment's; ""
// for none.
std::string DrawHistoryDirectory();
// Sets the directory for this process (tests); "" turns histories off, null goes back to the
// environment's.
void SetDrawHistoryDirectory(const char* directory);

class TDrawHistory {
public:
  // The most records a history keeps, the most NoRepeat takes.
  static constexpr std::size_t MaxRecords = 1000;

  // The history of the data `stamp` describes, for the topic `topic` (the Match words' key; 0
  // without words: each topic has its own); empty when there is none that may be used.
  explicit TDrawHistory(const TFileStamp& stamp, std::uint64_t topic = 0);

  // Whether `record` is among the last `count` records drawn.
  bool Holds(std::int64_t record, std::size_t count) const;
  // The last `count` records drawn, in ascending order and without repeats.
  std::vector<std::int64_t> Last(std::size_t count) const;
  // Adds the record drawn now and replaces the history file whole (TCacheDirectory::
  // ReplaceOwnFile: a crash may lose this draw's entry, and nothing else).
  void Add(std::int64_t record);

private:
  TFileStamp Stamp;
  std::uint64_t Topic;
  std::vector<std::int64_t> Records;  // oldest first
};
