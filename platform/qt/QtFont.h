// Logical fonts and Qt fonts: LOGFONT → QFont for drawing, QFont → LOGFONT for the font
// dialog's answer. Logical units are pixels at 96 DPI.
#pragma once

#include "win/WinTypes.h"

#include <QFont>

QFont FontFromLogFont(const LOGFONT& lf);
LOGFONT LogFontFromFont(const QFont& font);
