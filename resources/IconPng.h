// Writes an icon resource as a PNG image (16-colour palette, transparency from the icon's
// mask), for desktops that want the program's icon as a file.
#pragma once

#include "owl/ResourceTypes.h"

#include <string>

// The complete PNG file: palette image of 4 bits per pixel, 32 x 32, the transparent index
// (if any) fully transparent. Stored (uncompressed) deflate blocks: no compressor needed.
std::string IconPngBytes(const TIconResource& icon);
