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
  if (strfile && strfile->Records == tally.Records(TRecordFormat::Percent)) return TRecordFormat::Percent;
  return tally.Format();
}

// Whether the strfile index beside a "%" file counts its records and says they are rotated.
bool RotatedByStrfile(const TStrfileCount& strfile, const TQuoteCount& count) {
  return count.Rule.Format == TRecordFormat::Percent && strfile && strfile->Rotated && strfile->Records == count.Records;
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

// How far back the check of an index's last point reads for the lines it stands in: a point in
// a line longer than that (a last record of one long line) is taken as the index keeps it, so
// that no indexed draw reads such a line back to its start.
constexpr std::int64_t EndCheckBytes = static_cast<std::int64_t>(TPieceReader::DefaultBlockSize);

// Whether an index that passed its own checks agrees with the file where that is quick to see:
// its last point is one of the file's, and the data ends within that point's block with the
// record count the index gives (and, for a fortune file, no "~" separator there).
bool IndexAgreesWithFile(TQuoteIndexReader& index, TPieceReader& reader, int fd) {
  TScanPoint last;
  if (!index.LastPoint(last)) return false;
  const TRecordFormat format = index.Format();
  reader.SetFormat(format);
  if (PointShownByFile(fd, reader.Rule().Cut, last, EndCheckBytes) == TPointShown::No || !reader.SeekTo(last))
    return false;
  const TRecordTally tally = reader.Skip(index.Records() + 1);
  const bool agrees = reader.Offset() - last.Offset <= static_cast<std::int64_t>(TPieceReader::DefaultBlockSize) &&
                      !reader.ReadFailed() && tally.Records(format) == index.Records() &&
                      (format == TRecordFormat::Tilde || tally.Tildes == 0);
  return reader.Rewind() && agrees;
}

}  // namespace

TStrfileCount StrfileCountBeside(const TDataFile& file) { return ReadStrfileHeader(StrfileIndexPath(file.Path)); }

TQuoteCount CountByScan(TPieceReader& reader, const TDataFile& file, TScanPoints& points,
                        const TStrfileCount& strfile, bool keepIndex) {
  // An index not begun writes nothing (not even its directory) and takes no points.
  TQuoteIndexWriter index;
  if (keepIndex) index.Begin(StampOf(file.St));
  TBothSinks sinks(points, index);
  // The scan reads the whole file: the text check looks at it on the way. While the text is
  // looked at, the file is counted by the cut at clusters a UTF-8 file takes; one that turns
  // out to hold Windows-1252 text is counted again by the cut after bytes where its bytes above
  // 0x7F can make the two differ: in a line longer than a piece, and at a leading mark.
  TTextCheck check;
  const bool looking = Charset != TCharset::Cp1252;
  reader.SetRule({looking ? TPieceCut::Clusters : TPieceCut::Bytes});
  if (!reader.Rewind()) return {};
  if (looking) reader.Watch(&check);
  TRecordTally tally = ScanWholeFile(reader, file.Fd, file.Limit.Size, looking ? &check : nullptr, sinks);
  reader.Watch(nullptr);
  TQuoteCount count;
  count.Text = looking ? check.Kind() : TTextKind::Ascii;
  count.Rule.Cut = PieceCutOf(count.Text);
  if (count.Text == TTextKind::Cp1252 && looking && (check.Bom() || check.LongLine())) {
    reader.SetRule(count.Rule);
    if (!reader.Rewind()) return count;
    if (keepIndex) index.Begin(StampOf(file.St));
    points = TScanPoints{};
    tally = ScanWholeFile(reader, file.Fd, file.Limit.Size, nullptr, sinks);
  }
  reader.SetRule(count.Rule);
  count.Rule.Format = FileFormat(tally, strfile);
  count.Records = tally.Records(count.Rule.Format);
  count.Rotated = RotatedByStrfile(strfile, count);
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
    if (TextFromByte(index.Text(), count)) {
      reader.SetRule(count.Rule);
      if (IndexAgreesWithFile(index, reader, file.Fd)) {
        count.Rotated = RotatedByStrfile(strfile, count);
        return count;
      }
    }
  }
  return CountByScan(reader, file, points, strfile);
}
