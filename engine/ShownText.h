// A data file's text as it will be shown: the one place where the pieces a loader reads become
// the lines it stores, for the record drawn, its fit measure and its history alike.
//   - the letters of a rotated collection (its strfile index says so) are rotated back;
//   - then, unless the Controls setting keeps the bytes, the control rule (VisibleText.h).
#pragma once

#include <cstddef>

#include "engine/TextCharset.h"
#include "engine/VisibleText.h"

class TShownText {
public:
  // For a file holding text `kind`, its letters rotated when `rotated`.
  TShownText(TTextKind kind, bool rotated);

  // Makes the `length` bytes of the next piece of the file what is shown of them, in place,
  // and returns the length left (see TVisibleText::Clean for pieces and lines).
  std::size_t Take(char* piece, std::size_t length);

private:
  const bool Rotated;
  const bool Clean;
  TVisibleText Visible;
};
