// The quote index: for a large quote file, the scan's state at every 64 KiB, kept in the
// user's cache directory, so that a draw reads a few kilobytes of the file instead of all of
// it. It is never needed for a correct result:
//   - it is keyed by the file's device, inode, size and modification and change times (in
//     nanoseconds) and by the reading rule's version; any difference means a scan, which
//     writes a new index;
//   - one written in the same timestamp tick as the file's last change is not trusted (the
//     file may have changed again within that tick, leaving the key as it was);
//   - it is written whole or not at all, through the file replacement every file ZUB writes
//     goes through (a temporary of its own, renamed into place), and checked whole
//     before use: a missing, truncated, corrupt or foreign index, or a cache that cannot be
//     written, silently means a scan;
//   - it is read and written only in a cache directory that is the user's alone, and a point
//     it gives is held against the quote file's own bytes before a draw resumes from it
//     (ScanPointCheck.h), so that no index, forged or damaged, makes a draw start anywhere but
//     at a record of the file.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/TextPieces.h"

// What identifies the file's content, as far as its metadata can tell.
struct TFileStamp {
  std::uint64_t Device = 0, Inode = 0;
  std::int64_t Size = 0, ModifiedNs = 0, ChangedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};
TFileStamp StampOf(const struct stat& st);

// Smaller files are scanned: below it a scan costs no more than reading an index does.
constexpr std::int64_t IndexMinFileSize = std::int64_t{512} << 10;
constexpr std::size_t IndexSpacing = TPieceReader::DefaultBlockSize;  // one point per reading block
// What the cache may hold of indexes together (the least recently used go first): those of
// some 500 GB of quote files.
constexpr std::int64_t IndexCacheBytes = std::int64_t{64} << 20;

// The directory indexes live in: the one set for this process, else $XDG_CACHE_HOME/zub, else
// $HOME/.cache/zub; "" when there is none. It is used only while it is the user's alone
// (TCacheDirectory); otherwise no index is read or written.
std::string QuoteIndexDirectory();
// The name of a file kept for the file `stamp` describes, with `suffix` (".idx" for its index),
// by its device and inode.
std::string QuoteCacheName(const TFileStamp& stamp, const char* suffix);
// Sets the directory for this process (tests, benchmarks); "" turns indexes off, null goes
// back to the environment's.
void SetQuoteIndexDirectory(const char* directory);
// The wall clock the index reads, in nanoseconds since the epoch: whether a scan began clearly
// after its file's last change, and whether an index read was marked used within the hour.
// Tests set a clock of their own in place of waiting for the real one; null goes back to it.
using TWallClock = std::int64_t (*)();
void SetQuoteIndexClock(TWallClock clock);

// A verified index of one file.
class TQuoteIndexReader {
public:
  TQuoteIndexReader();
  ~TQuoteIndexReader();
  TQuoteIndexReader(const TQuoteIndexReader&) = delete;
  TQuoteIndexReader& operator=(const TQuoteIndexReader&) = delete;

  // Opens and checks the index of the file `stamp` describes; false when there is no index
  // that may be trusted for it.
  bool Open(const TFileStamp& stamp);
  TRecordFormat Format() const;
  std::int64_t Records() const;
  // How the loader read the file when it wrote the index: whether it looked at the text, what
  // it found and where the rule cut long lines (QuoteCount.cpp).
  std::uint8_t Text() const;
  // The last point before the `event`-th event of the format (1 for the first), from which a
  // scan reaches it; false when the index cannot give one.
  bool PointBefore(std::int64_t event, TScanPoint& point);
  // The point of the last block it has an entry for.
  bool LastPoint(TScanPoint& point);

private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};

// Writes the index of a file during its counting scan, which reads it in blocks of
// IndexSpacing bytes from the start and notes each block's start.
class TQuoteIndexWriter final : public TScanPointSink {
public:
  TQuoteIndexWriter();
  ~TQuoteIndexWriter() override;  // an index not committed is dropped
  TQuoteIndexWriter(const TQuoteIndexWriter&) = delete;
  TQuoteIndexWriter& operator=(const TQuoteIndexWriter&) = delete;

  // Starts the index of the file `stamp` describes; false when none is to be written (a
  // small file, no cache directory, or one that cannot be written).
  bool Begin(const TFileStamp& stamp);
  void Note(const TScanPoint& point) override;
  // Puts the index in place, when the scan read the whole data and the file still has the
  // stamp it began with (`after`); otherwise drops it. `text` is kept for the loader.
  void Commit(const TRecordTally& tally, const TFileStamp& after, std::uint8_t text = 0);

private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};
