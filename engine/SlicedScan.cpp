// A counting scan in slices side by side, put together exactly.
#include "engine/SlicedScan.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

#include "engine/ScanPointCheck.h"
#include "engine/TextCharset.h"
#include "win/FileIo.h"

namespace {

// How far back a slice's start looks for the line it stands in; a slice inside a longer line
// waits for the slice before and is scanned from where that one ends.
constexpr std::int64_t LookBackBytes = std::int64_t{64} << 10;

// One slice: its bytes, the state its scan began in (the tally's counts at 0, so that its
// counts are its own), and what the scan found.
struct TSlice {
  std::int64_t Begin = 0, End = 0;
  bool Known = false;  // the state it begins in is known (derived, or the true one)
  TScanPoint Entry;
  TTextState EntryText;
  bool Done = false;  // scanned to its end
  TScanPoint Exit;
  TTextState Text;
  std::vector<TScanPoint> Points;
};

// The state at the slice's start, from the bytes before it.
bool DeriveEntry(int fd, TSlice& slice, bool text) {
  std::int64_t chars = 0;
  if (!ScanStateAt(fd, slice.Begin, slice.Entry, &chars, LookBackBytes)) return false;
  if (!text) return true;
  const std::int64_t n = std::min<std::int64_t>(slice.Begin, 3);
  if (ReadFullAt(fd, slice.EntryText.Last + 3 - n, static_cast<std::size_t>(n), slice.Begin - n) != n) return false;
  slice.EntryText.StartLength = 3;  // the file's first bytes are the first slice's to see
  slice.EntryText.Line = static_cast<std::size_t>(chars);
  slice.EntryText.Long = chars > static_cast<std::int64_t>(PieceMax);
  return true;
}

void ScanSlice(int fd, TReadingRule rule, TSlice& slice, bool text, std::size_t blockSize) {
  TPieceReader reader(fd, rule, blockSize);
  reader.StopAt(slice.End);
  slice.Done = false;
  if (!reader.SeekTo(slice.Entry)) return;  // the line the state was derived from shows no such piece
  TTextCheck check(slice.EntryText);
  if (text) reader.Watch(&check);
  TScanPointList points;
  slice.Done = reader.CountToStop(&points, slice.Exit);
  slice.Text = *check.Watching();
  slice.Points = std::move(points.Points);
}

// One slice's scan on a thread of its own, which needs little stack: a small one lets a process
// held to a small address space start its threads all the same.
constexpr std::size_t SliceStackBytes = std::size_t{1} << 20;
struct TSliceJob {
  int Fd;
  TReadingRule Rule;
  bool Text;
  std::size_t BlockSize;
  TSlice* Slice;
};

void RunSliceJob(const TSliceJob& job) noexcept {
  TSlice& slice = *job.Slice;
  try {
    if (slice.Begin > 0) slice.Known = DeriveEntry(job.Fd, slice, job.Text);
    if (slice.Known) ScanSlice(job.Fd, job.Rule, slice, job.Text, job.BlockSize);
  } catch (...) {  // out of memory: the slice is scanned again on the calling thread, which says so
    slice.Known = slice.Done = false;
  }
}

void* SliceThread(void* job) {
  RunSliceJob(*static_cast<const TSliceJob*>(job));
  return nullptr;
}

// Whether the slice began in the state the scan before it ended in (`at`, `textAt`).
bool BeganRight(const TSlice& slice, const TScanPoint& at, const TTextState& textAt, bool text) {
  const TScanPoint& e = slice.Entry;
  if (!slice.Known || e.Carry != at.Carry || (e.Carry > 0 && e.First != at.First) ||
      e.Tally.AnyPiece != at.Tally.AnyPiece || e.Tally.LastIsTilde != at.Tally.LastIsTilde ||
      e.Tally.AfterPercent != at.Tally.AfterPercent)
    return false;
  if (!text) return true;
  const TTextState& t = slice.EntryText;
  // Once a line was long, the check no longer follows lines.
  return std::memcmp(t.Last, textAt.Last, 3) == 0 && (textAt.Long || (!t.Long && t.Line == textAt.Line));
}

// The counts of `from` added to those of `tally`.
void AddCounts(TRecordTally& tally, const TRecordTally& from) {
  tally.Tildes += from.Tildes;
  tally.Percents += from.Percents;
  tally.Closings += from.Closings;
}

// The text check's state after the slice, from its state before (but for the file's first
// bytes, put in place at the end).
TTextState TextAfter(const TTextState& before, const TTextState& slice) {
  TTextState after = slice;
  after.Invalid = before.Invalid || slice.Invalid;
  after.High = before.High || slice.High;
  after.Long = before.Long || slice.Long;
  return after;
}

unsigned ProcessorsToRunOn() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace

unsigned ScanSlicesFor(std::int64_t size) {
  const std::int64_t bySize = size / MinSliceBytes;
  return static_cast<unsigned>(std::clamp<std::int64_t>(std::min<std::int64_t>(bySize, ProcessorsToRunOn()), 1,
                                                        MaxScanSlices));
}

std::optional<TSlicedScan> ScanInSlices(int fd, TReadingRule rule, std::int64_t end, unsigned slices, bool text,
                                        std::size_t blockSize) {
  const std::int64_t block = static_cast<std::int64_t>(blockSize);
  const std::int64_t blocks = end / block;
  const std::size_t count = static_cast<std::size_t>(std::clamp<std::int64_t>(slices, 1, std::max<std::int64_t>(blocks, 1)));
  std::vector<TSlice> parts(count);
  for (std::size_t j = 0; j < count; ++j) {
    parts[j].Begin = blocks * static_cast<std::int64_t>(j) / static_cast<std::int64_t>(count) * block;
    parts[j].End = j + 1 == count ? end : blocks * static_cast<std::int64_t>(j + 1) / static_cast<std::int64_t>(count) * block;
  }
  parts[0].Known = true;
  std::vector<TSliceJob> jobs;
  for (TSlice& slice : parts) jobs.push_back({fd, rule, text, blockSize, &slice});
  {
    std::vector<pthread_t> threads;
    pthread_attr_t attr;
    const bool small = pthread_attr_init(&attr) == 0;
    if (small) pthread_attr_setstacksize(&attr, SliceStackBytes);
    for (std::size_t j = 1; j < count; ++j) {
      pthread_t thread;
      if (pthread_create(&thread, small ? &attr : nullptr, SliceThread, &jobs[j]) != 0)
        break;  // the slices without a thread are scanned below, in order
      threads.push_back(thread);
    }
    if (small) pthread_attr_destroy(&attr);
    RunSliceJob(jobs[0]);
    for (const pthread_t thread : threads) pthread_join(thread, nullptr);
  }

  TSlicedScan out;
  TScanPoint at;  // the true state at the start of the slice being put in place
  TTextState textAt;
  for (TSlice& slice : parts) {
    if (!slice.Done || !BeganRight(slice, at, textAt, text)) {
      slice.Entry = at;
      slice.Entry.Offset = slice.Begin;
      slice.Entry.Tally.Tildes = slice.Entry.Tally.Percents = slice.Entry.Tally.Closings = 0;
      slice.EntryText = textAt;
      slice.Known = true;
      ScanSlice(fd, rule, slice, text, blockSize);
      if (!slice.Done) return std::nullopt;
    }
    for (TScanPoint point : slice.Points) {
      AddCounts(point.Tally, at.Tally);
      out.Points.push_back(point);
    }
    AddCounts(slice.Exit.Tally, at.Tally);
    at = slice.Exit;
    if (text) textAt = TextAfter(textAt, slice.Text);
  }
  out.At = at;
  out.At.Offset = end;
  out.Text = textAt;
  if (text) {  // the file's first bytes, which the first slice alone may hold too few of
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(end, 3));
    if (ReadFullAt(fd, out.Text.Start, n, 0) != static_cast<ssize_t>(n)) return std::nullopt;
    out.Text.StartLength = n;
  }
  return out;
}

TRecordTally ScanWholeFile(TPieceReader& reader, int fd, std::int64_t size, TTextCheck* check, TScanPointSink& sinks) {
  const unsigned slices = ScanSlicesFor(size);
  if (slices < 2) return reader.Count(&sinks);
  const auto block = static_cast<std::int64_t>(TPieceReader::DefaultBlockSize);
  const std::optional<TSlicedScan> sliced = ScanInSlices(fd, reader.Rule(), size / block * block, slices, check, block);
  if (!sliced || !reader.SeekTo(sliced->At)) {
    if (!reader.Rewind()) return {};
    return reader.Count(&sinks);
  }
  for (const TScanPoint& point : sliced->Points) sinks.Note(point);
  if (check) *check = TTextCheck(sliced->Text);
  return reader.Count(&sinks);
}
