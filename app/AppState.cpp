// Definitions of the application shell's globals.
#include "AppState.h"

std::int16_t SaveRequested = 0;
TChooseFontDialog::TData FontData;
