// A data file's text as it will be shown.
#include "engine/ShownText.h"

#include "engine/SharedState.h"
#include "engine/StrfileIndex.h"

TShownText::TShownText(TTextKind kind, bool rotated)
    : Rotated(rotated), Clean(Controls == TControls::Clean), Visible(kind == TTextKind::Utf8) {}

std::size_t TShownText::Take(char* piece, std::size_t length) {
  if (Rotated) RotateLetters(piece, length);
  return Clean ? Visible.Clean(piece, length) : length;
}
