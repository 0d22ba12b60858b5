// The piece reader: a data file read the way the platform's text mode presents it and cut into
// pieces by a reading rule (ReadingRule.h), for its lines (NextPiece), to count its records
// (Count) and to skip to one (Skip). Runs of lines that fit a piece are taken a block at a
// time by the vector scan of BlockScan.h; a long line is cut piece by piece by the rule's cut.
// Before the next block is read, the piece not yet ended is moved to the front of the buffer,
// so that the buffer always begins at a piece start and holds that piece whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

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

  // Reads from the open file `fd` (not owned) by `rule`, in blocks of `blockSize` bytes, from
  // its start.
  TPieceReader(int fd, TReadingRule rule, std::size_t blockSize = DefaultBlockSize);

  const TReadingRule& Rule() const { return ReadRule; }
  TRecordFormat Format() const { return ReadRule.Format; }
  // The rule from the next Rewind or SeekTo on; the format at once.
  void SetRule(TReadingRule rule) { ReadRule = rule; }
  void SetFormat(TRecordFormat format) { ReadRule.Format = format; }
  bool IsSeparatorPiece(const char* piece, std::size_t length) const { return ReadRule.IsSeparatorPiece(piece, length); }

  // Reads the next piece into `piece` (room for PieceMax bytes, or null to discard it) and
  // returns its length, line feed included; 0 at the end of the data.
  std::size_t NextPiece(char* piece);

  // Counting: reads every piece to the end of the data and returns the tally, which goes on
  // from the point last sought (from nothing after Rewind). With `points`, every block's
  // start is offered to it with the state there.
  TRecordTally Count(TScanPointSink* points = nullptr);
  // Skipping: reads pieces until the tally's events of the format (TRecordTally::Events)
  // reach `events`, the last of them taken, or the data ends; the tally as Count's.
  TRecordTally Skip(std::int64_t events);

  // Reads from now on only the bytes before `end`, each block by its offset (the file position
  // is left alone, so that readers on other threads may share the file), and takes `end` for
  // the end of its count without ending the piece it cuts.
  void StopAt(std::int64_t end);
  // Counts up to that end and gives the state there (its Offset the end): the tally of the
  // pieces completed and the piece going on. The piece is ended by the bytes after the end
  // where the rule's cut needs them. False when the data ended before the end (the end of
  // the file, a Ctrl-Z, a failed read).
  bool CountToStop(TScanPointSink* points, TScanPoint& state);

  // Whether a read failed (which ends the data as the end of the file would).
  bool ReadFailed() const { return Failed; }
  // The file offset the next block is read from.
  std::int64_t Offset() const { return NextOffset; }

  // Shows every byte read from now on to `check` as it is on the file (null: no more).
  void Watch(TTextCheck* check) { Check = check; }
  // Holds every read to `limit` (not owned) and notes a failed one in it; null: no limit.
  void SetLimit(TReadLimit* limit) { Limit = limit; }

  // Goes back to the start of the file; false when the file cannot seek.
  bool Rewind() { return SeekTo(TScanPoint{}); }
  // Goes to a block start noted by a scan of this file by the same rule, for a scan that goes
  // on from there (the point held against the file first, ScanPointCheck.h). By the cut at
  // clusters the piece the point continues is read again from its start, Carry characters
  // before it; false when the bytes there show no such piece (a line feed or a Ctrl-Z among
  // them) or cannot be read. By the cut after bytes its length and first character's class,
  // which the point gives, stand for it. False too when the file cannot seek.
  bool SeekTo(const TScanPoint& point);

private:
  // A block start whose state waits for the end of the piece it stands in: at buffer index
  // At, Offset in the file; the one at the stop stands for the state CountToStop gives.
  struct TPending {
    std::int64_t Offset;
    std::size_t At;
    bool AtStop;
  };

  bool ReadBlock();    // moves the piece going on to the front and reads the next block after it
  void Look(std::size_t upTo);  // shows the buffer's bytes up to `upTo` to the text check
  void CleanRaw();     // the raw bytes shown, cut at a Ctrl-Z, their carriage returns dropped
  void PassMark();     // a byte-order mark the rule skips, at the file's start, is passed
  std::size_t ReadyPiece() const;  // the length of the piece at Pos, 0 when it needs more bytes
  std::size_t Take(char* piece);   // takes that piece, when it is ready
  bool ScanOn(std::int64_t limit);  // Count's and Skip's loop; true when the limit was reached
  bool ScanBlock(std::int64_t limit, bool& reached);  // the vector scan of the buffer's rest
  void Settle(std::size_t start, std::size_t length, bool last);  // the block starts in a piece
  void Note(const TPending& pending, const TScanPoint& point);
  std::size_t Chars(std::size_t from, std::size_t to) const;  // without carriage returns
  bool Reached(std::int64_t limit) const { return Tally.Events(ReadRule.Format) >= limit; }

  int Fd;
  TReadingRule ReadRule;
  std::size_t BlockSize;
  // Page-aligned: the kernel copies into it a little faster. It holds a block after the piece
  // going on and the bytes the cut looks at past a piece.
  struct TPageFree {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{4096}); }
  };
  std::unique_ptr<char[], TPageFree> Buf;
  std::size_t Pos = 0;           // the start of the next piece: the bytes before it are taken
  std::size_t End = 0;           // the end of the bytes read
  std::size_t RawFrom = 0;       // the bytes from it to End are as read (carriage returns, Ctrl-Z)
  std::size_t Looked = 0;        // the bytes before it were shown to the text check
  std::int64_t NextOffset = 0;   // the file offset of the next read
  TRecordTally Tally;            // the pieces taken since the point last sought
  bool Ended = false;            // no more bytes come: the data ended, or the reads reached Stop
  bool Stopped = false;          // the reads reached Stop
  bool Failed = false;           // a read failed
  bool MarkAhead = false;        // the bytes at Pos are the file's first, and the rule skips a mark
  std::int64_t Stop = -1;        // StopAt's end; -1: none
  std::int64_t Peek = -1;        // CountToStop reads up to it, past Stop, to end the piece there
  TTextCheck* Check = nullptr;
  TReadLimit* Limit = nullptr;
  TScanPointSink* Points = nullptr;  // Count's, while it counts
  std::vector<TPending> Pending;     // in file order
  TScanPoint StopState;              // CountToStop's, once settled
  bool StopSettled = false;
};
