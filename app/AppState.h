// The globals the application shell shares between start-up, the commands and painting.
#pragma once

#include <cstdint>

#include "owl/CommonDialogs.h"

// 1 when the next paint writes the signature file as well; 0 from the main window's
// construction, cleared by every paint and by "Get new quote".
extern std::int16_t SaveRequested;

// The font dialog's record: filled at start-up from the display font, edited by each run of
// the font dialog; its LogFont describes the last confirmed font.
extern TChooseFontDialog::TData FontData;

// The font dialog lists screen fonts that exist, with effects (underline, strike-out, colour).
constexpr DWORD FontDialogFlags = CF_SCREENFONTS | CF_EFFECTS | CF_FORCEFONTEXIST;
// Sets what both fillings of FontData give it besides LogFont and Flags: black, no printer's
// fonts, no style name, screen fonts, no size limits.
void SetFontDialogDefaults();
