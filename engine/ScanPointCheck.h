// A scan point from the quote index, held against the quote file's own bytes before a draw
// resumes from it: the pieces around it are read again by the reading rule, so that an index,
// forged or damaged, can never start a draw inside a line, in a piece of another length, or
// past the end of the data. (How many records lie before it, only a scan of the file can say;
// that is what the index keeps.)
#pragma once

#include "engine/TextPieces.h"

// Whether the file `fd` shows the state `point` claims at its offset by the cut `cut`: the
// bytes of the piece it continues and that piece's first character, and whether a piece came
// before and what it was. By the cut at clusters the lines it and the piece before stand in
// are read again, back to their starts, at most 64 KiB each.
bool PointMatchesFile(int fd, TPieceCut cut, const TScanPoint& point);

// The state a scan of the file `fd` from its start has at `offset`, its tally's counts left at
// 0, re-derived from the bytes before it, and the characters of the line it stands in
// (`lineChars`, when asked for); false when the bytes cannot show it: a Ctrl-Z before it in
// its line, a failed read, or (with `most`) more than `most` bytes read back.
bool ScanStateAt(int fd, std::int64_t offset, TScanPoint& state, std::int64_t* lineChars = nullptr,
                 std::int64_t most = -1);
