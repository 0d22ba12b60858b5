// The quote index in the cache directory: its file format, checks, reading and writing.
//
// An index file is one 8-byte entry per reading block of the quote file (block i begins at
// i * IndexSpacing) followed by a header: the entries are written as the scan goes, the
// header once it has ended, so that the file is written from front to back through the one
// path every replaced file takes (TReplaceFile: its temporaries named, marked, locked and
// cleared like the signature's). Each entry is the scan's state at its block's start:
//   bits  0-47  events before the block: "~" pieces once one was seen, else closing "%" pieces
//   bits 48-55  bytes of the piece the block continues (0 to 254)
//   bit  56     the count is of "~" pieces      bit 57  that piece begins with "~"
//   bit  58     that piece begins with "%"      bit 59  a piece was read before the block
//   bit  60     the last piece began with "~"   bit 61  the last piece was a "%" piece, or none
// Until the first "~" piece the "~" count is 0, so one count serves both formats.
#include "engine/QuoteIndex.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "engine/CacheDirectory.h"
#include "engine/WordChecksum.h"
#include "win/FileIo.h"
#include "win/ReplaceFile.h"

namespace {

constexpr char Magic[8] = {'Z', 'U', 'B', 'Q', 'I', 'D', 'X', '2'};  // 1: the header first

struct THeader {
  char Magic[8];
  std::uint32_t Rule;
  std::uint32_t Spacing;
  std::uint64_t Device, Inode;
  std::int64_t Size, ModifiedNs, ChangedNs;
  std::int64_t ScannedNs;  // the clock when the scan began
  std::int64_t Records;
  std::int64_t Entries;
  std::uint8_t Format;
  std::uint8_t Text;  // how the loader read the file: its text, looked at or not, and the cut
  std::uint8_t Reserved[6];
  std::uint64_t Checksum;  // of the header before it and of the entries
};
static_assert(sizeof(THeader) == 96);

constexpr std::uint64_t CountMask = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t CountIsTildes = std::uint64_t{1} << 56;
constexpr std::uint64_t FirstTilde = std::uint64_t{1} << 57;
constexpr std::uint64_t FirstPercent = std::uint64_t{1} << 58;
constexpr std::uint64_t AnyPieceBit = std::uint64_t{1} << 59;
constexpr std::uint64_t LastTildeBit = std::uint64_t{1} << 60;
constexpr std::uint64_t AfterPercentBit = std::uint64_t{1} << 61;
constexpr std::uint64_t UnusedBits = std::uint64_t{3} << 62;

std::uint64_t Pack(const TScanPoint& p) {
  const bool tildes = p.Tally.Tildes > 0;
  const auto count = static_cast<std::uint64_t>(tildes ? p.Tally.Tildes : p.Tally.Closings);
  return (count & CountMask) | std::uint64_t{p.Carry} << 48 | (tildes ? CountIsTildes : 0) |
         (p.First == SeparatorMark ? FirstTilde : 0) | (p.First == PercentMark ? FirstPercent : 0) |
         (p.Tally.AnyPiece ? AnyPieceBit : 0) | (p.Tally.LastIsTilde ? LastTildeBit : 0) |
         (p.Tally.AfterPercent ? AfterPercentBit : 0);
}

std::int64_t EventsOf(std::uint64_t entry, TRecordFormat format) {
  const auto count = static_cast<std::int64_t>(entry & CountMask);
  if (format == TRecordFormat::Percent) return count;
  return entry & CountIsTildes ? count : 0;
}

TScanPoint Unpack(std::uint64_t entry, std::int64_t index, TRecordFormat format) {
  TScanPoint p;
  p.Offset = index * static_cast<std::int64_t>(IndexSpacing);
  const std::int64_t events = EventsOf(entry, format);
  if (format == TRecordFormat::Percent) p.Tally.Closings = events;
  else p.Tally.Tildes = events;
  p.Tally.AnyPiece = entry & AnyPieceBit;
  p.Tally.LastIsTilde = entry & LastTildeBit;
  p.Tally.AfterPercent = entry & AfterPercentBit;
  p.Carry = static_cast<std::size_t>((entry >> 48) & 0xFF);
  p.First = entry & FirstTilde ? SeparatorMark : entry & FirstPercent ? PercentMark : OtherClass;
  return p;
}

// The index's checksum: enough to tell a damaged index from a whole one.
struct TChecksum : TWordChecksum {
  TChecksum() : TWordChecksum(0x5A55425149445831ull) {}
  void AddHeader(const THeader& h) { AddWords(&h, offsetof(THeader, Checksum)); }
};

// The header's words, then the mix of the entries.
std::uint64_t FinalChecksum(const THeader& h, const TChecksum& entries) {
  TChecksum sum;
  sum.AddHeader(h);
  sum.Add(entries.H);
  return sum.H;
}

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::atomic<TWallClock> Clock{nullptr};

std::int64_t NowNs() {
  if (const TWallClock clock = Clock.load(std::memory_order_relaxed)) return clock();
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return Nanoseconds(t);
}

// An index is trusted only when its scan began clearly after the file's last change: a change
// within the same timestamp tick would leave the key as it was. File times come from a coarse
// clock and are rounded to the file system's granularity; times in whole seconds suggest a
// coarse file system.
bool ScannedAfterChange(std::int64_t scannedNs, const TFileStamp& stamp) {
  const std::int64_t changed = std::max(stamp.ModifiedNs, stamp.ChangedNs);
  const bool wholeSeconds = stamp.ModifiedNs % 1000000000 == 0 && stamp.ChangedNs % 1000000000 == 0;
  const std::int64_t margin = wholeSeconds ? 2000000000 : 50000000;
  return scannedNs - changed > margin;
}

std::optional<std::string> DirectoryOverride;

// Named by the file's device and inode, so that one file has one index whatever its path.
std::string IndexName(const TFileStamp& stamp) {
  char name[64];
  std::snprintf(name, sizeof name, "%llx-%llx.idx", static_cast<unsigned long long>(stamp.Device),
                static_cast<unsigned long long>(stamp.Inode));
  return name;
}

bool ReadAll(int fd, void* buf, std::size_t n, off_t at) {
  return ReadFullAt(fd, buf, n, at) == static_cast<ssize_t>(n);
}


// An index read marks itself used by its modification time, so that trimming the cache keeps
// the indexes of every file in use (a pool's too); once an hour is close enough for that.
void MarkUsed(int fd) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && NowNs() - Nanoseconds(st.st_mtim) > 3600 * std::int64_t{1000000000})
    ::futimens(fd, nullptr);
}

}  // namespace

TFileStamp StampOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

std::string QuoteIndexDirectory() {
  if (DirectoryOverride) return *DirectoryOverride;
  return UserDirectory("XDG_CACHE_HOME", ".cache");
}

std::string QuoteCacheName(const TFileStamp& stamp, const char* suffix) {
  std::string name = IndexName(stamp);
  return name.replace(name.size() - 4, 4, suffix);
}

void SetQuoteIndexClock(TWallClock clock) { Clock.store(clock, std::memory_order_relaxed); }

void SetQuoteIndexDirectory(const char* directory) {
  if (directory) DirectoryOverride = directory;
  else DirectoryOverride.reset();
}

// ---- reading ----

struct TQuoteIndexReader::TImpl {
  int Fd = -1;
  THeader Header{};
  ~TImpl() {
    if (Fd >= 0) ::close(Fd);
  }
  bool Entry(std::int64_t i, std::uint64_t& entry) const {
    return ReadAll(Fd, &entry, sizeof entry, static_cast<off_t>(8 * i));
  }
  bool Check(const TFileStamp& stamp);
};

bool TQuoteIndexReader::TImpl::Check(const TFileStamp& stamp) {
  const THeader& h = Header;
  struct stat st;
  if (fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(sizeof Header)) return false;
  if (!ReadAll(Fd, &Header, sizeof Header, st.st_size - static_cast<off_t>(sizeof Header))) return false;
  if (std::memcmp(h.Magic, Magic, sizeof Magic) != 0 || h.Rule != ReadingRuleVersion || h.Spacing != IndexSpacing)
    return false;
  if (TFileStamp{h.Device, h.Inode, h.Size, h.ModifiedNs, h.ChangedNs} != stamp) return false;
  if (!ScannedAfterChange(h.ScannedNs, stamp)) return false;
  const std::int64_t blocks = (stamp.Size + static_cast<std::int64_t>(IndexSpacing) - 1) /
                              static_cast<std::int64_t>(IndexSpacing);
  if (h.Entries < 1 || h.Entries > blocks || h.Format > 1 || h.Records < 0) return false;
  if (st.st_size != static_cast<off_t>(sizeof(THeader) + 8 * h.Entries)) return false;

  // The whole index, once: its checksum and that its counts never fall.
  TChecksum sum;
  std::vector<std::uint64_t> buf(8192);
  std::uint64_t before = 0;
  for (std::int64_t i = 0; i < h.Entries;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(h.Entries - i, 8192));
    if (!ReadAll(Fd, buf.data(), n * 8, static_cast<off_t>(8 * i))) return false;
    for (std::size_t j = 0; j < n; ++j) {
      const std::uint64_t e = buf[j];
      if (e & UnusedBits || ((e >> 48) & 0xFF) >= PieceMax) return false;
      if (i + static_cast<std::int64_t>(j) == 0 && e != Pack(TScanPoint{})) return false;  // the start
      if ((e & CountIsTildes) == (before & CountIsTildes) && (e & CountMask) < (before & CountMask)) return false;
      sum.Add(e);
      before = e;
    }
    i += static_cast<std::int64_t>(n);
  }
  return FinalChecksum(h, sum) == h.Checksum;
}

TQuoteIndexReader::TQuoteIndexReader() : Impl(std::make_unique<TImpl>()) {}
TQuoteIndexReader::~TQuoteIndexReader() = default;

bool TQuoteIndexReader::Open(const TFileStamp& stamp) {
  Impl = std::make_unique<TImpl>();
  if (stamp.Size < IndexMinFileSize) return false;
  const TCacheDirectory dir(QuoteIndexDirectory(), false);
  Impl->Fd = dir.OpenOwnFile(IndexName(stamp));
  if (Impl->Fd >= 0 && Impl->Check(stamp)) {
    MarkUsed(Impl->Fd);
    return true;
  }
  Impl = std::make_unique<TImpl>();
  return false;
}

TRecordFormat TQuoteIndexReader::Format() const { return static_cast<TRecordFormat>(Impl->Header.Format); }
std::int64_t TQuoteIndexReader::Records() const { return Impl->Header.Records; }
std::uint8_t TQuoteIndexReader::Text() const { return Impl->Header.Text; }

bool TQuoteIndexReader::PointBefore(std::int64_t event, TScanPoint& point) {
  if (Impl->Fd < 0) return false;
  const TRecordFormat format = Format();
  // Entries stand in file order, their counts rising: the last one with fewer events.
  std::int64_t lo = 0, hi = Impl->Header.Entries, found = -1;
  std::uint64_t foundEntry = 0;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    std::uint64_t e;
    if (!Impl->Entry(mid, e)) return false;
    if (EventsOf(e, format) < event) found = mid, foundEntry = e, lo = mid + 1;
    else hi = mid;
  }
  if (found < 0) return false;
  point = Unpack(foundEntry, found, format);
  return true;
}

bool TQuoteIndexReader::LastPoint(TScanPoint& point) {
  std::uint64_t e;
  if (Impl->Fd < 0 || !Impl->Entry(Impl->Header.Entries - 1, e)) return false;
  point = Unpack(e, Impl->Header.Entries - 1, Format());
  return true;
}

// ---- writing ----

struct TQuoteIndexWriter::TImpl {
  std::unique_ptr<TCacheDirectory> Dir;
  std::string Final;
  TReplaceFile File;
  THeader Header{};
  TChecksum Sum;
  std::vector<std::uint64_t> Buf;
  std::int64_t Written = 0;  // entries handed to the file
  bool Failed = false;

  void Flush() {
    File.Write(std::string_view(reinterpret_cast<const char*>(Buf.data()), Buf.size() * 8));
    Written += static_cast<std::int64_t>(Buf.size());
    Buf.clear();
  }
};

TQuoteIndexWriter::TQuoteIndexWriter() = default;
TQuoteIndexWriter::~TQuoteIndexWriter() = default;

bool TQuoteIndexWriter::Begin(const TFileStamp& stamp) {
  Impl.reset();
  if (stamp.Size < IndexMinFileSize) return false;
  auto impl = std::make_unique<TImpl>();
  impl->Dir = std::make_unique<TCacheDirectory>(QuoteIndexDirectory(), true);
  impl->Final = IndexName(stamp);
  if (impl->Dir->Fd() < 0 || !impl->File.OpenAt(impl->Dir->Fd(), impl->Final)) return false;
  THeader& h = impl->Header;
  std::memcpy(h.Magic, Magic, sizeof Magic);
  h.Rule = ReadingRuleVersion;
  h.Spacing = IndexSpacing;
  h.Device = stamp.Device, h.Inode = stamp.Inode;
  h.Size = stamp.Size, h.ModifiedNs = stamp.ModifiedNs, h.ChangedNs = stamp.ChangedNs;
  h.ScannedNs = NowNs();
  impl->Buf.reserve(8192);
  Impl = std::move(impl);
  return true;
}

void TQuoteIndexWriter::Note(const TScanPoint& point) {
  if (!Impl || Impl->Failed) return;
  // Every block start in order, and only those: anything else would misplace the entries.
  const std::int64_t index = Impl->Written + static_cast<std::int64_t>(Impl->Buf.size());
  if (point.Offset != index * static_cast<std::int64_t>(IndexSpacing)) {
    Impl->Failed = true;
    return;
  }
  const std::uint64_t entry = Pack(point);
  Impl->Sum.Add(entry);
  Impl->Buf.push_back(entry);
  if (Impl->Buf.size() == Impl->Buf.capacity()) Impl->Flush();
}

void TQuoteIndexWriter::Commit(const TRecordTally& tally, const TFileStamp& after, std::uint8_t text) {
  if (!Impl) return;
  std::unique_ptr<TImpl> impl = std::move(Impl);
  THeader& h = impl->Header;
  const TFileStamp before{h.Device, h.Inode, h.Size, h.ModifiedNs, h.ChangedNs};
  if (impl->Failed || after != before || !ScannedAfterChange(h.ScannedNs, before)) return;
  impl->Flush();
  const TRecordFormat format = tally.Format();
  h.Format = static_cast<std::uint8_t>(format);
  h.Records = tally.Records(format);
  h.Text = text;
  h.Entries = impl->Written;
  if (h.Entries < 1) return;
  h.Checksum = FinalChecksum(h, impl->Sum);
  impl->File.Write(std::string_view(reinterpret_cast<const char*>(&h), sizeof h));
  if (impl->File.Commit()) impl->Dir->Trim(IndexCacheBytes, impl->Final);
}
