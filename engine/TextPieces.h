// Reads a data file the way the platform's text mode presents it and cuts it into the pieces
// that make its lines. The rules, once:
//   - carriage returns are dropped wherever they stand; a Ctrl-Z (0x1A) ends the data;
//   - a piece runs up to and including a line feed, but never past 255 characters (dropped
//     carriage returns do not count), so a longer line comes in pieces of 255 and the rest,
//     and a line of exactly 255 characters is followed by an empty piece holding its line feed;
//   - every piece is a line of its own; in the quote file a piece that begins with "~" is a
//     separator, also when it is the second or later piece of a long line.
//
// Three paths read the quote file and must agree piece for piece and separator for
// separator: NextPiece (the records' lines), the whole-block scan of ScanSeparators (64 bytes
// at a time, built for the "~" rule) and its careful fallback (piece by piece). The engine
// tests hold all three against a plain reader written from the rules above (ReferencePieces
// and ReferenceRecords in tests/engine): a change to the rules goes there first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr std::size_t PieceMax = 255;

// How the quote file separates its records. The separator test lives in IsSeparator alone:
// NextPiece's callers, the careful scan and the tests' plain reader all ask it. A second
// format is one more value here and one more case in IsSeparator; the whole-block scan knows
// only Tilde (it looks for SeparatorMark after a line feed) and leaves any other format to
// the careful scan, until it is taught that format too.
enum class TRecordFormat {
  Tilde,  // a separator is a piece whose first character is SeparatorMark
};
constexpr char SeparatorMark = '~';

// Whether a piece is a separator, from its first character and its length without the line
// feed (the piece's whole length when it has none: the last line, or a cut at 255).
constexpr bool IsSeparator(TRecordFormat format, unsigned char first, std::size_t textLength) {
  switch (format) {
    case TRecordFormat::Tilde: return textLength > 0 && first == static_cast<unsigned char>(SeparatorMark);
  }
  return false;
}

// The same for a piece held whole, `length` bytes with its line feed.
constexpr bool IsSeparatorPiece(TRecordFormat format, const char* piece, std::size_t length) {
  if (length > 0 && piece[length - 1] == '\n') --length;
  return length > 0 && IsSeparator(format, static_cast<unsigned char>(piece[0]), length);
}

// The length of the line stored for a piece of `length` bytes: without its line feed, cut at
// a NUL byte (stored text is zero-terminated), and without trailing spaces (0x20), though the
// first character always stays.
std::size_t StoredLength(const char* piece, std::size_t length);

// A place in the file where a reading block began, with the scan's state there, so that a
// later scan can resume from it instead of from the start of the file.
struct TScanPoint {
  std::int64_t Offset = 0;      // file offset of the block
  std::int64_t Separators = 0;  // separators completed before it
  std::size_t Carry = 0;        // bytes of the piece it continues
  unsigned char First = 0;      // that piece's first character
};

// The block starts of one scan, at most MaxPoints of them, evenly spread: when the list is
// full every second point is dropped and only every second block is noted from then on.
class TScanPoints {
public:
  static constexpr std::size_t MaxPoints = 1024;
  void Note(const TScanPoint& point);
  // The last point before the separator numbered `separator` (1 for the first), if any.
  const TScanPoint* Before(std::int64_t separator) const;
  std::size_t Size() const { return Count; }

private:
  TScanPoint Points[MaxPoints];
  std::size_t Count = 0;
  std::int64_t Seen = 0;    // blocks offered
  std::int64_t Stride = 1;  // blocks per point
};

// The whole-block scan is built for more than one instruction set and uses the best the
// processor has; tests run each of them.
enum class TScanInstructions { Best, Baseline };
void SetScanInstructions(TScanInstructions set);

class TPieceReader {
public:
  static constexpr std::size_t DefaultBlockSize = 256 * 1024;

  // Reads from the open file `fd` (not owned) in blocks of `blockSize` bytes; its separators
  // are those of `format`.
  explicit TPieceReader(int fd, std::size_t blockSize = DefaultBlockSize,
                        TRecordFormat format = TRecordFormat::Tilde);

  TRecordFormat Format() const { return RecordFormat; }
  // Whether the piece of `length` bytes just read by NextPiece is a separator.
  bool IsSeparatorPiece(const char* piece, std::size_t length) const {
    return ::IsSeparatorPiece(RecordFormat, piece, length);
  }

  // Reads the next piece into `piece` (room for PieceMax bytes, or null to discard it) and
  // returns its length, line feed included; 0 at the end of the data.
  std::size_t NextPiece(char* piece);

  struct TSeparatorScan {
    std::int64_t Separators = 0;   // separator pieces read
    bool AnyPiece = false;         // at least one piece was read
    bool LastIsSeparator = false;  // the last piece read is a separator
  };
  // Reads pieces until `limit` separators have been read (the last of them consumed) or the
  // data ends, storing nothing. Whole blocks of ordinary lines are scanned at once.
  // With `points`, every block's start is offered to it.
  TSeparatorScan ScanSeparators(std::int64_t limit, TScanPoints* points = nullptr);

  // Goes back to the start of the file; false when the file cannot seek.
  bool Rewind();
  // Goes to a block start noted by an earlier scan of this file, for a ScanSeparators that
  // goes on from there (its Separators are those after the point).
  bool SeekTo(const TScanPoint& point);

private:
  bool Refill();      // reads the next block as it is on the file
  void CleanBlock();  // drops the rest of the block's carriage returns, cuts it at a Ctrl-Z
  bool NextBlock();   // Refill and CleanBlock until a block holds data
  bool ScanBlockFast(TSeparatorScan& scan, std::int64_t limit, std::size_t& carry, unsigned char& first,
                     bool& stopped);
  bool ScanBlockCareful(TSeparatorScan& scan, std::int64_t limit, std::size_t& carry, unsigned char& first);
  // Counts the piece of `first` and `textLength` that just ended; true when it is the
  // limit-th separator.
  bool EndPiece(TSeparatorScan& scan, std::int64_t limit, unsigned char first, std::size_t textLength) const;

  int Fd;
  std::size_t BlockSize;
  TRecordFormat RecordFormat;
  std::unique_ptr<char[]> Buf;
  std::size_t Pos = 0;           // next unread byte of the block
  std::size_t End = 0;           // end of the block's data
  std::int64_t BlockOffset = 0;  // file offset of the block
  std::int64_t NextOffset = 0;   // file offset of the next read
  TScanPoint Resume;             // the state a scan starts in
  bool Raw = false;              // the block from Pos on may still hold carriage returns and Ctrl-Z
  bool Ended = false;            // no more data: end of file, read error or Ctrl-Z
};
