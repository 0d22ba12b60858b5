// Counting a quote file's records: from its index, or by a scan that writes one.
#include "engine/QuoteCount.h"

#include <sys/stat.h>

#include <limits>
#include <string_view>
#include <vector>

#include "engine/ScanPointCheck.h"
#include "engine/SharedState.h"
#include "engine/SlicedScan.h"
#include "engine/StrfileIndex.h"
#include "engine/Utf8Pieces.h"
#include "win/FileIo.h"

namespace {

// What the index keeps of how its file was read (QuoteIndex.h), in one byte: whether the text
// was looked at (bit 0), its kind (bits 1 and 2) and where the rule cut its long lines (bit
// 3), which its counts and points are of. "CP1252" reads every file by the cut after bytes
// without looking, and takes any index of that cut; the other settings take only an index
// whose text was looked at.
constexpr std::uint8_t LookedBit = 1, ClustersBit = 8;
std::uint8_t TextByte(const TQuoteCount& count, bool looked) {
  return static_cast<std::uint8_t>((looked ? LookedBit | static_cast<int>(count.Text) << 1 : 0) |
                                   (count.Rule.Cut == TPieceCut::Clusters ? ClustersBit : 0));
}
bool TextFromByte(std::uint8_t byte, TQuoteCount& count) {
  count.Rule.Cut = byte & ClustersBit ? TPieceCut::Clusters : TPieceCut::Bytes;
  if (Charset == TCharset::Cp1252) return count.Rule.Cut == TPieceCut::Bytes;
  count.Text = static_cast<TTextKind>((byte >> 1) & 3);
  return (byte & LookedBit) && count.Rule.Cut == PieceCutOf(count.Text);
}

// The format of a file whose pieces the tally holds: by TRecordTally::Format, unless a strfile
// index beside it counts as many records as the file has in the "%" format, which makes it a
// "%" file whatever its "~" lines.
TRecordFormat FileFormat(const TRecordTally& tally, const TStrfileCount& strfile) {
  if (strfile && *strfile == tally.Records(TRecordFormat::Percent)) return TRecordFormat::Percent;
  return tally.Format();
}

// Whether the strfile index beside a "%" file counts its records and says they are rotated.
bool RotatedByStrfile(const TDataFile& file, const TQuoteCount& count) {
  return count.Rule.Format == TRecordFormat::Percent && StrfileRotated(file.Path + ".dat", count.Records);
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

}  // namespace

TStrfileCount StrfileCountBeside(const TDataFile& file) { return StrfileRecordCount(file.Path + ".dat"); }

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
  TScanPointList held;
  if (looking) reader.Watch(&check);
  TRecordTally tally = ScanWholeFile(reader, file.Fd, file.Limit.Size, looking ? &check : nullptr,
                                     marked ? static_cast<TScanPointSink&>(held) : sinks);
  reader.Watch(nullptr);
  TQuoteCount count;
  count.Text = looking ? check.Kind() : TTextKind::Ascii;
  count.Rule.Cut = PieceCutOf(count.Text);
  // The pieces of the cut at clusters differ from those counted only after a mark or in a
  // long line: such a file is counted again by its own rule, its block starts noted afresh. A
  // file with long lines is scanned in one pass from the start: the slices' states are of the
  // cut after bytes.
  if (count.Rule.Cut == TPieceCut::Clusters && (check.Bom() || check.LongLine())) {
    if (!reader.Rewind()) return count;
    if (!marked) index.Begin(StampOf(file.St));  // it has had the plain rule's block starts
    points = TScanPoints{};
    if (!check.LongLine()) {
      reader.SkipByteOrderMark(true);
      tally = ScanWholeFile(reader, file.Fd, file.Limit.Size, nullptr, sinks, true);
    } else {
      TUtf8PieceReader pieces(reader);
      tally = pieces.ScanSeparators(std::numeric_limits<std::int64_t>::max(), &sinks);
    }
  } else {
    for (const TScanPoint& point : held.Points) sinks.Note(point);
  }
  count.Rule.Format = FileFormat(tally, strfile);
  count.Records = tally.Records(count.Rule.Format);
  count.Rotated = RotatedByStrfile(file, count);
  // The index keeps one count per point, that of the format the pieces tell; a "%" file by its
  // strfile index alone is scanned each time.
  struct stat after;
  if (!reader.ReadFailed() && count.Rule.Format == tally.Format() && fstat(file.Fd, &after) == 0)
    index.Commit(tally, StampOf(after), TextByte(count, looking));
  return count;
}

TQuoteCount CountRecords(TPieceReader& reader, const TDataFile& file, TQuoteIndexReader& index, TScanPoints& points) {
  const TStrfileCount strfile = StrfileCountBeside(file);
  if (index.Open(StampOf(file.St)) && !(strfile && index.Format() == TRecordFormat::Tilde)) {
    TQuoteCount count{{TPieceCut::Bytes, index.Format()}, index.Records(), true};
    if (TextFromByte(index.Text(), count) &&
        IndexAgreesWithFile(index, reader, file.Fd, count.Rule.Cut == TPieceCut::Clusters)) {
      count.Rotated = RotatedByStrfile(file, count);
      return count;
    }
  }
  return CountByScan(reader, file, points, strfile);
}
