// A scan point from the quote index, held against the quote file's own bytes before a draw
// resumes from it: the pieces around it are read again by the reading rule, so that an index,
// forged or damaged, can never start a draw inside a line, in a piece of another length, or
// past the end of the data. (How many records lie before it, only a scan of the file can say;
// that is what the index keeps.)
#pragma once

#include "engine/TextPieces.h"

// Whether the file `fd` shows the state `point` claims at its offset by the cut `cut`: the
// bytes of the piece it continues and that piece's first character, and whether a piece came
// before and what it was. The lines it and the piece before stand in are read again, back to
// their starts: at most `most` bytes each (-1: by the cut after bytes, any number; at clusters,
// 64 KiB); Unknown when a start lies further back.
enum class TPointShown : std::uint8_t { Yes, No, Unknown };
TPointShown PointShownByFile(int fd, TPieceCut cut, const TScanPoint& point, std::int64_t most = -1);

// The state a scan of the file `fd` from its start has at `offset`, its tally's counts left at
// 0, re-derived from the bytes before it, and the characters of the line it stands in
// (`lineChars`, when asked for); false when the bytes cannot show it: a Ctrl-Z before it in
// its line, a failed read, or (with `most`) more than `most` bytes read back, which `far` says.
bool ScanStateAt(int fd, std::int64_t offset, TScanPoint& state, std::int64_t* lineChars = nullptr,
                 std::int64_t most = -1, bool* far = nullptr);
