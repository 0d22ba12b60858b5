// The settings in memory that the engine reads and the settings code fills.
#pragma once

#include <cstdint>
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

// The settings named by the values of "LineEnds" ("CRLF", "LF", in any case; others: CRLF)
// and "WrapWidth" (negative: off).
TLineEnds LineEndsFromText(const char* value);
int WrapWidthFromValue(int value);

// The file that DataPaths[entry] names on this host (see HostPath); "" for an empty entry.
std::string DataPathOnHost(int entry);
