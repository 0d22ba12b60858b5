// The tight loop of the whole-block scan, for the blocks of most files: ones without Ctrl-Z
// and without carriage returns, or with carriage returns only before line feeds. It tallies both record formats in one pass, 64 bytes at a time, and
// tells when a block was not clean after all (then nothing it counted is used).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/TextPieces.h"

struct TCleanScan {
  std::int64_t Tildes = 0;    // pieces beginning with SeparatorMark
  std::int64_t Percents = 0;  // pieces that are exactly PercentMark and a line feed
  std::int64_t Closings = 0;  // of those, the ones after a piece that is none
  std::ptrdiff_t LastLf = -1; // offset of the last line feed, -1 when none
  bool Long = false;          // a piece runs past 255 characters
  bool Dirty = false;         // a carriage return or a Ctrl-Z: the counts are void
  bool PercentAtStart = false;  // a piece begins with PercentMark (the quick pass counts no Percent separators)
};

// Scans [s, end), s being the start of a piece; with `percent` false, a quicker pass that
// counts only Tilde separators and tells whether the block needs the full one; with `crlf`,
// carriage returns right before line feeds are allowed (else any makes the block dirty); `afterPercent`: the piece before s is a Percent
// separator (or there is none). A piece begun after the last line feed is not counted. `set`
// bounds the instructions used, among those the processor has.
TCleanScan ScanCleanChunks(const char* s, const char* end, bool afterPercent, bool percent, bool crlf,
                           TScanInstructions set);
