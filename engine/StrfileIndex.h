// The ".dat" index that strfile makes beside a "%" collection, read only to learn that the
// collection is one: a file with a valid ".dat" beside it, whose count agrees with the file's
// "%" records, is read as a "%" file whatever its "~" lines.
//
// The index begins with a header of six big-endian 32-bit words:
//   0  version    1 or 2
//   4  numstr     the number of records (strings)
//   8  longlen    the length of the longest record, in bytes
//  12  shortlen   the length of the shortest record, no more than longlen
//  16  flags      random, ordered and rotated (ROT13) bits; not used here
//  20  delimiter  the separator character in the first byte ("%" here), then three bytes of
//                 padding
// followed by numstr + 1 offsets of the records' starts in the file (four bytes or more each),
// the last one the end of the data. Only the header is read; a header that fails any of these
// checks, a file too short for its offsets, or a missing file is no index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

constexpr std::size_t StrfileHeaderSize = 24;

// The record count of the strfile index at `datPath` when it is valid and made for "%"
// separators; nothing otherwise.
std::optional<std::int64_t> StrfileRecordCount(const std::string& datPath);
