// The reading rule of the data files, once: how a file's bytes become pieces and which pieces
// separate records. Every reader, the block scan's kernel, the point checks and the quote
// index take it from here.
//   - carriage returns are dropped wherever they stand; a Ctrl-Z (CtrlZ) ends the data;
//   - a piece runs up to and including a line feed, but never past PieceMax characters
//     (dropped carriage returns do not count), so a longer line comes in pieces, and a line
//     of exactly PieceMax characters is followed by an empty piece holding its line feed;
//   - where a long line is cut is the rule's TPieceCut: after PieceMax bytes, or, for a UTF-8
//     file, at the last grapheme-cluster boundary within PieceMax bytes (between characters
//     only when one cluster is longer than a piece); a UTF-8 file's leading byte-order mark is
//     no text;
//   - every piece is a line of its own; which pieces are separators is the record format's.
// The tests hold every reader to plain references written from these words (tests/engine):
// a change to the rule goes there first, and raises ReadingRuleVersion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::size_t PieceMax = 255;
constexpr char CtrlZ = '\x1A';
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// How the quote file separates its records. A file holding at least one Percent separator and
// no Tilde separator is a fortune file; every other file is a ZUB file (TRecordTally::Format).
// One exception: a file with a valid strfile index beside it that counts its Percent records
// is a fortune file whatever its Tilde lines (StrfileIndex.h).
enum class TRecordFormat : std::uint8_t {
  Tilde = 0,    // a separator is a piece whose first character is SeparatorMark
  Percent = 1,  // a separator is a piece that is exactly PercentMark; records without lines
                // (two separators in a row, one at either end) are no records
};
constexpr char SeparatorMark = '~';
constexpr char PercentMark = '%';

// Where a line longer than a piece is cut.
enum class TPieceCut : std::uint8_t {
  Bytes = 0,     // after PieceMax characters; the byte-order mark is text
  Clusters = 1,  // UTF-8: at a grapheme-cluster boundary; a leading byte-order mark is no text
};

// The version of this rule. Raise it with any change to how a quote file is read: every quote
// index written before then is no longer trusted.
constexpr std::uint32_t ReadingRuleVersion = 2;

// Whether a piece is a separator, from its first character and its length without the line
// feed (the piece's whole length when it has none: the last line, or a cut).
constexpr bool IsSeparator(TRecordFormat format, unsigned char first, std::size_t textLength) {
  switch (format) {
    case TRecordFormat::Tilde: return textLength > 0 && first == static_cast<unsigned char>(SeparatorMark);
    case TRecordFormat::Percent: return textLength == 1 && first == static_cast<unsigned char>(PercentMark);
  }
  return false;
}

// The same for a piece held whole, `length` bytes with its line feed.
constexpr bool IsSeparatorPiece(TRecordFormat format, const char* piece, std::size_t length) {
  if (length > 0 && piece[length - 1] == '\n') --length;
  return length > 0 && IsSeparator(format, static_cast<unsigned char>(piece[0]), length);
}

// What a piece's first character says to the separator test of either format: SeparatorMark,
// PercentMark, or OtherClass for any other. The quote index keeps only this class.
constexpr unsigned char OtherClass = 'a';
constexpr unsigned char PieceClass(unsigned char first) {
  return first == static_cast<unsigned char>(SeparatorMark) || first == static_cast<unsigned char>(PercentMark)
             ? first
             : OtherClass;
}

// How a file is read: where its long lines are cut, and its record format (known once it is
// counted).
struct TReadingRule {
  TPieceCut Cut = TPieceCut::Bytes;
  TRecordFormat Format = TRecordFormat::Tilde;

  // Whether a leading byte-order mark is no text.
  constexpr bool SkipsMark() const { return Cut == TPieceCut::Clusters; }
  constexpr bool IsSeparatorPiece(const char* piece, std::size_t length) const {
    return ::IsSeparatorPiece(Format, piece, length);
  }
  // The length of the first piece of a line whose bytes (no line feed, no carriage return)
  // begin `line`; `line` holds the bytes beyond PieceMax too where there are any, at least a
  // code point of them, so that the cut sees the cluster that reaches PieceMax whole.
  std::size_t CutLength(std::string_view line) const;
};
