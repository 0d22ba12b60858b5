// The count by the cut at clusters held to the rule written the plain way
// (ReferenceUtf8Pieces): the pieces read from the start, and the count's tally, every event
// reached from the start, and every block start resumed from, as the count noted it and as the
// quote index keeps it. Bytes that are no UTF-8, which the rule never reads, hold the count to
// the pieces read from the start alone. Shared by the engine tests and the readers' fuzz target.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/ScanPointCheck.h"
#include "engine/TextPieces.h"
#include "tests/engine/EngineTest.h"

namespace Utf8ScanCheck {

inline constexpr TReadingRule Clusters{TPieceCut::Clusters};

inline std::string Next(TPieceReader& reader) {
  char piece[PieceMax];
  return std::string(piece, reader.NextPiece(piece));
}

inline void Add(TRecordTally& tally, const std::string& piece) {
  tally.Add(static_cast<unsigned char>(piece[0]), piece.size() - (piece.back() == '\n' ? 1 : 0));
}

inline bool SameTally(const TRecordTally& a, const TRecordTally& b) {
  return a.Tildes == b.Tildes && a.Percents == b.Percents && a.Closings == b.Closings && a.AnyPiece == b.AnyPiece &&
         a.LastIsTilde == b.LastIsTilde && a.AfterPercent == b.AfterPercent;
}

// The pieces that follow `reader`'s place, at most `most` of them, against `expected` from `i`.
inline bool Follows(TPieceReader& reader, const std::vector<std::string>& expected, std::size_t i,
                    std::size_t most = 3) {
  for (std::size_t n = 0; n < most; ++n, ++i)
    if (Next(reader) != (i < expected.size() ? expected[i] : "")) return false;
  return true;
}

// What differs between the scan of the file `fd` in blocks of `block`, in `format`, and the
// reference; "" when nothing does. Events and block starts are tried from every one, or some
// `spread` of them spread over the file.
inline std::string Mismatch(int fd, std::size_t block, TRecordFormat format, std::size_t spread = 200) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  std::vector<std::string> pieces;
  {
    TPieceReader reader(fd, Clusters);
    if (!reader.Rewind()) return "rewind";
    for (std::string piece; !(piece = Next(reader)).empty();) pieces.push_back(piece);
  }
  if (ReferenceText(bytes).Valid) {
    const std::vector<std::string> expected = ReferenceUtf8Pieces(bytes);
    for (std::size_t i = 0; i < std::max(pieces.size(), expected.size()); ++i)
      if (i >= pieces.size() || i >= expected.size() || pieces[i] != expected[i]) return "piece " + std::to_string(i);
  }
  TRecordTally expected;
  std::vector<std::size_t> after;  // the piece after each event
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::int64_t before = expected.Events(format);
    Add(expected, pieces[i]);
    if (expected.Events(format) != before) after.push_back(i + 1);
  }

  TPieceReader scan(fd, {TPieceCut::Clusters, format}, block);
  if (!scan.Rewind()) return "rewind";
  TScanPointList points;
  if (!SameTally(scan.Count(&points), expected)) return "tally";
  if (!Next(scan).empty()) return "a piece after the end";
  for (std::size_t i = 0; i < points.Points.size(); ++i)
    if (points.Points[i].Offset != static_cast<std::int64_t>(i * block) || points.Points[i].Carry >= PieceMax)
      return "block start " + std::to_string(i);

  for (std::size_t k = 1; k <= after.size(); k += 1 + after.size() / spread) {
    TPieceReader from(fd, {TPieceCut::Clusters, format}, block);
    if (!from.Rewind() || from.Skip(static_cast<std::int64_t>(k)).Events(format) != static_cast<std::int64_t>(k) ||
        !Follows(from, pieces, after[k - 1]))
      return "event " + std::to_string(k) + " from the start";
  }
  // From block starts to the next event, the point as noted and as the index keeps it.
  const std::size_t stride = 1 + points.Points.size() / spread;
  for (std::size_t i = 0; i < points.Points.size(); i += stride) {
    TScanPoint point = points.Points[i];
    const std::int64_t k = point.Tally.Events(format) + 1;
    if (k > static_cast<std::int64_t>(after.size())) break;
    for (int kept = 0; kept < 2; ++kept) {
      if (kept) {  // one count, of the format; the first character's class
        const std::int64_t events = point.Tally.Events(format);
        point.Tally.Tildes = format == TRecordFormat::Tilde ? events : 0;
        point.Tally.Closings = format == TRecordFormat::Percent ? events : 0;
        point.Tally.Percents = 0;
        point.First = point.First == '~' || point.First == '%' ? point.First : 'a';
      }
      TPieceReader from(fd, {TPieceCut::Clusters, format}, block);
      if (PointShownByFile(fd, TPieceCut::Clusters, point) != TPointShown::Yes || !from.SeekTo(point))
        return "seek to block start " + std::to_string(i);
      if (from.Skip(k).Events(format) != k || !Follows(from, pieces, after[static_cast<std::size_t>(k - 1)]))
        return "event " + std::to_string(k) + " from block start " + std::to_string(i) + (kept ? " as kept" : "");
    }
  }
  return "";
}

}  // namespace Utf8ScanCheck
