// Loading the two data files into the line lists: every line of the address file, and one
// record drawn at random from the quote file.
//
// The quote file holds records separated by separator lines, lines whose first character is
// "~" (the rest of such a line is ignored; separators are never stored). Record 0 is the
// lines before the first separator, record k the lines after the k-th one. The file has as
// many records as separators, plus one when its last line is not a separator; a file with no
// line at all counts as one empty record, so the draw is always defined.
#pragma once

#include <cstdint>
#include <string>

#include "engine/QuoteRecord.h"

// What a load made of its list: lines, none (the file cannot be opened, a directory counts as
// such, or it gives no line), or none because the block passed BlockTextLimit.
enum class TLoadResult { Loaded, NoLines, TooLarge };

// AddressLines becomes the lines of the file named by DataPaths[AddressPath]; empty when it
// cannot be opened or holds no line, and when its lines pass BlockTextLimit. The old storage
// is not released: callers that load again call FreeLineLists first.
TLoadResult LoadAddressFile();

// Counts the records of the file named by DataPaths[QuotePath], draws one and makes QuoteLines
// its lines. Sets the window's RecordCount and RecordIndex when the file opens; leaves them
// as they were otherwise. The draw is seeded from time(nullptr), anew at every load, so two
// loads within the same second choose the same record. Counting and skipping records keep
// nothing, so the file may be of any size; only the chosen record is held, and a record
// whose lines pass BlockTextLimit leaves QuoteLines empty.
TLoadResult LoadQuoteFile(TQuoteRecord& window);
// The same with the draw seeded by `seed`.
TLoadResult LoadQuoteFile(TQuoteRecord& window, std::uint64_t seed);

// What a load made of its list and, when it holds no lines, why, in words for the message
// that says so: the system's reason when the file could not be opened ("No such file or
// directory", "Permission denied", "Is a directory"), else what the file lacked.
struct TLoadReport {
  TLoadResult Result = TLoadResult::NoLines;
  std::string Reason;  // "" when Loaded
};
// LoadAddressFile and LoadQuoteFile, with their reasons.
TLoadReport LoadAddressBlock();
TLoadReport LoadQuoteBlock(TQuoteRecord& window);
TLoadReport LoadQuoteBlock(TQuoteRecord& window, std::uint64_t seed);

// Which text a data file holds, found by reading it through once (Ascii, nothing to tell,
// when the Charset setting says every file is Windows-1252); the reader is then at the start
// with the rule that text is read by.
class TPieceReader;
class TTextCheck;
enum class TTextKind : std::int8_t;
TTextKind CheckText(TPieceReader& reader, TTextCheck& check);

// The record the draw seeded with `seed` chooses among `count` (at least 1) records.
std::int64_t DrawRecordIndex(std::uint64_t seed, std::int64_t count);
