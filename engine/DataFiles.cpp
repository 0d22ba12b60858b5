// The address and quote file loaders.
#include "engine/DataFiles.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/LineList.h"
#include "engine/QuoteIndex.h"
#include "engine/QuoteDraw.h"
#include "engine/QuotePool.h"
#include "engine/ScanPointCheck.h"
#include "engine/SlicedScan.h"
#include "engine/SharedState.h"
#include "engine/StrfileIndex.h"
#include "engine/TextCharset.h"
#include "engine/TextPieces.h"
#include "engine/Utf8Pieces.h"
#include "engine/VisibleText.h"
#include "win/FileIo.h"
#include "win/FileReason.h"

namespace {

// Files whose size says nothing of what a read gives: those the kernel makes as they are read.
bool SizeSaysNothing(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC: return true;
    default: return false;
  }
}

// How long a load may read past the sizes of its files (ReadLimit.h).
constexpr std::int64_t ReadPastSizeNs = 1000000000;
std::int64_t LoadDeadline() { return MonotonicNs() + ReadPastSizeNs; }

// An open data file, closed when it goes out of scope; Fd is -1 when the file cannot be opened
// for reading or is no regular file (a directory, say), and Why then says which. It stays
// non-blocking, so that nothing waits: a named pipe without a writer is refused at once, and a
// read that would wait (the kernel's log, say) fails at once. Its readers (Reader) share its
// read limit, which ends reads past its size at `deadlineNs` and notes a failed read.
struct TDataFile {
  int Fd = -1;
  struct stat St {};
  std::string Path;
  std::string Why;
  mutable TReadLimit Limit;
  TDataFile(const std::string& host, std::int64_t deadlineNs) : Path(host) {
    Fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (Fd < 0) {
      Why = SystemReason(errno);
      return;
    }
    const bool statted = fstat(Fd, &St) == 0;
    if (!statted || !S_ISREG(St.st_mode)) {
      Why = !statted ? SystemReason(errno) : S_ISDIR(St.st_mode) ? SystemReason(EISDIR) : "not a regular file";
      ::close(Fd);
      Fd = -1;
      return;
    }
    Limit.Size = SizeSaysNothing(Fd) ? 0 : static_cast<std::int64_t>(St.st_size);
    Limit.DeadlineNs = deadlineNs;
    posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  TPieceReader Reader() const {
    TPieceReader reader(Fd);
    reader.SetLimit(&Limit);
    return reader;
  }
  ~TDataFile() {
    if (Fd >= 0) ::close(Fd);
  }
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;
};

// Appends the pieces that follow as lines, as the eye sees them (VisibleText.h) unless the
// Controls setting keeps them as they are; stops at the end of the data, or, when
// `toSeparator`, after the next separator (which is not stored, and is told from the bytes as
// they are, as the counting scan tells it). A fortune record may follow further separators
// (records without lines, which are no records): those are passed over first. A block that
// passes the limit is not read further and leaves the list empty.
template <class TReader>
TLoadResult AppendLines(TReader& reader, TLineAppender& lines, bool toSeparator, TTextKind kind) {
  char piece[PieceMax];
  bool any = false;
  bool leading = toSeparator && reader.Format() == TRecordFormat::Percent;
  TVisibleText visible(kind == TTextKind::Utf8);
  while (std::size_t n = reader.NextPiece(piece)) {
    const bool separator = toSeparator && reader.IsSeparatorPiece(piece, n);
    if (leading && separator) continue;
    leading = false;
    if (separator) break;
    if (Controls == TControls::Clean) n = visible.Clean(piece, n);
    if (!lines.Append(piece, StoredLength(piece, n))) {
      lines.Clear();
      return TLoadResult::TooLarge;
    }
    any = true;
  }
  return any ? TLoadResult::Loaded : TLoadResult::NoLines;
}

// Which text the file holds, found by reading it through once; Ascii (nothing to tell) when
// the setting says every file is Windows-1252. The reader is back at the start after it.
TTextKind CheckText(TPieceReader& reader, TTextCheck& check) {
  if (Charset == TCharset::Cp1252) return TTextKind::Ascii;
  reader.Watch(&check);  // the separator scan's one pass looks at the text on its way
  reader.ScanSeparators(std::numeric_limits<std::int64_t>::max());
  reader.Watch(nullptr);
  reader.Rewind();
  return check.Kind();
}

// A UTF-8 file whose pieces differ from the plain reader's: one that begins with a byte-order
// mark or has a line longer than a piece. Such a file is read through TUtf8PieceReader.
bool NeedsUtf8Pieces(TTextKind kind, const TTextCheck& check) {
  return kind == TTextKind::Utf8 && (check.Bom() || check.LongLine());
}

// Where a draw from one quote file begins: its format and record count, from its index or
// from a counting scan (which writes the index, and notes block starts to skip from), and
// which text it holds.
struct TQuoteCount {
  TRecordFormat Format = TRecordFormat::Tilde;
  std::int64_t Records = 0;
  bool Indexed = false;
  TTextKind Text = TTextKind::Ascii;
  bool Utf8Pieces = false;  // counted, and to be read, by the UTF-8 piece rule
  bool AfterMark = false;   // a UTF-8 file read by the plain rule after its byte-order mark
};

// What the index keeps of a file's text (QuoteIndex.h): looked at, its kind, whether it needs
// the UTF-8 piece rule, and whether it is read after its byte-order mark (its counts then
// being those without it; the piece rule's bit is kept beside, so that a reader that does not
// know the mark's bit counts the file again the slow way instead of misreading it). An index
// of a file whose text was not looked at is of no use while the setting asks for it.
// The counts and points of a file of the UTF-8 piece rule are that rule's (Utf8PointsBit);
// an index of such a file without that bit holds the plain rule's, of no use for it. Every
// reader that knows the piece rule's bit counts such a file again by that rule, whatever the
// index holds, so the bit misleads none.
constexpr int Utf8PiecesBit = 8, AfterMarkBit = 16, Utf8PointsBit = 32;
std::uint8_t TextByte(const TQuoteCount& count) {
  return static_cast<std::uint8_t>(1 | static_cast<int>(count.Text) << 1 |
                                   (count.Utf8Pieces || count.AfterMark ? Utf8PiecesBit : 0) |
                                   (count.AfterMark ? AfterMarkBit : 0) | (count.Utf8Pieces ? Utf8PointsBit : 0));
}
bool TextFromByte(std::uint8_t byte, TQuoteCount& count) {
  if (!(byte & 1)) return false;
  count.Text = static_cast<TTextKind>((byte >> 1) & 3);
  count.AfterMark = byte & AfterMarkBit;
  count.Utf8Pieces = (byte & Utf8PiecesBit) && !count.AfterMark;
  return !count.Utf8Pieces || (byte & Utf8PointsBit);
}
// Whether the index's counts are those of the plain rule from the file's first byte, which
// "CP1252" reads every file by: not one counted after a mark or by the UTF-8 piece rule.
bool PlainCounts(std::uint8_t byte) { return !(byte & (AfterMarkBit | Utf8PointsBit)); }

// The record count of a valid strfile index beside the file (StrfileIndex.h), if there is one.
using TStrfileCount = std::optional<std::int64_t>;
TStrfileCount StrfileCountBeside(const TDataFile& file) { return StrfileRecordCount(file.Path + ".dat"); }

// The format of a file whose pieces the tally holds: by TRecordTally::Format, unless a strfile
// index beside it counts as many records as the file has in the "%" format, which makes it a
// "%" file whatever its "~" lines.
TRecordFormat FileFormat(const TRecordTally& tally, const TStrfileCount& strfile) {
  if (strfile && *strfile == tally.Records(TRecordFormat::Percent)) return TRecordFormat::Percent;
  return tally.Format();
}

// Record `record` of a file counted by the UTF-8 piece rule, read the same way: from the last
// block start before it (`from`, when there is one), else, or when the file's bytes do not
// show that point, from the start.
TLoadResult ReadUtf8Record(const TDataFile& file, TPieceReader& raw, const TQuoteCount& count, const TScanPoint* from,
                           std::int64_t record, TLineAppender& lines, bool& reached) {
  reached = false;
  raw.SetFormat(count.Format);
  raw.SkipByteOrderMark(false);
  TUtf8PieceReader reader(raw);
  if (!(from && reader.SeekTo(file.Fd, *from)) && !reader.Rewind()) return TLoadResult::NoLines;
  if (reader.ScanSeparators(record).Events(count.Format) < record) return TLoadResult::NoLines;
  reached = true;
  return AppendLines(reader, lines, true, count.Text);
}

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

// Whether the file begins with a byte-order mark.
bool BeginsWithMark(int fd) {
  char start[3];
  return ReadFullAt(fd, start, 3, 0) == 3 && std::string_view(start, 3) == ByteOrderMark;
}

// Holds a scan's block starts until it is known whether they stand.
struct TPointList final : TScanPointSink {
  std::vector<TScanPoint> Points;
  void Note(const TScanPoint& point) override { Points.push_back(point); }
};

TQuoteCount CountByScan(TPieceReader& reader, const TDataFile& file, TScanPoints& points,
                        const TStrfileCount& strfile) {
  TQuoteIndexWriter index;
  index.Begin(StampOf(file.St));
  TBothSinks sinks(points, index);
  reader.SetFormat(TRecordFormat::Tilde);
  reader.SkipByteOrderMark(false);
  // The scan reads the whole file: the text check looks at it on the way. A UTF-8 file that
  // begins with a byte-order mark and has no line longer than a piece is counted again without
  // the mark, which is then no text; until the text is known, a marked file's block starts wait.
  TTextCheck check;
  const bool looking = Charset != TCharset::Cp1252;
  const bool marked = looking && BeginsWithMark(file.Fd);
  TPointList held;
  if (looking) reader.Watch(&check);
  TRecordTally tally = ScanWholeFile(reader, file.Fd, file.Limit.Size, looking ? &check : nullptr,
                                     marked ? static_cast<TScanPointSink&>(held) : sinks);
  reader.Watch(nullptr);
  TQuoteCount count;
  count.Text = looking ? check.Kind() : TTextKind::Ascii;
  count.AfterMark = count.Text == TTextKind::Utf8 && check.Bom() && !check.LongLine();
  count.Utf8Pieces = NeedsUtf8Pieces(count.Text, check) && !count.AfterMark;
  if (count.AfterMark || count.Utf8Pieces) {
    // Counted again by its own rule, its block starts noted afresh. A file with long lines
    // is scanned in one pass from the start: the slices' states are of the plain rule.
    if (!reader.Rewind()) return count;
    if (!marked) index.Begin(StampOf(file.St));  // it has had the plain rule's block starts
    points = TScanPoints{};
    if (count.AfterMark) {
      reader.SkipByteOrderMark(true);
      tally = ScanWholeFile(reader, file.Fd, file.Limit.Size, nullptr, sinks, true);
    } else {
      TUtf8PieceReader pieces(reader);
      tally = pieces.ScanSeparators(std::numeric_limits<std::int64_t>::max(), &sinks);
    }
  } else {
    for (const TScanPoint& point : held.Points) sinks.Note(point);
  }
  count.Format = FileFormat(tally, strfile);
  count.Records = tally.Records(count.Format);
  // The index keeps one count per point, that of the format the pieces tell; a "%" file by its
  // strfile index alone is scanned each time.
  struct stat after;
  if (!reader.ReadFailed() && count.Format == tally.Format() && fstat(file.Fd, &after) == 0)
    index.Commit(tally, StampOf(after), looking ? TextByte(count) : 0);
  return count;
}

// Whether an index that passed its own checks agrees with the file where that is quick to see:
// its last point is one of the file's, and the data ends within that point's block with the
// record count the index gives (and, for a fortune file, no "~" separator there).
// A file of the UTF-8 piece rule is read from the start of the piece the point names, which
// may lie in the block before.
bool IndexAgreesWithFile(TQuoteIndexReader& index, TPieceReader& reader, int fd, bool utf8Pieces) {
  TScanPoint last;
  if (!index.LastPoint(last)) return false;
  struct TBlocks final : TScanPointSink {
    int Count = 0;
    void Note(const TScanPoint&) override { ++Count; }
  } blocks;
  const TRecordFormat format = index.Format();
  reader.SetFormat(format);
  reader.SkipByteOrderMark(false);
  TRecordTally tally;
  if (utf8Pieces) {
    TUtf8PieceReader pieces(reader);
    if (!pieces.SeekTo(fd, last)) return false;
    tally = pieces.ScanSeparators(index.Records() + 1, &blocks);
  } else {
    if (!PointMatchesFile(fd, last) || !reader.SeekTo(last)) return false;
    tally = reader.ScanSeparators(index.Records() + 1, &blocks);
  }
  const bool agrees = blocks.Count <= (utf8Pieces ? 2 : 1) && !reader.ReadFailed() &&
                      tally.Records(format) == index.Records() && (format == TRecordFormat::Tilde || tally.Tildes == 0);
  return reader.Rewind() && agrees;
}

// A "~" index says nothing of the file's "%" records: beside a strfile index, the file is
// scanned.
TQuoteCount CountRecords(TPieceReader& reader, const TDataFile& file, TQuoteIndexReader& index, TScanPoints& points) {
  const TStrfileCount strfile = StrfileCountBeside(file);
  if (index.Open(StampOf(file.St)) && !(strfile && index.Format() == TRecordFormat::Tilde)) {
    TQuoteCount count{index.Format(), index.Records(), true};
    const bool usable = Charset == TCharset::Cp1252 ? PlainCounts(index.Text()) : TextFromByte(index.Text(), count);
    if (usable && IndexAgreesWithFile(index, reader, file.Fd, count.Utf8Pieces)) return count;
  }
  return CountByScan(reader, file, points, strfile);
}

// Reads record `record` of the counted file into `lines`; nothing when it could not be
// reached (the file changed under the load), and `reached` false.
TLoadResult ReadRecord(const TDataFile& file, TPieceReader& reader, const TQuoteCount& count, TQuoteIndexReader& index,
                       const TScanPoints& points, std::int64_t record, TLineAppender& lines, bool& reached) {
  QuoteText = count.Text;
  if (count.Utf8Pieces) {
    TScanPoint from;
    const TScanPoint* point = nullptr;
    if (record > 0 && count.Indexed && index.PointBefore(record, from)) point = &from;
    else if (record > 0 && !count.Indexed) point = points.Before(count.Format, record);
    return ReadUtf8Record(file, reader, count, point, record, lines, reached);
  }
  reached = false;
  reader.SetFormat(count.Format);
  reader.SkipByteOrderMark(count.AfterMark);
  if (record == 0) {
    if (!reader.Rewind()) return TLoadResult::NoLines;
  } else {
    TScanPoint from;
    if (count.Indexed) {
      if (!index.PointBefore(record, from) || !PointMatchesFile(file.Fd, from)) return TLoadResult::NoLines;
    } else if (const TScanPoint* point = points.Before(count.Format, record)) {
      from = *point;
    } else {
      return TLoadResult::NoLines;
    }
    if (!reader.SeekTo(from) || reader.ScanSeparators(record).Events(count.Format) < record) return TLoadResult::NoLines;
  }
  reached = true;
  return AppendLines(reader, lines, true, count.Text);
}

// One counted quote file as records to draw from.
class TFileRecords final : public TRecordSource {
public:
  TFileRecords(const TDataFile& file, TPieceReader& reader, TQuoteCount& count, TQuoteIndexReader& index,
               TScanPoints& points)
      : File(file), Reader(reader), Count(count), Index(index), Points(points) {}
  std::int64_t Records() const override { return Count.Records; }
  bool Read(std::int64_t record, TLineAppender& lines, TLoadResult& result) override {
    bool reached;
    result = ReadRecord(File, Reader, Count, Index, Points, record, lines, reached);
    return reached;
  }
  // After a read from the index that could not be reached (the index and the file disagree
  // after all): counts the file by a scan, as if there were no index, and reads again.
  bool ReadAfterScan(std::int64_t record, TLineAppender& lines, TLoadResult& result) {
    if (!Count.Indexed || !Reader.Rewind()) return false;
    Count = CountByScan(Reader, File, Points, StrfileCountBeside(File));
    return record < Count.Records && Read(record, lines, result);
  }
  void ForEach(TLineAppender& lines, const std::function<void(std::int64_t, TLoadResult)>& each) override {
    QuoteText = Count.Text;
    Reader.SetFormat(Count.Format);
    Reader.SkipByteOrderMark(Count.AfterMark);
    if (!Reader.Rewind()) return;
    if (!Count.Utf8Pieces) return ReadEach(Reader, lines, each);
    TUtf8PieceReader text(Reader);
    ReadEach(text, lines, each);
  }

private:
  template <class TReader>
  void ReadEach(TReader& reader, TLineAppender& lines, const std::function<void(std::int64_t, TLoadResult)>& each) {
    for (std::int64_t record = 0; record < Count.Records; ++record) {
      lines.Clear();
      each(record, AppendLines(reader, lines, true, Count.Text));
    }
  }

  const TDataFile& File;
  TPieceReader& Reader;
  TQuoteCount& Count;
  TQuoteIndexReader& Index;
  TScanPoints& Points;
};

// Draws among `source`'s records (at least one) and reads the one chosen; `reached` false
// when it could not be read.
TLoadResult DrawFrom(TRecordSource& source, const TFileStamp& stamp, bool keepCount, TQuoteRecord& window,
                     std::uint64_t seed, TLineAppender& lines, bool& reached) {
  if (!DrawLeavesRecordsOut()) {
    window.RecordIndex = DrawRecordIndex(seed, source.Records());
    TLoadResult result;
    reached = source.Read(window.RecordIndex, lines, result);
    return result;
  }
  const TDrawOutcome drawn = DrawLeavingOut(source, stamp, keepCount, seed, lines);
  window.RecordIndex = drawn.Record;
  window.Fitting = drawn.Fitting;
  window.NoneFits = drawn.NoneFits;
  reached = drawn.Reached;
  return drawn.Result;
}

// One quote file: count, draw, read.
TLoadResult LoadFromFile(const TDataFile& file, TQuoteRecord& window, std::uint64_t seed, TLineAppender& lines) {
  TPieceReader reader = file.Reader();
  TQuoteIndexReader index;
  TScanPoints points;
  TQuoteCount count = CountRecords(reader, file, index, points);
  window.RecordCount = std::max<std::int64_t>(count.Records, 1);
  window.RecordIndex = 0;
  if (count.Records == 0) return TLoadResult::NoLines;
  bool reached;
  TFileRecords records(file, reader, count, index, points);
  const TLoadResult result = DrawFrom(records, StampOf(file.St), true, window, seed, lines, reached);
  if (reached || !count.Indexed) return result;
  // The index and the file disagree after all (nothing was read): scan as if there were none.
  lines.Clear();
  if (!reader.Rewind()) return TLoadResult::NoLines;
  count = CountByScan(reader, file, points, StrfileCountBeside(file));
  window.RecordCount = std::max<std::int64_t>(count.Records, 1);
  window.RecordIndex = 0;
  if (count.Records == 0) return TLoadResult::NoLines;
  return DrawFrom(records, StampOf(file.St), true, window, seed, lines, reached);
}

// The quote files of a directory as one pool of records, numbered file after file. Files that
// are not regular text files are passed over, and so are those that cannot be read through
// (one whose reading would wait, or that does not end), and a second name for a file already
// in the pool (fortune's ".u8" links).
class TPoolRecords final : public TRecordSource {
public:
  TPoolRecords(const std::string& dir, std::int64_t deadline) : Deadline(deadline) {
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const std::string& name : QuoteDirectoryNames(dir)) {
      std::string path = dir + "/" + name;
      TDataFile file(path, Deadline);
      if (file.Fd < 0 || !seen.insert({file.St.st_dev, file.St.st_ino}).second || !IsQuoteFileText(file.Fd)) continue;
      TPieceReader reader = file.Reader();
      TQuoteIndexReader index;
      TScanPoints points;
      const std::int64_t records = CountRecords(reader, file, index, points).Records;
      if (file.Limit.Error) continue;
      Members.push_back({std::move(path), records});
      Total += records;
    }
  }
  bool Empty() const { return Members.empty(); }
  std::int64_t Records() const override { return Total; }
  // The member's own draw is fixed by the record wanted: it is counted again, then read.
  bool Read(std::int64_t record, TLineAppender& lines, TLoadResult& result) override {
    result = TLoadResult::NoLines;
    for (const TMember& member : Members) {
      if (record >= member.Records) {
        record -= member.Records;
        continue;
      }
      bool reached = false;
      const bool readThrough = Each(member, [&](TFileRecords& records) {
        reached = record < records.Records() && records.Read(record, lines, result);
        if (!reached) reached = records.ReadAfterScan(record, lines, result);
      });
      if (readThrough) return reached;
      lines.Clear();
      result = TLoadResult::NoLines;
      return false;
    }
    return false;
  }
  void ForEach(TLineAppender& lines, const std::function<void(std::int64_t, TLoadResult)>& each) override {
    std::int64_t first = 0;
    for (const TMember& member : Members) {
      Each(member, [&](TFileRecords& records) {
        records.ForEach(lines, [&](std::int64_t record, TLoadResult result) {
          if (record < member.Records) each(first + record, result);
        });
      });
      first += member.Records;
    }
  }

private:
  struct TMember {
    std::string Path;
    std::int64_t Records;
  };
  // Opens and counts the member, and hands its records to `use`; false when it could not be
  // read through.
  bool Each(const TMember& member, const std::function<void(TFileRecords&)>& use) const {
    TDataFile file(member.Path, Deadline);
    if (file.Fd < 0) return false;
    TPieceReader reader = file.Reader();
    TQuoteIndexReader index;
    TScanPoints points;
    TQuoteCount count = CountRecords(reader, file, index, points);
    TFileRecords records(file, reader, count, index, points);
    use(records);
    return !file.Limit.Error;
  }

  std::int64_t Deadline;
  std::vector<TMember> Members;
  std::int64_t Total = 0;
};

// The quote files of a directory as one pool: counted one by one, drawn over all records, and
// the chosen record read from its file.
TLoadResult LoadFromDirectory(const std::string& dir, const struct stat& st, TQuoteRecord& window, std::uint64_t seed,
                              TLineAppender& lines, std::int64_t deadline) {
  TPoolRecords pool(dir, deadline);
  if (pool.Empty()) return TLoadResult::NoLines;  // as a file that cannot be opened
  window.RecordCount = std::max<std::int64_t>(pool.Records(), 1);
  window.RecordIndex = 0;
  if (pool.Records() == 0) return TLoadResult::NoLines;
  bool reached;
  return DrawFrom(pool, StampOf(st), false, window, seed, lines, reached);
}

// A load's report from its result; `empty` says why a file that opened gave no lines.
TLoadReport Report(TLoadResult result, const char* empty) {
  switch (result) {
    case TLoadResult::Loaded: return {result, ""};
    case TLoadResult::TooLarge: return {result, "more than 4 MiB"};
    case TLoadResult::NoLines: break;
  }
  return {result, empty};
}

// Why reading a file that opened failed, in words for its message.
std::string ReadReason(int error) {
  if (error == EAGAIN || error == EWOULDBLOCK) return "reading it would wait for data";
  if (error == ETIME) return "it did not end within a second";
  return SystemReason(error);
}

// The report of a load whose file `file` opened: `result`, unless a read of it failed, which
// leaves `lines` empty and says why.
TLoadReport ReportRead(const TDataFile& file, TLoadResult result, TLineAppender& lines, const char* empty) {
  if (!file.Limit.Error) return Report(result, empty);
  lines.Clear();
  return {TLoadResult::NoLines, ReadReason(file.Limit.Error)};
}

TLoadReport ReadAddressLines(const TDataFile& file) {
  TLineAppender lines(AddressLines);
  TPieceReader reader = file.Reader();
  TTextCheck check;
  AddressText = CheckText(reader, check);
  TLoadResult result;
  if (!NeedsUtf8Pieces(AddressText, check)) {
    result = AppendLines(reader, lines, false, AddressText);
  } else {
    TUtf8PieceReader text(reader);
    result = AppendLines(text, lines, false, AddressText);
  }
  return ReportRead(file, result, lines, "holds no lines");
}

}  // namespace

TLoadResult LoadAddressFile() { return LoadAddressBlock().Result; }

TLoadReport LoadAddressBlock() {
  AddressLines = nullptr;
  AddressText = TTextKind::Ascii;
  TDataFile file(DataPathOnHost(AddressPath), LoadDeadline());
  if (file.Fd < 0) return {TLoadResult::NoLines, file.Why};
  return ReadAddressLines(file);
}

std::int64_t DrawRecordIndex(std::uint64_t seed, std::int64_t count) {
  if (count <= 1) return 0;
  std::mt19937_64 generator(seed);
  return static_cast<std::int64_t>(generator() % static_cast<std::uint64_t>(count));
}

TLoadResult LoadQuoteFile(TQuoteRecord& window) { return LoadQuoteBlock(window).Result; }
TLoadResult LoadQuoteFile(TQuoteRecord& window, std::uint64_t seed) { return LoadQuoteBlock(window, seed).Result; }

TLoadReport LoadQuoteBlock(TQuoteRecord& window) {
  return LoadQuoteBlock(window, static_cast<std::uint64_t>(std::time(nullptr)));
}

TLoadReport LoadQuoteBlock(TQuoteRecord& window, std::uint64_t seed) {
  TLineAppender lines(QuoteLines);
  window.Fitting = -1;
  window.NoneFits = false;
  QuoteText = TTextKind::Ascii;
  const std::string host = DataPathOnHost(QuotePath);
  struct stat st;
  if (!host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Report(LoadFromDirectory(host, st, window, seed, lines, LoadDeadline()),
                  "holds no quote file with a record of lines");
  TDataFile file(host, LoadDeadline());
  if (file.Fd < 0) return {TLoadResult::NoLines, file.Why};
  return ReportRead(file, LoadFromFile(file, window, seed, lines), lines, "the record drawn holds no lines");
}
