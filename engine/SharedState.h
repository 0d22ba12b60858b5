// The settings in memory that the engine reads and the settings code fills.
#pragma once

#include <cstdint>
#include <string>

// The longest path the system takes, 4,095 bytes, and the terminator. A longer path is refused
// where it comes in, never cut into another name.
constexpr int DataPathSize = 4096;
enum { AddressPath = 0, QuotePath = 1, SignaturePath = 2 };

extern char DataPaths[3][DataPathSize];  // address, quote and signature file paths
extern std::int16_t BoxType;             // layout code, 101 to 107 (other values: no layout)
extern std::int16_t LeadingNL;           // not 0: the signature file begins with an empty line

// The file that DataPaths[entry] names on this host (see HostPath); "" for an empty entry.
std::string DataPathOnHost(int entry);
