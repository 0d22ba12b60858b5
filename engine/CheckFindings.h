// The findings of zub CHECK, one row each: what it is about and the words that say it. The
// settings', the data files' and the signature file's are all here, so that the program, its
// manual and its tests speak of the same list.
#pragma once

#include <span>

enum class TCheckFinding {
  // ZUB.INI
  SettingsUnusable,  // there but too large or unreadable: a run refuses it
  UnknownKey,        // a key of [Config] that no setting reads
  NotANumber,        // a number key whose value begins with no digit
  OutOfRange,        // a number outside what the setting admits
  NotAChoice,        // a choice key whose value is none of its values
  NoLayout,          // BoxType outside 101 to 107
  PathRefused,       // a stored path too long or holding a NUL
  FileUnusable,      // a data file that cannot be opened or is no regular file
  // the data files
  NoLines,           // the address file, or every record of the quote file, holds no line
  BlockTooLarge,     // the address block passes 4 MiB
  LongLine,          // a line longer than a piece, cut into lines
  ControlCharacters, // escape sequences, overstrikes or other control characters
  NulByte,           // a NUL, which ends the stored line
  MixedEncoding,     // bytes that are not UTF-8 in a file that holds UTF-8
  EmptyRecord,       // a "~" record without lines: drawing it gives no quote
  NeverDrawn,        // a record over 4 MiB, which no draw can take
  Duplicate,         // a record the same as an earlier one
  StrfileIndex,      // a ".dat" beside the file that is not used
  MemberUnusable,    // a file of a pool that is passed over
  // the signature file
  NotWritable,       // a save would fail
};

struct TCheckFindingRow {
  TCheckFinding Kind;
  const char* Text;  // what the finding's line says, before its details
};

std::span<const TCheckFindingRow> CheckFindingRows();
const char* CheckFindingText(TCheckFinding kind);
