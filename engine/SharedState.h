// The settings in memory that the engine reads and the settings code fills.
#pragma once

#include <cstdint>
#include <string>

constexpr int DataPathSize = 256;  // 255 characters and the terminator
enum { AddressPath = 0, QuotePath = 1, SignaturePath = 2 };

extern char DataPaths[3][DataPathSize];  // address, quote and signature file paths
extern std::int16_t BoxType;             // layout code, 101 to 107 (other values: no layout)
extern std::int16_t LeadingNL;           // not 0: the signature file begins with an empty line

// The file that DataPaths[entry] names on this host (see HostPath); "" for an empty entry.
std::string DataPathOnHost(int entry);
