// The draw that leaves records out.
#include "engine/QuoteDraw.h"

#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "engine/DrawHistory.h"
#include "engine/QuoteFit.h"
#include "engine/SharedState.h"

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
        Records(source.Records()), Limits(FitLimitsSet()), Key(Limits ? FitKey() : 0) {
    if (NoRepeat > 0) History.emplace(stamp);
  }

  TDrawOutcome Run() {
    // The address alone wider than the limit leaves no record room: none fits.
    const bool roomForAny = !Limits || AddressFits();
    const std::optional<std::int64_t> fitting = !Limits     ? std::optional(Records)
                                                : !roomForAny ? std::optional<std::int64_t>(0)
                                                : KeepCount   ? KeptFitCount(Stamp, Key)
                                                              : std::nullopt;
    if (fitting && *fitting == 0) {
      NoneFit();  // as counted before: no pass again
    } else if (fitting) {
      Outcome.Fitting = Limits ? *fitting : -1;
      const TLeftOut out = LeftOut(*fitting);
      // Without limits every record fits: the records left are known without reading them.
      if (!ByRejection(out) && !Limits) {
        const std::vector<std::int64_t> held = Held(out);
        ReadChosen(NthNotHeld(Below(Records - static_cast<std::int64_t>(held.size())), held));
      }
    }
    if (!Outcome.Reached && !Outcome.NoneFits) ByOnePass();
    if (History && Outcome.Reached) History->Add(Outcome.Record);
    return Outcome;
  }

private:
  std::int64_t Below(std::int64_t n) { return static_cast<std::int64_t>(Generator() % static_cast<std::uint64_t>(n)); }

  // No record fits the limits: the draw is over all of them, as without limits.
  void NoneFit() {
    Outcome.Fitting = 0;
    Outcome.NoneFits = true;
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

  bool Fits(TLoadResult result) const { return !Limits || (result == TLoadResult::Loaded && QuoteFits(Lines.List())); }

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
    const TLeftOut all = LeftOut(std::numeric_limits<std::int64_t>::max());
    Source.ForEach(Lines, [&](std::int64_t record, TLoadResult result) {
      if (!Fits(result)) return;
      ++fitting;
      if (Below(fitting) == 0) anyFit = record;
      if (all.Holds(record)) return;
      ++left;
      if (Below(left) == 0) notHeld = record;
    });
    if (Limits && KeepCount) KeepFitCount(Stamp, Key, fitting);
    Outcome.Fitting = Limits ? fitting : -1;
    if (fitting == 0) {
      NoneFit();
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
  const std::uint64_t Key;
  std::optional<TDrawHistory> History;
  TDrawOutcome Outcome;
};

}  // namespace

bool DrawLeavesRecordsOut() { return FitLimitsSet() || NoRepeat > 0; }

TDrawOutcome DrawLeavingOut(TRecordSource& source, const TFileStamp& stamp, bool keepCount, std::uint64_t seed,
                            TLineAppender& lines) {
  return TDraw(source, stamp, keepCount, seed, lines).Run();
}
