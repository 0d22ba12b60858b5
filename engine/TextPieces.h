// The piece reader: a data file read the way the platform's text mode presents it and cut
// into pieces by the reading rule (ReadingRule.h), and the separator scan that counts and
// skips records a block at a time through the vector scan of BlockScan.h, falling back, for a
// block with a line too long for it, on a careful scan piece by piece. A UTF-8 file's long
// lines are cut by its own reader (Utf8Pieces.h), whose scan hands each of them over
// (ScanUntilLong).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>
#include <string_view>

#include "engine/ReadLimit.h"
#include "engine/ReadingRule.h"

class TTextCheck;

// The length of the line stored for a piece of `length` bytes: without its line feed, cut at
// a NUL byte (stored text is zero-terminated), and without trailing spaces (0x20), though the
// first character always stays.
std::size_t StoredLength(const char* piece, std::size_t length);

// What the pieces of a scan held, for both formats at once, since which one a file is, is
// known only at the scan's end.
struct TRecordTally {
  std::int64_t Tildes = 0;    // Tilde separators
  std::int64_t Percents = 0;  // Percent separators
  // Percent separators that close a record with lines (the piece before is no Percent
  // separator): record k of a fortune file begins after the k-th of them, past any further
  // separators.
  std::int64_t Closings = 0;
  bool AnyPiece = false;      // at least one piece was read
  bool LastIsTilde = false;   // the last piece read is a Tilde separator
  bool AfterPercent = true;   // the last piece read is a Percent separator, or none was read

  // Takes in one whole piece, of `first` and `textLength` (as for IsSeparator).
  void Add(unsigned char first, std::size_t textLength) {
    AnyPiece = true;
    LastIsTilde = IsSeparator(TRecordFormat::Tilde, first, textLength);
    if (LastIsTilde) ++Tildes;
    const bool percent = IsSeparator(TRecordFormat::Percent, first, textLength);
    if (percent) {
      ++Percents;
      if (!AfterPercent) ++Closings;
    }
    AfterPercent = percent;
  }
  TRecordFormat Format() const { return Tildes == 0 && Percents > 0 ? TRecordFormat::Percent : TRecordFormat::Tilde; }
  // The events a draw counts to reach record k of `format`: the k-th ends the record before.
  std::int64_t Events(TRecordFormat format) const { return format == TRecordFormat::Percent ? Closings : Tildes; }
  // Records in `format`. A ZUB file has one more than its separators unless the last piece is
  // one (a file without pieces is one empty record); a fortune file one more than its
  // closings when its last piece is text.
  std::int64_t Records(TRecordFormat format) const {
    if (format == TRecordFormat::Percent) return Closings + (AfterPercent ? 0 : 1);
    return Tildes + (LastIsTilde ? 0 : 1);
  }
};

// A place in the file where a reading block began, with the scan's state there, so that a
// later scan can resume from it instead of from the start of the file.
struct TScanPoint {
  std::int64_t Offset = 0;  // file offset of the block
  TRecordTally Tally;       // what the pieces completed before it held
  std::size_t Carry = 0;    // bytes of the piece it continues
  unsigned char First = 0;  // that piece's first character
};

// Takes the block starts a scan offers.
class TScanPointSink {
public:
  virtual ~TScanPointSink() = default;
  virtual void Note(const TScanPoint& point) = 0;
};

// Told of every block NextPiece reads into: its offset and the bytes of the piece being read
// that came before it.
class TBlockStartSink {
public:
  virtual ~TBlockStartSink() = default;
  virtual void BlockStart(std::int64_t offset, std::size_t pieceBytes) = 0;
};

// Where ScanUntilLong ended: at the end of the data, at its limit, or before a piece the plain
// rule would cut at PieceMax characters.
enum class TScanEnd : std::uint8_t { Data, Limit, LongPiece };

// Every block start of one scan, in order.
struct TScanPointList final : TScanPointSink {
  std::vector<TScanPoint> Points;
  void Note(const TScanPoint& point) override { Points.push_back(point); }
};

// The block starts of one scan, at most MaxPoints of them, evenly spread: when the list is
// full every second point is dropped and only every second block is noted from then on.
class TScanPoints final : public TScanPointSink {
public:
  static constexpr std::size_t MaxPoints = 1024;
  void Note(const TScanPoint& point) override;
  // The last point before the event numbered `event` (1 for the first) of `format`, if any.
  const TScanPoint* Before(TRecordFormat format, std::int64_t event) const;
  std::size_t Size() const { return Count; }

private:
  TScanPoint Points[MaxPoints];
  std::size_t Count = 0;
  std::int64_t Seen = 0;    // blocks offered
  std::int64_t Stride = 1;  // blocks per point
};

class TPieceReader {
public:
  // Also the spacing of the quote index's points, which are block starts.
  static constexpr std::size_t DefaultBlockSize = 64 * 1024;

  // Reads from the open file `fd` (not owned) in blocks of `blockSize` bytes; its separators
  // are those of `format`.
  explicit TPieceReader(int fd, std::size_t blockSize = DefaultBlockSize,
                        TRecordFormat format = TRecordFormat::Tilde);

  TRecordFormat Format() const { return RecordFormat; }
  // The format whose separators later scans stop at and NextPiece's callers ask about.
  void SetFormat(TRecordFormat format) { RecordFormat = format; }
  // Whether the piece of `length` bytes just read by NextPiece is a separator.
  bool IsSeparatorPiece(const char* piece, std::size_t length) const {
    return ::IsSeparatorPiece(RecordFormat, piece, length);
  }

  // Reads the next piece into `piece` (room for PieceMax bytes, or null to discard it) and
  // returns its length, line feed included; 0 at the end of the data.
  std::size_t NextPiece(char* piece);

  // Reads pieces until the tally's events of the format (TRecordTally::Events) reach `limit`,
  // the last of them consumed, or the data ends, storing nothing; the tally, of both formats,
  // goes on from the point last sought (from nothing after Rewind). Whole blocks of ordinary
  // lines are scanned at once. With `points`, every block's start is offered to it.
  TRecordTally ScanSeparators(std::int64_t limit, TScanPointSink* points = nullptr);

  // Reads from now on only the bytes before `end`, each block by its offset (the file position
  // is left alone, so that readers on other threads may share the file), and takes `end` for
  // the end of the data without ending the piece it cuts.
  void StopAt(std::int64_t end);
  // Scans the whole rest, as ScanSeparators does without a limit, and returns the state at the
  // end: the tally of the pieces completed and the piece going on. False when the data ended
  // before the end StopAt set (the end of the file, a Ctrl-Z, a failed read).
  bool ScanToStop(TScanPointSink* points, TScanPoint& state);

  // ScanSeparators from `state` (its tally; no piece going on, or one begun in a block before
  // with the bytes CarriedBytes holds), for a reader that cuts long lines by a rule of its own:
  // it ends also before the piece the plain rule would cut at PieceMax characters (LongPiece),
  // that piece's bytes of earlier blocks in CarriedBytes and the rest unread, so that every
  // piece it took began a line. `state` is the state where it ended. At its Limit, the
  // separator that reached it may still go on (SeparatorGoesOn), for the caller to read.
  TScanEnd ScanUntilLong(std::int64_t limit, TScanPointSink* points, TScanPoint& state);
  std::string_view CarriedBytes() const { return {Carried, CarriedLength}; }
  bool SeparatorGoesOn() const { return SeparatorOpen; }
  // Tells `sink` (null: no one) of every block NextPiece reads into.
  void WatchBlockStarts(TBlockStartSink* sink) { Starts = sink; }

  // Whether a read failed (which ends the data as the end of the file would).
  bool ReadFailed() const { return Failed; }

  // Shows every block read from now on to `check` as it is on the file (null: no more).
  void Watch(TTextCheck* check) { Check = check; }
  // Holds every read to `limit` (not owned) and notes a failed one in it; null: no limit.
  void SetLimit(TReadLimit* limit) { Limit = limit; }

  // Takes a byte-order mark at the start of the file (which the caller knows is there) for no
  // data, from now on: the pieces of a UTF-8 file whose lines all fit a piece (Utf8Pieces.h).
  void SkipByteOrderMark(bool skip) { SkipMark = skip; }

  // Goes back to the start of the file; false when the file cannot seek.
  bool Rewind();
  // Goes to a block start noted by an earlier scan of this file, for a ScanSeparators that
  // goes on from there.
  bool SeekTo(const TScanPoint& point);

private:
  bool Refill();      // reads the next block as it is on the file
  bool RefillBefore();  // the same by its offset, up to the end StopAt set
  void PassMark();    // after a refill: a byte-order mark SkipByteOrderMark skips is passed
  void Look(std::size_t upTo);  // shows the block's bytes up to `upTo` to the text check
  void CleanBlock();  // drops the rest of the block's carriage returns, cuts it at a Ctrl-Z
  bool NextBlock(std::size_t pieceBytes);  // Refill and CleanBlock until a block holds data
  void HoldCarried(const char* p, std::size_t n, bool fresh);  // ScanUntilLong's carried bytes
  bool ScanBlockFast(TRecordTally& scan, std::int64_t limit, std::size_t& carry, unsigned char& first,
                     bool& stopped);
  bool ScanBlockCareful(TRecordTally& scan, std::int64_t limit, std::size_t& carry, unsigned char& first);
  // Counts the piece of `first` and `textLength` that just ended; true when it brings the
  // events to the limit.
  bool EndPiece(TRecordTally& scan, std::int64_t limit, unsigned char first, std::size_t textLength) const;
  // ScanSeparators up to its limit or the end of the data, the last piece left going on in
  // `state`; true when the limit was reached.
  bool ScanOn(std::int64_t limit, TScanPointSink* points, TScanPoint& state);
  bool FinishFastBlock(TRecordTally& scan, TRecordTally local, const char* s, std::ptrdiff_t lastLfOffset,
                       std::int64_t tildes, std::int64_t percents, std::int64_t closings, std::size_t& carry,
                       unsigned char& first);

  int Fd;
  std::size_t BlockSize;
  TRecordFormat RecordFormat;
  // Page-aligned: the kernel copies into it a little faster.
  struct TPageFree {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{4096}); }
  };
  std::unique_ptr<char[], TPageFree> Buf;
  std::size_t Pos = 0;           // next unread byte of the block
  std::size_t End = 0;           // end of the block's data
  std::int64_t BlockOffset = 0;  // file offset of the block
  std::int64_t NextOffset = 0;   // file offset of the next read
  TScanPoint Resume;             // the state a scan starts in
  bool Raw = false;              // the block from Pos on may still hold carriage returns and Ctrl-Z
  bool Ended = false;            // no more data: end of file, read error or Ctrl-Z
  bool Failed = false;           // a read error ended it
  TTextCheck* Check = nullptr;   // told of every block read, as it is on the file
  std::size_t Looked = 0;        // bytes of the block shown to it
  TReadLimit* Limit = nullptr;
  std::int64_t Stop = -1;        // StopAt's end; -1: none
  bool Stopped = false;          // the reads came to it
  bool SkipMark = false;         // the first three bytes of the file are no data
  bool HandOver = false;         // ScanUntilLong: a piece cut at PieceMax ends the scan before it
  bool LongAhead = false;        // it did
  bool LongBlock = false;        // the vector scan found a long line in this block
  bool SeparatorOpen = false;    // its limit-th separator goes on from Pos
  char Carried[PieceMax];        // the bytes of the piece going on, from blocks before
  std::size_t CarriedLength = 0;
  TBlockStartSink* Starts = nullptr;
};
