// Where the reading rule cuts a long line.
#include "engine/ReadingRule.h"

#include <algorithm>

#include "owl/TextCells.h"

std::size_t TReadingRule::CutLength(std::string_view line) const {
  if (line.size() <= PieceMax || Cut == TPieceCut::Bytes) return std::min(line.size(), PieceMax);
  // Between two ASCII characters is a cluster boundary but inside a CR LF pair: a run of ASCII
  // one byte past the piece is cut after PieceMax bytes without asking for its clusters.
  bool ascii = true;
  for (std::size_t i = 0; i <= PieceMax; ++i) ascii &= static_cast<unsigned char>(line[i]) < 0x80;
  if (ascii && !(line[PieceMax - 1] == '\r' && line[PieceMax] == '\n')) return PieceMax;
  std::size_t cut = 0;
  TextCells::ForEachCluster(line.substr(0, PieceMax + 64), [&](const TextCells::TCluster& c) {
    if (c.End <= PieceMax) cut = c.End;
  });
  if (cut > 0) return cut;
  // One cluster longer than a piece: between its characters.
  for (std::size_t i = 0; i < PieceMax;) {
    char32_t cp;
    const std::size_t n = TextCells::Decode(line, i, cp);
    if (i + n > PieceMax) break;
    i += n;
    cut = i;
  }
  return cut > 0 ? cut : PieceMax;
}
