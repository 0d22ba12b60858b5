// One pass over a run of a data file's bytes, a vector at a time: where its pieces begin and
// which of them are separators of either record format, whether a line is too long for the
// plain piece rule or a carriage return stands alone, and, for the text check, whether the
// bytes are valid UTF-8 and hold a byte above 0x7F. Built from one source for each x86
// instruction set (SSSE3, SSE4, AVX2, AVX-512) and run with the best the processor has; any
// other processor runs the same source as Highway's portable 128-bit or scalar code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What the text check has seen of a file's bytes so far.
struct TTextState {
  bool Ended = false;    // a Ctrl-Z was seen: nothing from it on is looked at
  bool Invalid = false;  // a byte sequence that is no UTF-8
  bool High = false;     // a byte above 0x7F
  bool Long = false;     // a line of more than a piece's characters
  std::size_t Line = 0;  // characters of the line being read, carriage returns not counted
  unsigned char Last[3] = {};   // the last three bytes looked at, the latest last (0: none)
  unsigned char Start[3] = {};  // the first bytes, up to three
  std::size_t StartLength = 0;

  // Whether the bytes so far end inside a UTF-8 sequence.
  bool CutSequence() const { return Last[2] >= 0xC0 || Last[1] >= 0xE0 || Last[0] >= 0xF0; }
};

// What ScanBlock found in its bytes.
struct TBlockScan {
  std::int64_t Tildes = 0;    // pieces beginning with SeparatorMark, an unfinished last one too
  std::int64_t Percents = 0;  // Percent separators whose line feed is among the bytes
  std::int64_t Closings = 0;  // of those, the ones after a piece that is none
  std::ptrdiff_t Stop = -1;   // offset of the limit-th Tilde separator; -1 when not reached
  bool Long = false;  // a line of a piece's length or more: the pieces are cut inside it
  bool Raw = false;   // a Ctrl-Z, or a carriage return not right before a line feed
};

// Scans the `n` bytes at `s`, s being the start of a piece after a line feed (or the file's
// start); `afterPercent`: the piece before s is a Percent separator, or there is none.
// Carriage returns are taken as they stand, so the counts hold only when the bytes are not
// Raw, and the pieces are those of lines only when no line is Long. With a `limit`, stops at
// the start of the limit-th Tilde separator (counted from s), and the counts are of the bytes
// before it. With `text` (only without a limit), the bytes from `textFrom` up to a Ctrl-Z are
// looked at for the text check too, going on from what it saw before (the bytes before
// `textFrom`, part of the piece s begins, it has seen).
TBlockScan ScanBlock(const char* s, std::size_t n, bool afterPercent, std::int64_t limit, TTextState* text,
                     std::size_t textFrom = 0);

// Only the text check's look at the `n` bytes at `s`.
void ScanText(const char* s, std::size_t n, TTextState& text);

// The instruction sets the scan is built for and this processor has, best first (Highway's
// target bits), for tests and benchmarks that run each; their names; and the one to use from
// now on (0: the best again).
std::vector<std::int64_t> BlockScanTargets();
const char* BlockScanTargetName(std::int64_t target);
void UseBlockScanTarget(std::int64_t target);
