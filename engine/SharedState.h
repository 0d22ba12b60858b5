// The settings in memory that the engine reads and the settings code fills.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/TextCharset.h"

// The longest path the system takes, 4,095 bytes, and the terminator. A longer path is refused
// where it comes in, never cut into another name.
constexpr int DataPathSize = 4096;
enum { AddressPath = 0, QuotePath = 1, SignaturePath = 2 };

extern char DataPaths[3][DataPathSize];  // address, quote and signature file paths
extern std::int16_t BoxType;             // layout code, 101 to 107 (other values: no layout)
extern std::int16_t LeadingNL;           // not 0: the signature file begins with an empty line
extern TCharset Charset;                 // which text the data files hold (see TextCharset.h)
extern int WrapWidth;                    // > 0: quote lines wrap so no line is wider; 0: off
enum class TLineEnds : std::int8_t { CrLf, Lf };
extern TLineEnds LineEnds;               // the signature file's line end
// Clean: escape sequences, overstrikes and other control characters are removed from the data
// before it is measured and framed; Keep: the bytes are taken as they are.
enum class TControls : std::int8_t { Clean, Keep };
extern TControls Controls;
extern int MaxLines;                     // > 0: only quotes of at most this many lines are drawn
extern int MaxColumns;                   // > 0: only quotes at most this wide are drawn
extern int NoRepeat;                     // > 0: the last this many quotes drawn are left out
extern std::string Match;                // the Match key: words every quote drawn must hold
extern std::optional<std::string> MatchForRun;  // the --match words, in place of the key

// The file that DataPaths[entry] names on this host (see HostPath); "" for an empty entry.
std::string DataPathOnHost(int entry);
