// How many records a quote file holds, in which format and which text: from its quote index
// when one may be trusted for it, else from a counting scan of the whole file, which writes one.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/DataFile.h"
#include "engine/QuoteIndex.h"
#include "engine/StrfileIndex.h"
#include "engine/TextCharset.h"
#include "engine/TextPieces.h"

// Where a draw from one quote file begins: its format and record count, from its index or
// from a counting scan (which writes the index, and notes block starts to skip from), and
// which text it holds.
struct TQuoteCount {
  TReadingRule Rule;  // the rule it was counted, and is read, by
  std::int64_t Records = 0;
  bool Indexed = false;
  TTextKind Text = TTextKind::Ascii;
  bool Rotated = false;  // a "%" file whose strfile index says its texts are rotated
};

// The header of a valid strfile index beside the file (StrfileIndex.h), if there is one: its
// record count and whether it says the texts are rotated, read once per count.
using TStrfileCount = std::optional<TStrfileHeader>;
TStrfileCount StrfileCountBeside(const TDataFile& file);

// Counts the file by a scan from its start, which writes its quote index and notes its block
// starts in `points`.
// Without `keepIndex` nothing is written (zub CHECK counts so).
TQuoteCount CountByScan(TPieceReader& reader, const TDataFile& file, TScanPoints& points,
                        const TStrfileCount& strfile, bool keepIndex = true);
// Counts the file from its index when one may be trusted for it, else by CountByScan. A "~"
// index says nothing of the file's "%" records: beside a strfile index, the file is scanned.
TQuoteCount CountRecords(TPieceReader& reader, const TDataFile& file, TQuoteIndexReader& index, TScanPoints& points);
