// The pieces of a UTF-8 data file. The reading rule is the one of TextPieces.h, with two
// differences: a byte-order mark at the start is not text, and a line longer than a piece is
// cut at the last grapheme-cluster boundary within PieceMax bytes, never inside a character
// or a cluster (inside a cluster only when a single cluster is longer than a piece, and then
// between characters). Lines no longer than a piece give the same pieces as the plain reader.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/TextPieces.h"

// The length of the first piece of `text` (up to PieceMax bytes, cut at a cluster boundary),
// `text` holding the line's bytes beyond PieceMax too where there are any, so that the
// cluster that reaches PieceMax is seen whole.
std::size_t Utf8PieceLength(std::string_view text);

class TUtf8PieceReader {
public:
  // Reads the pieces of `raw`, which is at the start of its file.
  explicit TUtf8PieceReader(TPieceReader& raw) : Raw(raw) {}

  // As TPieceReader::NextPiece: the next piece into `piece` (room for PieceMax bytes, or null)
  // and its length, line feed included; 0 at the end of the data.
  std::size_t NextPiece(char* piece);
  TRecordFormat Format() const { return Raw.Format(); }
  // Whether a piece is a separator of the raw reader's record format.
  bool IsSeparatorPiece(const char* piece, std::size_t length) const { return Raw.IsSeparatorPiece(piece, length); }

private:
  // A piece and the bytes a cluster boundary needs beyond it: a code point.
  static constexpr std::size_t Lookahead = 4;

  TPieceReader& Raw;
  char Held[2 * PieceMax + Lookahead];  // bytes read from Raw and not yet handed out
  std::size_t Have = 0;
  bool Started = false;  // the byte-order mark was looked for
  bool RawEnded = false;
};
