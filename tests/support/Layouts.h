// The seven layouts as the signature file holds them (lines without their line ends), for the
// address lines "Elm Rd.", "Bonn" and the quote "Good day": one table for the engine's tests
// and the built program's.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/LayoutCodes.h"

struct TExpectedLayout {
  int BoxType;
  std::vector<std::string> Lines;
};

// Cases print as their layout code, so that parameterized test names stay readable.
inline void PrintTo(const TExpectedLayout& c, std::ostream* os) { *os << "BoxType " << c.BoxType; }

inline const std::vector<TExpectedLayout> ExpectedLayouts = {
    {BoxPlusMinus, {"+----------+", "| Elm Rd.  |", "| Bonn     |", "+----------+", "| Good day |", "+----------+"}},
    {BoxStar, {"************", "* Elm Rd. **", "* Bonn *****", "************", "* Good day *", "************"}},
    {BoxTilde, {"\xB4~~~~~~~~~~`", "| Elm Rd.  |", "| Bonn     |", "|~~~~~~~~~~|", "| Good day |", "`~~~~~~~~~~\xB4"}},
    {BoxRaw, {" ", "Elm Rd.", "Bonn", " ", "Good day"}},
    {BoxPlate, {"[]--------[]", "| Elm Rd.  |", "| Bonn     |", "+----------+", "| Good day |", "[]--------[]"}},
    {BoxTwoLines, {"--------", "Elm Rd.", "Bonn", " ", "Good day", "--------"}},
    {BoxThreeLines, {"========", "Elm Rd.", "Bonn", "--------", "Good day", "========"}},
};
