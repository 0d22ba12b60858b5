// The counting scan of a large file, cut into slices scanned side by side, one thread each, and
// put together into exactly what one scan from the start finds. A slice begins at a block start
// in the state re-derived from the bytes before it (ScanPointCheck.h); each slice's start is
// then held against the end of the slice before, and a slice that began wrong (its line did not
// show, or the file changed under the scan) is scanned again from the true state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/BlockScan.h"
#include "engine/TextPieces.h"

// What a scan of a file's bytes before `end` found, as one scan from the start would have.
struct TSlicedScan {
  TScanPoint At;                   // the state at `end`: the tally so far and the piece going on
  TTextState Text;                 // the text check's, when it looked
  std::vector<TScanPoint> Points;  // every block start before `end`, in order
};

// How many slices a file of `size` bytes is best scanned in on this machine: one per processor
// this process may run on, at most MaxScanSlices, each of at least MinSliceBytes; 1 for a file
// read in one go.
constexpr unsigned MaxScanSlices = 8;
constexpr std::int64_t MinSliceBytes = std::int64_t{4} << 20;
unsigned ScanSlicesFor(std::int64_t size);

class TTextCheck;

// The tally of a whole file of `size` bytes at its opening (0: its size says nothing), read by
// `reader` from its start, the block starts offered to `sinks` and the text shown to `check`
// (when not null): the bytes up to the last whole block of a large file are scanned in slices
// side by side by the reader's rule, and the reader goes on from there as if it had read them.
TRecordTally ScanWholeFile(TPieceReader& reader, int fd, std::int64_t size, TTextCheck* check, TScanPointSink& sinks);

// Scans the bytes of `fd` before `end` (a multiple of `blockSize`, the reading block of the scan
// it stands in for) by `rule` in `slices` slices of whole blocks, the text check looking when
// `text`. Nothing when the bytes must be read in order after all: the data ends before `end`
// (a Ctrl-Z, the file grew shorter) or a read failed.
std::optional<TSlicedScan> ScanInSlices(int fd, TReadingRule rule, std::int64_t end, unsigned slices, bool text,
                                        std::size_t blockSize = TPieceReader::DefaultBlockSize);
