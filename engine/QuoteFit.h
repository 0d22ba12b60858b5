// Quotes that fit a signature: the MaxLines limit on the quote block as the layout shows it
// (after WrapWidth and the control rule), the MaxColumns limit on every line of the signature
// it makes, frame included, and the count of the records of a large file that fit, kept
// beside its quote index for the limits last used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/LineList.h"
#include "engine/QuoteIndex.h"

// Whether MaxLines or MaxColumns is set.
bool FitLimitsSet();

// Whether the quote block `quote`, shown beside AddressLines in the layout BoxType, has at
// most MaxLines lines and makes a signature no line of which, frame included, is wider than
// MaxColumns display columns (an unset limit always holds). A record without lines never
// fits: it is no quote.
bool QuoteFits(LineList quote);
// Whether AddressLines alone leave room for a quote under MaxColumns: when the address block's
// signature lines are wider, no record fits.
bool AddressFits();

// What the fit of a record depends on beyond its own lines: the limits, the wrapping, the
// control rule, the layout, the text settings and the address block.
std::uint64_t FitKey();

// The line the preview and the AUTO report add when no record fits the limits.
std::string NoneFitsNote();

// The count of fitting records kept for the file `stamp` describes under `key`; nothing when
// none was kept for it, or what was kept is damaged or of other limits. Each `topic` (the
// Match words' key; 0 without words) keeps a count of its own, so that topics drawn in turn
// do not push out each other's.
std::optional<std::int64_t> KeptFitCount(const TFileStamp& stamp, std::uint64_t key, std::uint64_t topic = 0);
// Keeps the count in the quote index's directory (never needed for a correct result: any
// failure is silent).
void KeepFitCount(const TFileStamp& stamp, std::uint64_t key, std::int64_t count, std::uint64_t topic = 0);
// The name of a file kept for the data `stamp` describes with `suffix` (".fit", ".hist"), one
// for each topic.
std::string TopicCacheName(const TFileStamp& stamp, const char* suffix, std::uint64_t topic);
