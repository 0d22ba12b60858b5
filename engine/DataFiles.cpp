// The address and quote file loaders.
#include "engine/DataFiles.h"

#include <sys/stat.h>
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

#include "engine/DataFile.h"
#include "engine/LineList.h"
#include "engine/QuoteCount.h"
#include "engine/QuoteIndex.h"
#include "engine/QuoteDraw.h"
#include "engine/QuoteMatch.h"
#include "engine/QuotePool.h"
#include "engine/ScanPointCheck.h"
#include "engine/SharedState.h"
#include "engine/StrfileIndex.h"
#include "engine/TextCharset.h"
#include "engine/TextPieces.h"
#include "engine/WordChecksum.h"
#include "engine/ShownText.h"
#include "win/FileIo.h"
#include "win/FileReason.h"

namespace {

// Appends the pieces that follow as lines, as they will be shown (ShownText.h); stops at the
// end of the data, or, when `toSeparator`, after the next separator (which is not stored, and
// is told from the bytes as they are, as the counting scan tells it). A fortune record may follow further separators
// (records without lines, which are no records): those are passed over first. A block that
// passes the limit is not read further and leaves the list empty.
TLoadResult AppendLines(TPieceReader& reader, TLineAppender& lines, bool toSeparator, TShownText shown) {
  char piece[PieceMax];
  bool any = false;
  bool leading = toSeparator && reader.Format() == TRecordFormat::Percent;
  while (std::size_t n = reader.NextPiece(piece)) {
    const bool separator = toSeparator && reader.IsSeparatorPiece(piece, n);
    if (leading && separator) continue;
    leading = false;
    if (separator) break;
    n = shown.Take(piece, n);
    if (!lines.Append(piece, StoredLength(piece, n))) {
      lines.Clear();
      return TLoadResult::TooLarge;
    }
    any = true;
  }
  return any ? TLoadResult::Loaded : TLoadResult::NoLines;
}


// Reads record `record` of the counted file into `lines`; nothing when it could not be
// reached (the file changed under the load), and `reached` false.
TLoadResult ReadRecord(const TDataFile& file, TPieceReader& reader, const TQuoteCount& count, TQuoteIndexReader& index,
                       const TScanPoints& points, std::int64_t record, TLineAppender& lines, bool& reached) {
  QuoteText = count.Text;
  reached = false;
  reader.SetRule(count.Rule);
  if (record == 0) {
    if (!reader.Rewind()) return TLoadResult::NoLines;
  } else {
    TScanPoint from;
    if (count.Indexed) {
      if (!index.PointBefore(record, from) || PointShownByFile(file.Fd, count.Rule.Cut, from) != TPointShown::Yes)
        return TLoadResult::NoLines;
    } else if (const TScanPoint* point = points.Before(count.Rule.Format, record)) {
      from = *point;
    } else {
      return TLoadResult::NoLines;
    }
    if (!reader.SeekTo(from) || reader.Skip(record).Events(count.Rule.Format) < record) return TLoadResult::NoLines;
  }
  reached = true;
  return AppendLines(reader, lines, true, TShownText(count.Text, count.Rotated));
}

// One opened quote file: its data file, its reader, its quote index, the block starts of its
// counting scan and its count, as records to draw from. A read that the index placed and the
// file's bytes do not bear out (the two disagree after all) counts the file again by a scan, as
// if there were no index, and reads once more.
class TQuoteFile final : public TRecordSource {
public:
  TQuoteFile(const std::string& path, std::int64_t deadline) : Data(path, deadline), Reader(Data.Reader()) {}
  const TDataFile& File() const { return Data; }
  // Counts its records (Records), from its index or by a scan.
  void CountRecords() { Count = ::CountRecords(Reader, Data, Index, Points); }

  std::int64_t Records() const override { return Count.Records; }
  bool Read(std::int64_t record, TLineAppender& lines, TLoadResult& result) override {
    bool reached;
    result = ReadRecord(Data, Reader, Count, Index, Points, record, lines, reached);
    if (reached || !Count.Indexed) return reached;
    lines.Clear();
    result = TLoadResult::NoLines;
    if (!Reader.Rewind()) return false;
    Count = CountByScan(Reader, Data, Points, StrfileCountBeside(Data));
    if (record >= Count.Records) return false;
    result = ReadRecord(Data, Reader, Count, Index, Points, record, lines, reached);
    return reached;
  }
  void ForEach(TLineAppender& lines, const std::function<void(std::int64_t, TLoadResult)>& each) override {
    QuoteText = Count.Text;
    Reader.SetRule(Count.Rule);
    if (!Reader.Rewind()) return;
    for (std::int64_t record = 0; record < Count.Records; ++record) {
      lines.Clear();
      each(record, AppendLines(Reader, lines, true, TShownText(Count.Text, Count.Rotated)));
    }
  }

private:
  TDataFile Data;
  TPieceReader Reader;
  TQuoteIndexReader Index;
  TScanPoints Points;
  TQuoteCount Count;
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
  window.NoneMatches = drawn.NoneMatches;
  window.Matched = MatchSet() ? MatchWords() : "";
  reached = drawn.Reached;
  return drawn.Result;
}

// One quote file: count, draw, read. The count the window shows is the one the read went by.
TLoadResult LoadFromFile(TQuoteFile& quotes, TQuoteRecord& window, std::uint64_t seed, TLineAppender& lines) {
  quotes.CountRecords();
  window.RecordCount = std::max<std::int64_t>(quotes.Records(), 1);
  window.RecordIndex = 0;
  if (quotes.Records() == 0) return TLoadResult::NoLines;
  bool reached;
  const TLoadResult result = DrawFrom(quotes, StampOf(quotes.File().St), true, window, seed, lines, reached);
  window.RecordCount = std::max<std::int64_t>(quotes.Records(), 1);
  return result;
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
      TQuoteFile quotes(path, Deadline);
      const TDataFile& file = quotes.File();
      if (file.Fd < 0 || !seen.insert({file.St.st_dev, file.St.st_ino}).second || !IsQuoteFileText(file.Fd)) continue;
      quotes.CountRecords();
      if (file.Limit.Error) continue;
      const std::int64_t records = quotes.Records();
      Members.push_back({std::move(path), name, records});
      Total += records;
      AddToSum(name, StampOf(file.St), records);
    }
  }
  bool Empty() const { return Members.empty(); }
  // The pool's stamp, which keys its history: the directory's identity, and in place of its
  // own size and times (which an edit of a member in place leaves as they were) a sum of every
  // member's name, identity, size, times and record count, so that any change of a member
  // starts the pool's history afresh, as a changed file does its own.
  TFileStamp Stamp(const struct stat& dir) const {
    TFileStamp stamp = StampOf(dir);
    TWordChecksum sum = MemberSum;
    sum.Add(static_cast<std::uint64_t>(stamp.ModifiedNs));
    sum.Add(static_cast<std::uint64_t>(stamp.ChangedNs));
    stamp.Size = static_cast<std::int64_t>(Members.size());
    stamp.ModifiedNs = static_cast<std::int64_t>(sum.H);
    sum.Add(static_cast<std::uint64_t>(Total));
    stamp.ChangedNs = static_cast<std::int64_t>(sum.H);
    return stamp;
  }
  std::int64_t Records() const override { return Total; }
  // The name of the file that holds pool record `record`.
  const std::string& NameOf(std::int64_t record) const {
    for (const TMember& member : Members) {
      if (record < member.Records) return member.Name;
      record -= member.Records;
    }
    return Members.back().Name;
  }
  // The member's own draw is fixed by the record wanted: it is counted again, then read.
  bool Read(std::int64_t record, TLineAppender& lines, TLoadResult& result) override {
    result = TLoadResult::NoLines;
    for (const TMember& member : Members) {
      if (record >= member.Records) {
        record -= member.Records;
        continue;
      }
      bool reached = false;
      const bool readThrough = Each(member, [&](TQuoteFile& quotes) {
        reached = record < quotes.Records() && quotes.Read(record, lines, result);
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
      Each(member, [&](TQuoteFile& quotes) {
        quotes.ForEach(lines, [&](std::int64_t record, TLoadResult result) {
          if (record < member.Records) each(first + record, result);
        });
      });
      first += member.Records;
    }
  }

private:
  struct TMember {
    std::string Path;
    std::string Name;
    std::int64_t Records;
  };
  // Opens and counts the member, and hands its records to `use`; false when it could not be
  // read through.
  bool Each(const TMember& member, const std::function<void(TQuoteFile&)>& use) const {
    TQuoteFile quotes(member.Path, Deadline);
    if (quotes.File().Fd < 0) return false;
    quotes.CountRecords();
    use(quotes);
    return !quotes.File().Limit.Error;
  }

  void AddToSum(const std::string& name, const TFileStamp& stamp, std::int64_t records) {
    std::string padded = name;
    padded.resize((name.size() + 8) / 8 * 8, '\0');  // every byte in a word, and one NUL at least
    MemberSum.AddWords(padded.data(), padded.size());
    MemberSum.AddWords(&stamp, sizeof stamp);
    MemberSum.Add(static_cast<std::uint64_t>(records));
  }

  std::int64_t Deadline;
  TWordChecksum MemberSum{0x5A5542504F4F4C31ull};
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
  const TLoadResult result = DrawFrom(pool, pool.Stamp(st), false, window, seed, lines, reached);
  window.Member = pool.NameOf(window.RecordIndex);
  return result;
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
  const TLoadResult result = AppendLines(reader, lines, false, TShownText(AddressText, false));
  return ReportRead(file, result, lines, "holds no lines");
}

}  // namespace

TTextKind CheckText(TPieceReader& reader, TTextCheck& check) {
  if (Charset == TCharset::Cp1252) return TTextKind::Ascii;
  reader.SetRule({TPieceCut::Clusters});
  reader.Rewind();
  reader.Watch(&check);  // the count's one pass looks at the text on its way
  reader.Count();
  reader.Watch(nullptr);
  reader.SetRule({PieceCutOf(check.Kind())});
  reader.Rewind();
  return check.Kind();
}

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
  window.NoneMatches = false;
  window.Matched.clear();
  window.Member.clear();
  QuoteText = TTextKind::Ascii;
  const std::string host = DataPathOnHost(QuotePath);
  struct stat st;
  if (!host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Report(LoadFromDirectory(host, st, window, seed, lines, LoadDeadline()),
                  "holds no quote file with a record of lines");
  TQuoteFile quotes(host, LoadDeadline());
  if (quotes.File().Fd < 0) return {TLoadResult::NoLines, quotes.File().Why};
  const TLoadResult result = LoadFromFile(quotes, window, seed, lines);
  return ReportRead(quotes.File(), result, lines, "the record drawn holds no lines");
}
