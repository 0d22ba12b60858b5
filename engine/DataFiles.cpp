// The address and quote file loaders.
#include "engine/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/LineList.h"
#include "engine/QuoteIndex.h"
#include "engine/QuotePool.h"
#include "engine/SharedState.h"
#include "engine/TextPieces.h"

namespace {

// An open data file, closed when it goes out of scope; Fd is -1 when the file cannot be opened
// for reading or is no regular file (a directory, say).
struct TDataFile {
  int Fd = -1;
  struct stat St {};
  explicit TDataFile(const std::string& host) {
    // Not blocking: a named pipe without a writer must not stall the load.
    Fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0) return;
    if (fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
      ::close(Fd);
      Fd = -1;
      return;
    }
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  ~TDataFile() {
    if (Fd >= 0) ::close(Fd);
  }
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;
};

// Appends the pieces that follow as lines; stops at the end of the data, or, when
// `toSeparator`, after the next separator (which is not stored). A fortune record may follow
// further separators (records without lines, which are no records): those are passed over
// first. A block that passes the limit is not read further and leaves the list empty.
TLoadResult AppendLines(TPieceReader& reader, TLineAppender& lines, bool toSeparator) {
  char piece[PieceMax];
  bool any = false;
  bool leading = toSeparator && reader.Format() == TRecordFormat::Percent;
  while (const std::size_t n = reader.NextPiece(piece)) {
    const bool separator = toSeparator && reader.IsSeparatorPiece(piece, n);
    if (leading && separator) continue;
    leading = false;
    if (separator) break;
    if (!lines.Append(piece, StoredLength(piece, n))) {
      lines.Clear();
      return TLoadResult::TooLarge;
    }
    any = true;
  }
  return any ? TLoadResult::Loaded : TLoadResult::NoLines;
}

// Where a draw from one quote file begins: its format and record count, from its index or
// from a counting scan (which writes the index, and notes block starts to skip from).
struct TQuoteCount {
  TRecordFormat Format = TRecordFormat::Tilde;
  std::int64_t Records = 0;
  bool Indexed = false;
};

// Both sinks of the counting scan at once.
struct TBothSinks final : TScanPointSink {
  TScanPointSink& A;
  TScanPointSink& B;
  TBothSinks(TScanPointSink& a, TScanPointSink& b) : A(a), B(b) {}
  void Note(const TScanPoint& point) override {
    A.Note(point);
    B.Note(point);
  }
};

TQuoteCount CountByScan(TPieceReader& reader, const TDataFile& file, TScanPoints& points) {
  TQuoteIndexWriter index;
  index.Begin(StampOf(file.St));
  TBothSinks sinks(points, index);
  reader.SetFormat(TRecordFormat::Tilde);
  const TRecordTally tally = reader.ScanSeparators(std::numeric_limits<std::int64_t>::max(), &sinks);
  struct stat after;
  if (!reader.ReadFailed() && fstat(file.Fd, &after) == 0) index.Commit(tally, StampOf(after));
  TQuoteCount count;
  count.Format = tally.Format();
  count.Records = tally.Records(count.Format);
  return count;
}

TQuoteCount CountRecords(TPieceReader& reader, const TDataFile& file, TQuoteIndexReader& index, TScanPoints& points) {
  if (index.Open(StampOf(file.St))) return {index.Format(), index.Records(), true};
  return CountByScan(reader, file, points);
}

// Reads record `record` of the counted file into `lines`; nothing when it could not be
// reached (the file changed under the load), and `reached` false.
TLoadResult ReadRecord(TPieceReader& reader, const TQuoteCount& count, TQuoteIndexReader& index,
                       const TScanPoints& points, std::int64_t record, TLineAppender& lines, bool& reached) {
  reached = false;
  reader.SetFormat(count.Format);
  if (record == 0) {
    if (!reader.Rewind()) return TLoadResult::NoLines;
  } else {
    TScanPoint from;
    if (count.Indexed) {
      if (!index.PointBefore(record, from)) return TLoadResult::NoLines;
    } else if (const TScanPoint* point = points.Before(count.Format, record)) {
      from = *point;
    } else {
      return TLoadResult::NoLines;
    }
    if (!reader.SeekTo(from) || reader.ScanSeparators(record).Events(count.Format) < record) return TLoadResult::NoLines;
  }
  reached = true;
  return AppendLines(reader, lines, true);
}

// One quote file: count, draw, read.
TLoadResult LoadFromFile(const TDataFile& file, TQuoteRecord& window, std::uint64_t seed, TLineAppender& lines) {
  TPieceReader reader(file.Fd);
  TQuoteIndexReader index;
  TScanPoints points;
  TQuoteCount count = CountRecords(reader, file, index, points);
  window.RecordCount = std::max<std::int64_t>(count.Records, 1);
  window.RecordIndex = DrawRecordIndex(seed, window.RecordCount);
  if (count.Records == 0) return TLoadResult::NoLines;
  bool reached;
  const TLoadResult result = ReadRecord(reader, count, index, points, window.RecordIndex, lines, reached);
  if (reached || !count.Indexed) return result;
  // The index and the file disagree after all (nothing was read): scan as if there were none.
  if (!reader.Rewind()) return TLoadResult::NoLines;
  count = CountByScan(reader, file, points);
  window.RecordCount = std::max<std::int64_t>(count.Records, 1);
  window.RecordIndex = DrawRecordIndex(seed, window.RecordCount);
  if (count.Records == 0) return TLoadResult::NoLines;
  return ReadRecord(reader, count, index, points, window.RecordIndex, lines, reached);
}

// The quote files of a directory as one pool: counted one by one, drawn over all records, and
// the chosen record read from its file. Files that are not regular text files are passed
// over, and so is a second name for a file already in the pool (fortune's ".u8" links).
TLoadResult LoadFromDirectory(const std::string& dir, TQuoteRecord& window, std::uint64_t seed,
                              TLineAppender& lines) {
  struct TMember {
    std::string Path;
    std::int64_t Records;
  };
  std::vector<TMember> members;
  std::set<std::pair<dev_t, ino_t>> seen;
  std::int64_t total = 0;
  for (const std::string& name : QuoteDirectoryNames(dir)) {
    std::string path = dir + "/" + name;
    TDataFile file(path);
    if (file.Fd < 0 || !seen.insert({file.St.st_dev, file.St.st_ino}).second || !IsQuoteFileText(file.Fd)) continue;
    TPieceReader reader(file.Fd);
    TQuoteIndexReader index;
    TScanPoints points;
    const std::int64_t records = CountRecords(reader, file, index, points).Records;
    members.push_back({std::move(path), records});
    total += records;
  }
  if (members.empty()) return TLoadResult::NoLines;  // as a file that cannot be opened
  window.RecordCount = std::max<std::int64_t>(total, 1);
  window.RecordIndex = DrawRecordIndex(seed, window.RecordCount);
  std::int64_t record = window.RecordIndex;
  for (const TMember& member : members) {
    if (record >= member.Records) {
      record -= member.Records;
      continue;
    }
    TDataFile file(member.Path);
    if (file.Fd < 0) return TLoadResult::NoLines;
    // The member's own draw is fixed by the record wanted: count it again, then read it.
    TPieceReader reader(file.Fd);
    TQuoteIndexReader index;
    TScanPoints points;
    const TQuoteCount count = CountRecords(reader, file, index, points);
    bool reached;
    if (record >= count.Records) return TLoadResult::NoLines;
    return ReadRecord(reader, count, index, points, record, lines, reached);
  }
  return TLoadResult::NoLines;
}

}  // namespace

TLoadResult LoadAddressFile() {
  TLineAppender lines(AddressLines);
  TDataFile file(DataPathOnHost(AddressPath));
  if (file.Fd < 0) return TLoadResult::NoLines;
  TPieceReader reader(file.Fd);
  return AppendLines(reader, lines, false);
}

std::int64_t DrawRecordIndex(std::uint64_t seed, std::int64_t count) {
  if (count <= 1) return 0;
  std::mt19937_64 generator(seed);
  return static_cast<std::int64_t>(generator() % static_cast<std::uint64_t>(count));
}

TLoadResult LoadQuoteFile(TQuoteRecord& window) {
  return LoadQuoteFile(window, static_cast<std::uint64_t>(std::time(nullptr)));
}

TLoadResult LoadQuoteFile(TQuoteRecord& window, std::uint64_t seed) {
  TLineAppender lines(QuoteLines);
  const std::string host = DataPathOnHost(QuotePath);
  struct stat st;
  if (!host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return LoadFromDirectory(host, window, seed, lines);
  TDataFile file(host);
  if (file.Fd < 0) return TLoadResult::NoLines;
  return LoadFromFile(file, window, seed, lines);
}
