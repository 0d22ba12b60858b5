// The layout codes: the number each signature layout is stored as in the settings, and the
// control number of its choice in the options dialog.
#pragma once

enum : int {
  BoxPlusMinus = 101,
  BoxStar = 102,
  BoxTilde = 103,
  BoxRaw = 104,
  BoxPlate = 105,
  BoxTwoLines = 106,
  BoxThreeLines = 107,
};
