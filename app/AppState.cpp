// Definitions of the application shell's globals.
#include "app/AppState.h"

// Carries a save request and the chosen font between commands and paints; the reset leaves LogFont
// and Flags alone.
std::int16_t SaveRequested = 0;
TChooseFontDialog::TData FontData;

void SetFontDialogDefaults() {
  FontData.Color = TColor(TColor::Black);
  FontData.DC = nullptr;
  FontData.Style = nullptr;
  FontData.FontType = SCREEN_FONTTYPE;
  FontData.SizeMin = 0;
  FontData.SizeMax = 0;
}
