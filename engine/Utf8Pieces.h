// The pieces of a UTF-8 data file, by the reading rule's cut at clusters (ReadingRule.h): a
// byte-order mark at the start is no text, and a long line is cut at a cluster boundary.
// Lines no longer than a piece give the same pieces as the plain reader.
//
// So the separator scan takes every run of such lines through the plain reader's block scan
// and cuts only the long lines here, piece by piece. Its block starts say where the piece the
// rule had not yet ended began (TScanPoint::Carry characters before the block), and the tally
// of the pieces before that one: a later scan resumes at that piece's start once the file's
// bytes show it is one (Utf8PieceStart in ScanPointCheck.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/TextPieces.h"

class TUtf8PieceReader final : TBlockStartSink {
public:
  // Reads the pieces of `raw`, which is at the start of its file (or, without `atStart`, at
  // the start of a line inside it, where no byte-order mark is looked for).
  explicit TUtf8PieceReader(TPieceReader& raw, bool atStart = true) : Raw(raw), Started(!atStart) {}

  // As TPieceReader::NextPiece: the next piece into `piece` (room for PieceMax bytes, or null)
  // and its length, line feed included; 0 at the end of the data.
  std::size_t NextPiece(char* piece);
  TRecordFormat Format() const { return Raw.Format(); }
  // Whether a piece is a separator of the raw reader's record format.
  bool IsSeparatorPiece(const char* piece, std::size_t length) const { return Raw.IsSeparatorPiece(piece, length); }
  // Whether the first piece came after a byte-order mark.
  bool SkippedMark() const { return MarkSkipped; }

  // As TPieceReader::ScanSeparators, by this rule: the pieces until the events reach `limit`,
  // the last consumed, or the data ends; the tally goes on from the point last sought. With
  // `points`, every block's start is offered to it.
  TRecordTally ScanSeparators(std::int64_t limit, TScanPointSink* points = nullptr);

  // Goes back to the start of the file; false when the file cannot seek.
  bool Rewind();
  // Goes to the start of the piece a block start noted by a scan of the file `fd` by this rule
  // names, for a ScanSeparators that goes on from there; false, with nothing read, when the
  // file's bytes do not show it (or the file cannot seek). A point before any piece is the
  // start of the file.
  bool SeekTo(int fd, const TScanPoint& point);

private:
  // A piece and the bytes a cluster boundary needs beyond it: a code point.
  static constexpr std::size_t Lookahead = 4;

  void BlockStart(std::int64_t offset, std::size_t pieceBytes) override;
  void NoteWaiting();  // the block starts the pieces read so far place
  void Restart(bool atStart);

  TPieceReader& Raw;
  char Held[2 * PieceMax + Lookahead];  // bytes read from Raw and not yet handed out
  std::size_t Have = 0;
  bool Started = false;  // the byte-order mark was looked for
  bool MarkSkipped = false;
  bool RawEnded = false;

  // The scan's state: the tally of the pieces handed out, the characters of them read since the
  // scan last took over from the plain reader, and the block starts whose piece is not placed.
  TRecordTally Tally;
  TScanPointSink* Points = nullptr;
  std::int64_t Taken = 0;
  struct TWaiting {
    std::int64_t Offset;
    std::int64_t At;  // characters read before it, counted as Taken is
  };
  std::vector<TWaiting> Waiting;
};
