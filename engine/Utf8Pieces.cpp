// Cutting UTF-8 lines into pieces at cluster boundaries.
#include "engine/Utf8Pieces.h"

#include <algorithm>
#include <cstring>

#include "owl/TextCells.h"
#include "engine/TextCharset.h"

std::size_t Utf8PieceLength(std::string_view text) {
  if (text.size() <= PieceMax) return text.size();
  std::size_t cut = 0;
  TextCells::ForEachCluster(text.substr(0, PieceMax + 64), [&](const TextCells::TCluster& c) {
    if (c.End <= PieceMax) cut = c.End;
  });
  if (cut > 0) return cut;
  // One cluster longer than a piece: between its characters.
  for (std::size_t i = 0; i < PieceMax;) {
    char32_t cp;
    const std::size_t n = TextCells::Decode(text, i, cp);
    if (i + n > PieceMax) break;
    i += n;
    cut = i;
  }
  return cut > 0 ? cut : PieceMax;
}

std::size_t TUtf8PieceReader::NextPiece(char* piece) {
  // Hold the rest of the line, or a piece and the code point after it.
  while (!RawEnded && Have < PieceMax + Lookahead && !std::memchr(Held, '\n', Have)) {
    const std::size_t n = Raw.NextPiece(Held + Have);
    if (n == 0) RawEnded = true;
    Have += n;
  }
  if (!Started) {
    Started = true;
    if (std::string_view(Held, Have).starts_with(ByteOrderMark)) {
      Have -= ByteOrderMark.size();
      std::memmove(Held, Held + ByteOrderMark.size(), Have);
      return NextPiece(piece);
    }
  }
  if (Have == 0) return 0;
  const char* lf = static_cast<const char*>(std::memchr(Held, '\n', std::min(Have, PieceMax)));
  // The bytes held that belong to this line; the lookahead never crosses a line feed.
  const char* lineEnd = static_cast<const char*>(std::memchr(Held, '\n', Have));
  const std::size_t line = lineEnd ? static_cast<std::size_t>(lineEnd - Held) : Have;
  const std::size_t length = lf ? static_cast<std::size_t>(lf - Held) + 1 : Utf8PieceLength({Held, line});
  if (piece) std::memcpy(piece, Held, length);
  Have -= length;
  std::memmove(Held, Held + length, Have);
  return length;
}
