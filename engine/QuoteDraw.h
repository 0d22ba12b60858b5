// A draw that leaves records out: those that do not fit the MaxLines and MaxColumns limits,
// those whose text lacks a word of Match, and, for NoRepeat, the records drawn last from the
// same data (with the same words) while more than that many are left. A record fits, below,
// when it fits the limits and holds the words.
// The draw stays uniform over the records left:
//   - where the count of fitting records is known (no limits, or one kept in the cache for the
//     file and the limits), records are drawn over all of them and drawn again until one is
//     left, at most DrawTries times; rejection keeps the draw uniform over the records left,
//     and each try reads one record (from the file's index, or from the points its counting
//     scan noted);
//   - otherwise, and after the last try, one pass over every record decides, choosing among
//     the records left as it goes, and counts those that fit (kept for the next draw);
//   - when no record fits, the draw is over all records, as without limits.
// With words, rejection is tried only where it pays: when the records that fit are at least
// one in DrawTries.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/DataFiles.h"
#include "engine/LineList.h"
#include "engine/QuoteIndex.h"

// Quote data seen as records 0 to Records() - 1.
class TRecordSource {
public:
  virtual ~TRecordSource() = default;
  virtual std::int64_t Records() const = 0;
  // Reads record `record` into `lines`, which is empty; false when it could not be reached
  // (the data changed under the load).
  virtual bool Read(std::int64_t record, TLineAppender& lines, TLoadResult& result) = 0;
  // Reads every record in order, each into `lines` started afresh, and calls `each` after it.
  virtual void ForEach(TLineAppender& lines, const std::function<void(std::int64_t, TLoadResult)>& each) = 0;
};

// Whether a draw leaves any record out under the settings.
bool DrawLeavesRecordsOut();

constexpr int DrawTries = 100;

// What a draw chose.
struct TDrawOutcome {
  std::int64_t Record = 0;
  TLoadResult Result = TLoadResult::NoLines;
  bool Reached = false;       // the record could be read
  std::int64_t Fitting = -1;  // the records that fit; -1 without limits or words
  bool NoneFits = false;      // limits are set and no record fits them (some hold the words)
  bool NoneMatches = false;   // words are set and no record holds them
};

// Draws from `source` (at least one record) into `lines` with the draw seeded by `seed`; the
// data's stamp keys its history and its kept count, which is used and kept when `keepCount`
// (a source whose records are quick to reach one by one).
TDrawOutcome DrawLeavingOut(TRecordSource& source, const TFileStamp& stamp, bool keepCount, std::uint64_t seed,
                            TLineAppender& lines);
