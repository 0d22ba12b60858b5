// What the main window holds of the quote file: how many records it has and which one the
// last load chose.
#pragma once

#include <cstdint>
#include <string>

struct TQuoteRecord {
  std::int64_t RecordCount = 0;  // records counted by the last load that could open the file
  std::int64_t RecordIndex = 0;  // zero-based number of the record that load chose
  std::int64_t Fitting = -1;     // records that fit MaxLines and MaxColumns (and match the words);
                                 // -1 without limits or words
  bool NoneFits = false;         // limits are set and no record fits them: drawn from all
  std::string Matched;           // the words the draw matched; "" without Match
  bool NoneMatches = false;      // words are set and no record holds them: drawn from all
  std::string Member;            // with a directory as QuoteData, the name of the file drawn from
};
