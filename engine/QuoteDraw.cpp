// The draw that leaves records out.
#include "engine/QuoteDraw.h"

#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "engine/DrawHistory.h"
#include "engine/QuoteFit.h"
#include "engine/QuoteMatch.h"
#include "engine/SharedState.h"
#include "engine/WordChecksum.h"

namespace {

// The records left out for NoRepeat, when more than NoRepeat records are drawn from.
struct TLeftOut {
  const TDrawHistory* History = nullptr;
  std::size_t Count = 0;
  bool Holds(std::int64_t record) const { return History && History->Holds(record, Count); }
};

// Record `r` of those not in `held` (ascending, below `records`): the r-th that is not.
std::int64_t NthNotHeld(std::int64_t r, const std::vector<std::int64_t>& held) {
  for (const std::int64_t h : held)
    if (h <= r) ++r;
  return r;
}

class TDraw {
public:
  TDraw(TRecordSource& source, const TFileStamp& stamp, bool keepCount, std::uint64_t seed, TLineAppender& lines)
      : Source(source), Stamp(stamp), KeepCount(keepCount), Seed(seed), Generator(seed), Lines(lines),
        Records(source.Records()), Limits(FitLimitsSet()), Filtered(Limits || !Words.Empty()), Key(DrawKey()) {
    if (NoRepeat > 0) History.emplace(stamp, Words.Key());
  }

  TDrawOutcome Run() {
    // The address alone wider than the limit leaves no record room: none fits.
    const bool roomForAny = !Limits || AddressFits();
    const std::optional<std::int64_t> fitting = !Filtered   ? std::optional(Records)
                                                : !roomForAny ? std::optional<std::int64_t>(0)
                                                : KeepCount   ? KeptFitCount(Stamp, Key, Words.Key())
                                                              : std::nullopt;
    if (fitting && *fitting <= 0) {
      NoneFit(*fitting < 0);  // as counted before: no pass again
    } else if (fitting) {
      Outcome.Fitting = Filtered ? *fitting : -1;
      const TLeftOut out = LeftOut(*fitting);
      const bool pays = Words.Empty() || Records / *fitting <= DrawTries;
      // Without limits every record fits: the records left are known without reading them.
      if (!(pays && ByRejection(out)) && !Filtered) {
        const std::vector<std::int64_t> held = Held(out);
        ReadChosen(NthNotHeld(Below(Records - static_cast<std::int64_t>(held.size())), held));
      }
    }
    if (!Outcome.Reached && !Outcome.NoneFits && !Outcome.NoneMatches) ByOnePass();
    if (History && Outcome.Reached) History->Add(Outcome.Record);
    return Outcome;
  }

private:
  std::int64_t Below(std::int64_t n) { return static_cast<std::int64_t>(Generator() % static_cast<std::uint64_t>(n)); }

  // The kept count's key: the limits' and the words'; the limits' alone without words.
  std::uint64_t DrawKey() const {
    std::uint64_t key = Limits ? FitKey() : 0;
    if (Words.Empty()) return key;
    TWordChecksum h(key);
    h.Add(Words.Key());
    return h.H;
  }

  // No record fits (`noneMatches`: none holds the words): the draw is over all of them, as
  // without limits or words.
  void NoneFit(bool noneMatches) {
    Outcome.Fitting = 0;
    Outcome.NoneMatches = noneMatches;
    Outcome.NoneFits = !noneMatches;
    ReadChosen(DrawRecordIndex(Seed, Records));
  }

  TLeftOut LeftOut(std::int64_t fitting) {
    TLeftOut out;
    if (History && fitting > NoRepeat) out.History = &*History, out.Count = static_cast<std::size_t>(NoRepeat);
    return out;
  }
  std::vector<std::int64_t> Held(const TLeftOut& out) const {
    std::vector<std::int64_t> held;
    if (out.History)
      for (const std::int64_t h : out.History->Last(out.Count))
        if (h >= 0 && h < Records) held.push_back(h);
    return held;
  }

  // Whether the record just read holds the words (without words, any record does).
  bool Matches(TLoadResult result) const {
    return Words.Empty() || (result == TLoadResult::Loaded && Words.Matches(Lines.List(), QuoteText));
  }
  bool Fits(TLoadResult result) const {
    if (!Filtered) return true;
    return result == TLoadResult::Loaded && (!Limits || QuoteFits(Lines.List())) && Matches(result);
  }

  bool ReadChosen(std::int64_t record) {
    Lines.Clear();
    Outcome.Record = record;
    Outcome.Reached = Source.Read(record, Lines, Outcome.Result);
    return Outcome.Reached;
  }

  // Draws over all records until one is left, at most DrawTries times.
  bool ByRejection(const TLeftOut& out) {
    for (int t = 0; t < DrawTries; ++t) {
      const std::int64_t record = Below(Records);
      if (out.Holds(record)) continue;
      if (!ReadChosen(record)) return false;  // the data changed: one pass decides
      if (Fits(Outcome.Result)) return true;
    }
    Outcome.Reached = false;
    return false;
  }

  // Reads every record, choosing among those left as it goes (each the chosen one with the
  // chance 1 / the records left so far), and counts those that fit.
  void ByOnePass() {
    std::int64_t fitting = 0, left = 0, anyFit = 0, notHeld = 0;
    bool anyMatches = Words.Empty();
    const TLeftOut all = LeftOut(std::numeric_limits<std::int64_t>::max());
    Source.ForEach(Lines, [&](std::int64_t record, TLoadResult result) {
      if (!Words.Empty()) {
        if (!Matches(result)) return;
        anyMatches = true;
      }
      if (Limits && !(result == TLoadResult::Loaded && QuoteFits(Lines.List()))) return;
      ++fitting;
      if (Below(fitting) == 0) anyFit = record;
      if (all.Holds(record)) return;
      ++left;
      if (Below(left) == 0) notHeld = record;
    });
    // A count below 0 keeps that no record holds the words.
    if (Filtered && KeepCount) KeepFitCount(Stamp, Key, fitting == 0 && !anyMatches ? -1 : fitting, Words.Key());
    Outcome.Fitting = Filtered ? fitting : -1;
    if (fitting == 0) {
      NoneFit(!anyMatches);
      return;
    }
    ReadChosen(History && fitting > NoRepeat && left > 0 ? notHeld : anyFit);
  }

  TRecordSource& Source;
  const TFileStamp Stamp;
  const bool KeepCount;
  const std::uint64_t Seed;
  std::mt19937_64 Generator;
  TLineAppender& Lines;
  const std::int64_t Records;
  const bool Limits;
  const TMatchWords Words;
  const bool Filtered;  // limits or words leave records out
  const std::uint64_t Key;
  std::optional<TDrawHistory> History;
  TDrawOutcome Outcome;
};

}  // namespace

bool DrawLeavesRecordsOut() { return FitLimitsSet() || NoRepeat > 0 || MatchSet(); }

TDrawOutcome DrawLeavingOut(TRecordSource& source, const TFileStamp& stamp, bool keepCount, std::uint64_t seed,
                            TLineAppender& lines) {
  return TDraw(source, stamp, keepCount, seed, lines).Run();
}
