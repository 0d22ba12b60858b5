// The one differential check of the piece reader, for either cut and either record format at
// any block size, against the rule written the plain way (ReferencePieces for the cut after
// bytes, ReferenceUtf8Pieces for the cut at clusters): the pieces read from the start, the
// count's tally and block starts, every event skipped to from the start, from the evenly
// spread points a load keeps and from every block start as the count noted it and as the
// quote index keeps it, each followed by the pieces after it. Bytes that are no UTF-8, which
// the cut at clusters never reads, hold the count to the pieces read from the start alone.
// Shared by the engine tests and the readers' fuzz target.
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

namespace ReaderCheck {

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

// What differs between the reading of the file `fd` by `rule` in blocks of `block` and the
// reference; "" when nothing does. Events and block starts are tried from every one, or some
// `spread` of them spread over the file.
inline std::string Mismatch(int fd, TReadingRule rule, std::size_t block, std::size_t spread = 200) {
  const TRecordFormat format = rule.Format;
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  std::vector<std::string> pieces;
  {
    TPieceReader reader(fd, rule, block);
    if (!reader.Rewind()) return "rewind";
    for (std::string piece; !(piece = Next(reader)).empty();) pieces.push_back(piece);
  }
  if (rule.Cut == TPieceCut::Bytes || ReferenceText(bytes).Valid) {
    const std::vector<std::string> expected =
        rule.Cut == TPieceCut::Bytes ? ReferencePieces(bytes) : ReferenceUtf8Pieces(bytes);
    for (std::size_t i = 0; i < std::max(pieces.size(), expected.size()); ++i)
      if (i >= pieces.size() || i >= expected.size() || pieces[i] != expected[i]) return "piece " + std::to_string(i);
  }
  TRecordTally expected;
  std::vector<std::size_t> after;     // the piece after each event
  std::vector<TRecordTally> reached;  // the tally right after each event
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::int64_t before = expected.Events(format);
    Add(expected, pieces[i]);
    if (expected.Events(format) != before) {
      after.push_back(i + 1);
      reached.push_back(expected);
    }
  }

  TPieceReader scan(fd, rule, block);
  if (!scan.Rewind()) return "rewind";
  TScanPointList points;
  if (!SameTally(scan.Count(&points), expected)) return "tally";
  if (!Next(scan).empty()) return "a piece after the end";
  TScanPoints keptPoints;
  if (!scan.Rewind() || !SameTally(scan.Count(&keptPoints), expected)) return "tally, the points kept";
  if ((keptPoints.Size() == 0) != bytes.empty() || keptPoints.Size() > TScanPoints::MaxPoints) return "points kept";
  for (std::size_t i = 0; i < points.Points.size(); ++i)
    if (points.Points[i].Offset != static_cast<std::int64_t>(i * block) || points.Points[i].Carry >= PieceMax)
      return "block start " + std::to_string(i);

  for (std::size_t k = 1; k <= after.size(); k += 1 + after.size() / spread) {
    const auto event = static_cast<std::int64_t>(k);
    TPieceReader from(fd, rule, block);
    if (!from.Rewind() || !SameTally(from.Skip(event), reached[k - 1]) || !Follows(from, pieces, after[k - 1]))
      return "event " + std::to_string(k) + " from the start";
    // From the last point kept before it, as a load without an index resumes.
    const TScanPoint* kept = keptPoints.Before(format, event);
    if (!kept || kept->Tally.Events(format) >= event || !from.SeekTo(*kept) ||
        !SameTally(from.Skip(event), reached[k - 1]) || !Follows(from, pieces, after[k - 1]))
      return "event " + std::to_string(k) + " from a point kept";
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
      TPieceReader from(fd, rule, block);
      if (PointShownByFile(fd, rule.Cut, point) != TPointShown::Yes || !from.SeekTo(point))
        return "seek to block start " + std::to_string(i);
      if (from.Skip(k).Events(format) != k || !Follows(from, pieces, after[static_cast<std::size_t>(k - 1)]))
        return "event " + std::to_string(k) + " from block start " + std::to_string(i) + (kept ? " as kept" : "");
    }
  }
  return "";
}

}  // namespace ReaderCheck
