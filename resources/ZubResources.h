// The program's resources as the layer sees them: the menu and accelerator table "COMMANDS",
// the dialog templates "OPTDIALOG" and "ABOUTDLG" and the icon "ZUBICON".
#pragma once

#include "owl/ResourceTypes.h"
#include "resources/ZubIds.h"

// Linking target zub_resources registers all of these with the program's module before main
// runs; the arrays are exposed for tools (the icon writer) and for tests that read them.
extern const TMenuResource ZubMenus[1];
extern const TAcceleratorTable ZubAccelerators[1];
extern const TDialogTemplate ZubDialogs[2];
extern const TIconResource ZubIcons[1];
// ZUBICON at 16, 24, 32, 48, 64, 128 and 256 pixels, drawn by the build from icons/zub.svg.
inline constexpr int ZubIconSizes = 7;
extern const TIconImage ZubIconImages[ZubIconSizes];
