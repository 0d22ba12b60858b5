// A scan point from the quote index, held against the quote file's own bytes before a draw
// resumes from it: the pieces around it are read again by the reading rule, so that an index,
// forged or damaged, can never start a draw inside a line, in a piece of another length, or
// past the end of the data. (How many records lie before it, only a scan of the file can say;
// that is what the index keeps.)
#pragma once

#include "engine/TextPieces.h"

// Whether the file `fd` shows the state `point` claims at its offset: the bytes of the piece it
// continues and that piece's first character, and whether a piece came before and what it was.
bool PointMatchesFile(int fd, const TScanPoint& point);
