// Cutting UTF-8 lines into pieces at cluster boundaries.
#include "engine/Utf8Pieces.h"

#include <algorithm>
#include <cstring>

#include "engine/ScanPointCheck.h"
#include "engine/TextCharset.h"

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
      MarkSkipped = true;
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
  const std::size_t length = lf ? static_cast<std::size_t>(lf - Held) + 1 : TReadingRule{TPieceCut::Clusters}.CutLength({Held, line});
  if (piece) std::memcpy(piece, Held, length);
  Have -= length;
  std::memmove(Held, Held + length, Have);
  return length;
}

TRecordTally TUtf8PieceReader::ScanSeparators(std::int64_t limit, TScanPointSink* points) {
  Points = points;
  Raw.WatchBlockStarts(points ? this : nullptr);
  const TRecordFormat format = Raw.Format();
  char piece[PieceMax];
  while (Tally.Events(format) < limit) {
    // Between lines (past the first piece, which may follow a mark): the plain reader's scan,
    // up to a line it would cut.
    if (Started && Have == 0 && !RawEnded) {
      TScanPoint state{0, Tally, 0, 0};
      const TScanEnd end = Raw.ScanUntilLong(limit, points, state);
      Tally = state.Tally;
      if (end == TScanEnd::Data) {
        if (state.Carry > 0) Tally.Add(state.First, state.Carry);  // a last line without a line feed
        RawEnded = true;
        break;
      }
      if (end == TScanEnd::Limit) {
        if (Raw.SeparatorGoesOn()) NextPiece(nullptr);
        break;
      }
      const std::string_view carried = Raw.CarriedBytes();
      std::memcpy(Held, carried.data(), carried.size());
      Have = carried.size();
      Taken = 0;
    }
    const std::size_t n = NextPiece(piece);
    if (n == 0) break;
    Tally.Add(static_cast<unsigned char>(piece[0]), n - (piece[n - 1] == '\n' ? 1 : 0));
    Taken += static_cast<std::int64_t>(n);
    NoteWaiting();
  }
  Raw.WatchBlockStarts(nullptr);
  Points = nullptr;
  return Tally;
}

// A block start inside the pieces this reader cuts: the piece not yet handed out began
// `Have + pieceBytes` characters before it. Noted at once when that is less than a piece; else
// it waits until a piece that began less than a piece before it is known (as the piece before
// it is cut, within a few bytes).
void TUtf8PieceReader::BlockStart(std::int64_t offset, std::size_t pieceBytes) {
  if (!Points) return;
  const std::int64_t at = Taken + static_cast<std::int64_t>(Have + pieceBytes);
  if (Waiting.empty() && !Tally.AnyPiece) {  // before any piece: the start of the file
    Points->Note({offset, Tally, 0, 0});
    return;
  }
  Waiting.push_back({offset, at});
  NoteWaiting();
}

void TUtf8PieceReader::NoteWaiting() {
  std::size_t done = 0;
  for (; done < Waiting.size() && Waiting[done].At - Taken < static_cast<std::int64_t>(PieceMax); ++done) {
    const auto carry = static_cast<std::size_t>(Waiting[done].At - Taken);
    Points->Note({Waiting[done].Offset, Tally, carry, carry > 0 ? static_cast<unsigned char>(Held[0]) : static_cast<unsigned char>(0)});
  }
  Waiting.erase(Waiting.begin(), Waiting.begin() + static_cast<std::ptrdiff_t>(done));
}

void TUtf8PieceReader::Restart(bool atStart) {
  Have = 0;
  Started = !atStart;
  MarkSkipped = RawEnded = false;
  Tally = {};
  Taken = 0;
  Waiting.clear();
}

bool TUtf8PieceReader::Rewind() {
  Restart(true);
  return Raw.Rewind();
}

bool TUtf8PieceReader::SeekTo(int fd, const TScanPoint& point) {
  if (!point.Tally.AnyPiece) return Rewind();
  std::int64_t start;
  if (!Utf8PieceStart(fd, point, start)) return false;
  Restart(false);
  Tally = point.Tally;
  return Raw.SeekTo({start, point.Tally, 0, 0});
}
