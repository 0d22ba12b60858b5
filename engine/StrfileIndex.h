// The ".dat" index that strfile makes beside a "%" collection, read only to learn that the
// collection is one: a file with a valid ".dat" beside it, whose count agrees with the file's
// "%" records, is read as a "%" file whatever its "~" lines; and when the index says that the
// texts are rotated (ROT13), their letters are rotated back as they are read.
//
// The index begins with a header of six big-endian 32-bit words:
//   0  version    1 or 2
//   4  numstr     the number of records (strings)
//   8  longlen    the length of the longest record, in bytes
//  12  shortlen   the length of the shortest record, no more than longlen
//  16  flags      random (1), ordered (2) and rotated (4) bits; only the rotated one is used
//  20  delimiter  the separator character in the first byte ("%" here), then three bytes of
//                 padding
// followed by numstr + 1 offsets of the records' starts in the file (four bytes or more each),
// the last one the end of the data. Only the header is read; a header that fails any of these
// checks, a file too short for its offsets, or a missing file is no index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

constexpr std::size_t StrfileHeaderSize = 24;
constexpr std::uint32_t StrfileRotatedFlag = 4;

// What the header of a valid index made for "%" separators says.
struct TStrfileHeader {
  std::int64_t Records = 0;
  bool Rotated = false;  // the texts' letters are rotated by 13
};
// Where the strfile index of the quote file at `path` lies: "PATH.dat" beside it, or, when
// there is none and `path` is a symbolic link (Debian's ".u8" names), beside the file it
// names.
std::string StrfileIndexPath(const std::string& path);
// The header of the strfile index at `datPath` when it is valid and made for "%" separators;
// nothing otherwise.
std::optional<TStrfileHeader> ReadStrfileHeader(const std::string& datPath);

// Rotates the letters A to Z and a to z of `bytes` by 13 places, as strfile rotates a
// collection's texts (and so rotates them back); every other byte stays.
void RotateLetters(char* bytes, std::size_t length);
