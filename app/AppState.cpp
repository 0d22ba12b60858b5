// Definitions of the application shell's globals.
#include "app/AppState.h"

std::int16_t SaveRequested = 0;
TChooseFontDialog::TData FontData;
