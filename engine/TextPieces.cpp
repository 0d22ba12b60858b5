// Text-mode reading of the data files, cut into pieces by the reading rule.
#include "engine/TextPieces.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/BlockScan.h"
#include "engine/TextCharset.h"
#include "win/FileIo.h"

namespace {

const char* FindByte(const char* p, char c, std::size_t n) {
  return static_cast<const char*>(std::memchr(p, c, n));
}

const char* FindLastByte(const char* p, char c, std::size_t n) {
  return static_cast<const char*>(memrchr(p, c, n));
}

// Removes every carriage return from [p, p + n); returns the new length.
std::size_t DropCarriageReturns(char* p, std::size_t n) {
  char* cr = static_cast<char*>(std::memchr(p, '\r', n));
  if (!cr) return n;
  char* out = cr;
  const char* in = cr + 1;
  const char* end = p + n;
  while (in < end) {
    const char* next = FindByte(in, '\r', static_cast<std::size_t>(end - in));
    const char* stop = next ? next : end;
    std::memmove(out, in, static_cast<std::size_t>(stop - in));
    out += stop - in;
    in = next ? next + 1 : end;
  }
  return static_cast<std::size_t>(out - p);
}

// What the cut at clusters must see past a piece to place its end: a code point.
constexpr std::size_t Lookahead = 4;
// The room before a block for the piece going on (with what the cut looks at past a piece, and
// a carriage return): a page, so that every block is read to a page-aligned place, which the
// kernel copies to at its fastest.
constexpr std::size_t Front = 4096;
static_assert(Front >= PieceMax + 64);
// How far back SeekTo looks for the start of the piece a point continues.
constexpr std::int64_t MostBack = std::int64_t{64} << 10;

}  // namespace

std::size_t StoredLength(const char* piece, std::size_t length) {
  if (length > 0 && piece[length - 1] == '\n') --length;
  if (const char* nul = FindByte(piece, '\0', length)) length = static_cast<std::size_t>(nul - piece);
  while (length > 1 && piece[length - 1] == ' ') --length;
  return length;
}

void TScanPoints::Note(const TScanPoint& point) {
  if (Seen++ % Stride != 0) return;
  if (Count == MaxPoints) {
    for (std::size_t i = 0; i < MaxPoints / 2; ++i) Points[i] = Points[2 * i];
    Count = MaxPoints / 2;
    Stride *= 2;
    if ((Seen - 1) % Stride != 0) return;
  }
  Points[Count++] = point;
}

const TScanPoint* TScanPoints::Before(TRecordFormat format, std::int64_t event) const {
  // Points stand in file order, their separator counts rising.
  const TScanPoint* found = nullptr;
  std::size_t lo = 0, hi = Count;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (Points[mid].Tally.Events(format) < event) {
      found = &Points[mid];
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return found;
}

TPieceReader::TPieceReader(int fd, TReadingRule rule, std::size_t blockSize)
    : Fd(fd), ReadRule(rule), BlockSize(std::max<std::size_t>(blockSize, 1)),
      Buf(static_cast<char*>(::operator new[](Front + BlockSize, std::align_val_t{4096}))) {
  Pos = End = RawFrom = Looked = Front;
  MarkAhead = ReadRule.SkipsMark();
}

std::size_t TPieceReader::Chars(std::size_t from, std::size_t to) const {
  if (to <= from) return 0;
  const std::size_t raw = std::max(from, std::min(RawFrom, to));
  return to - from - static_cast<std::size_t>(std::count(Buf.get() + raw, Buf.get() + to, '\r'));
}

void TPieceReader::Look(std::size_t upTo) {
  if (Check && upTo > Looked) Check->Feed(Buf.get() + Looked, upTo - Looked);
  Looked = std::max(Looked, upTo);
}

void TPieceReader::CleanRaw() {
  RawFrom = std::max(RawFrom, Pos);  // the bytes taken are left as they are
  if (RawFrom >= End) return;
  Look(End);  // the text check sees the bytes as they are on the file
  char* const raw = Buf.get() + RawFrom;
  std::size_t n = End - RawFrom;
  if (const char* z = FindByte(raw, CtrlZ, n)) {
    n = static_cast<std::size_t>(z - raw);
    Ended = true;
    Stopped = false;
  }
  // A block start among the raw bytes moves back by the carriage returns before it.
  for (TPending& p : Pending) {
    if (p.At <= RawFrom) continue;
    const std::size_t at = std::min(p.At - RawFrom, n);
    p.At = RawFrom + at - static_cast<std::size_t>(std::count(raw, raw + at, '\r'));
  }
  End = RawFrom + DropCarriageReturns(raw, n);
  RawFrom = Looked = End;
}

bool TPieceReader::ReadBlock() {
  if (Ended) return false;
  if (End != Front) {  // the piece going on to the front, right before the block's place
    const std::size_t keep = End - Pos, to = Front - keep;
    std::memmove(Buf.get() + to, Buf.get() + Pos, keep);
    const auto moved = [&](std::size_t at) { return std::max(at, Pos) - Pos + to; };
    RawFrom = moved(RawFrom);
    Looked = moved(Looked);
    for (TPending& p : Pending) p.At = moved(p.At);
    Pos = to;
    End = Front;
  }
  const std::int64_t at = NextOffset;
  ssize_t n;
  if (Stop >= 0) {
    const std::int64_t until = std::max(Stop, Peek);
    const std::size_t want = static_cast<std::size_t>(std::clamp<std::int64_t>(until - at, 0, static_cast<std::int64_t>(BlockSize)));
    if (want == 0) {
      Stopped = Ended = true;
      return false;
    }
    n = ReadFullAt(Fd, Buf.get() + End, want, static_cast<off_t>(at));
    if (n != static_cast<ssize_t>(want)) {  // the file is shorter than it was, or a read failed
      Ended = Failed = true;
      return false;
    }
  } else {
    n = Limit && !Limit->Allows(at) ? -1 : ReadSome(Fd, Buf.get() + End, BlockSize);
    if (n <= 0) {  // the end of the file; a read error ends the data the same way
      Ended = true;
      Failed = Failed || n < 0;
      if (n < 0 && Limit) Limit->Fail(errno);
      return false;
    }
  }
  NextOffset += n;
  const TPending start{at, End, false};
  End += static_cast<std::size_t>(n);
  if (Points && (Stop < 0 || at < Stop)) {
    Pending.push_back(start);
    // By the cut after bytes the piece going on holds the block start: it ends past it.
    if (ReadRule.Cut == TPieceCut::Bytes) Settle(Pos, End - Pos, true);
  }
  return true;
}

void TPieceReader::PassMark() {
  while (MarkAhead && End - Pos < ByteOrderMark.size() && ReadBlock()) {
  }
  if (!MarkAhead) return;
  MarkAhead = false;
  if (std::string_view(Buf.get() + Pos, End - Pos).starts_with(ByteOrderMark)) {
    Look(Pos + ByteOrderMark.size());  // the text check sees it all the same
    Pos += ByteOrderMark.size();
    RawFrom = std::max(RawFrom, Pos);
  }
}

// Inlined, as Take is: the careful scan takes every piece of a "%" skip through them.
[[gnu::always_inline]] inline std::size_t TPieceReader::ReadyPiece() const {
  const char* p = Buf.get() + Pos;
  const std::size_t avail = End - Pos;
  if (avail == 0) return 0;
  if (const char* lf = FindByte(p, '\n', std::min(avail, PieceMax))) return static_cast<std::size_t>(lf - p) + 1;
  // The cut looks at most PieceMax + 64 bytes into the line: a line end further on changes nothing,
  // and looking for it in every piece of a long line would read the rest of the block each time.
  const char* lineEnd =
      avail > PieceMax ? FindByte(p + PieceMax, '\n', std::min(avail, PieceMax + 64) - PieceMax) : nullptr;
  const std::size_t need = ReadRule.Cut == TPieceCut::Bytes ? PieceMax : PieceMax + Lookahead;
  if (avail < need && !lineEnd && !(Ended && !Stopped)) return 0;
  return ReadRule.CutLength({p, lineEnd ? static_cast<std::size_t>(lineEnd - p) : avail});
}

[[gnu::always_inline]] inline std::size_t TPieceReader::Take(char* piece) {
  const std::size_t n = ReadyPiece();
  if (n == 0) return 0;
  const char* p = Buf.get() + Pos;
  const bool lf = p[n - 1] == '\n';
  // A block start right after the last line, which has no line feed, stands in it.
  if (!Pending.empty()) Settle(Pos, n, !lf && Pos + n == End && Ended && !Stopped && n < PieceMax);
  if (piece) std::memcpy(piece, p, n);
  Tally.Add(static_cast<unsigned char>(p[0]), n - (lf ? 1 : 0));
  Pos += n;
  return n;
}

void TPieceReader::Settle(std::size_t start, std::size_t length, bool last) {
  while (!Pending.empty()) {
    const TPending& w = Pending.front();
    if (w.At > start + length || (w.At == start + length && !last)) return;
    const std::size_t carry = Chars(start, w.At);
    Note(w, {w.Offset, Tally, carry, carry > 0 ? static_cast<unsigned char>(Buf[start]) : static_cast<unsigned char>(0)});
    Pending.erase(Pending.begin());
  }
}

void TPieceReader::Note(const TPending& pending, const TScanPoint& point) {
  if (pending.AtStop) {
    StopState = point;
    StopSettled = true;
  } else if (Points) {
    Points->Note(point);
  }
}

std::size_t TPieceReader::NextPiece(char* piece) {
  for (;;) {
    PassMark();
    CleanRaw();
    if (const std::size_t n = Take(piece)) return n;
    if (!ReadBlock()) {
      CleanRaw();
      return Take(piece);
    }
  }
}

TRecordTally TPieceReader::Count(TScanPointSink* points) {
  Points = points;
  ScanOn(std::numeric_limits<std::int64_t>::max());
  for (const TPending& w : Pending) Note(w, {w.Offset, Tally, 0, 0});  // block starts after the last piece
  Pending.clear();
  Points = nullptr;
  return Tally;
}

TRecordTally TPieceReader::Skip(std::int64_t events) {
  ScanOn(events);
  return Tally;
}

void TPieceReader::StopAt(std::int64_t end) { Stop = end; }

bool TPieceReader::CountToStop(TScanPointSink* points, TScanPoint& state) {
  Points = points;
  StopSettled = false;
  ScanOn(std::numeric_limits<std::int64_t>::max());
  const bool stopped = Stopped && !Failed;
  if (stopped) {
    // The state at the end: the piece going on holds it, once the rule knows where that
    // piece ends; the bytes after the end are read for that alone, their block starts not
    // noted.
    const std::int64_t end = Stop;
    Pending.push_back({end, End, true});
    if (ReadRule.Cut == TPieceCut::Bytes) Settle(Pos, End - Pos, true);
    TTextCheck* const check = Check;
    Check = nullptr;  // it has seen the bytes up to the end
    Peek = end;
    while (!StopSettled) {
      Peek += static_cast<std::int64_t>(PieceMax + Lookahead);
      Ended = Stopped = false;
      if (!ReadBlock()) {
        CleanRaw();
        while (Take(nullptr) && !StopSettled) {
        }
        if (!StopSettled) Settle(Pos, End - Pos, true);
        break;
      }
      CleanRaw();
      while (!StopSettled && Take(nullptr)) {
      }
    }
    Check = check;
    Peek = -1;
    state = StopState;
    state.Offset = end;
  }
  Points = nullptr;
  Pending.clear();
  return stopped && StopSettled;
}

bool TPieceReader::ScanOn(std::int64_t limit) {
  if (Reached(limit)) return true;
  for (;;) {
    PassMark();
    bool reached = false;
    if (!ScanBlock(limit, reached)) {
      CleanRaw();
      while (Take(nullptr))
        if (Reached(limit)) return true;
    }
    if (reached) return true;
    if (!ReadBlock()) break;
  }
  CleanRaw();  // what is left when the data ends: the last pieces, which need no more bytes
  if (Stopped) return false;
  while (Take(nullptr))
    if (Reached(limit)) return true;
  return false;
}

// The rest of the buffer at once, when no line in it is cut: then every piece starts after a
// line feed, and separators are the "~" (or "%" lines) right after one. False, having taken
// nothing, when the buffer needs the careful scan: a long line, or a skip to a record of the
// Percent format (a count tallies both). The piece going on at the end stays.
bool TPieceReader::ScanBlock(std::int64_t limit, bool& reached) {
  const bool counting = limit == std::numeric_limits<std::int64_t>::max();
  if (!counting && ReadRule.Format != TRecordFormat::Tilde) return false;
  TBlockScan block;
  for (;;) {
    if (Pos == End) return true;
    // The text check, when watching, looks at the bytes it has not seen on the way.
    TTextState* text = counting && Check && Looked < End ? Check->Watching() : nullptr;
    block = ::ScanBlock(Buf.get() + Pos, End - Pos, Tally.AfterPercent, counting ? limit : limit - Tally.Tildes, text,
                        Looked > Pos ? Looked - Pos : 0);
    if (text) Looked = End;
    if (!block.Raw) break;
    CleanRaw();  // again on the cleaned bytes, from the state they began with
  }
  if (block.Long) return false;
  const char* const s = Buf.get() + Pos;
  const char* const end = Buf.get() + End;
  if (block.Stop >= 0) {  // the limit-th separator: taken whole, then the skip ends
    Tally.Tildes = limit - 1;
    Tally.Percents += block.Percents;
    Tally.Closings += block.Closings;
    Pos += static_cast<std::size_t>(block.Stop);
    for (;;) {
      CleanRaw();
      if (Take(nullptr) || !ReadBlock()) break;
    }
    if (Ended) {
      CleanRaw();
      if (Tally.Tildes < limit) Take(nullptr);
    }
    reached = Tally.Tildes >= limit;
    return true;
  }
  const char* const lastLf = FindLastByte(s, '\n', static_cast<std::size_t>(end - s));
  if (!lastLf) return true;  // one piece going on
  if (!Pending.empty()) Settle(Pos, static_cast<std::size_t>(FindByte(s, '\n', static_cast<std::size_t>(end - s)) - s) + 1, false);
  // The last complete piece decides the last-separator flags; the counts are the scan's.
  const char* const prevLf = FindLastByte(s, '\n', static_cast<std::size_t>(lastLf - s));
  const char* const start = prevLf ? prevLf + 1 : s;
  std::size_t textLength = static_cast<std::size_t>(lastLf - start);
  if (textLength > 0 && lastLf[-1] == '\r') --textLength;  // CR LF: the CR is dropped
  const char* const rest = lastLf + 1;
  // A mark that begins the piece going on was counted; it counts when that piece ends.
  const std::int64_t tildes = block.Tildes - (rest < end && *rest == SeparatorMark ? 1 : 0);
  TRecordTally after = Tally;
  after.Add(static_cast<unsigned char>(*start), textLength);
  after.Tildes = Tally.Tildes + tildes;
  after.Percents = Tally.Percents + block.Percents;
  after.Closings = Tally.Closings + block.Closings;
  Tally = after;
  Pos = static_cast<std::size_t>(rest - Buf.get());
  return true;
}

bool TPieceReader::SeekTo(const TScanPoint& point) {
  if (point.Offset < 0) return false;
  Pos = End = RawFrom = Looked = Front;
  Ended = Stopped = false;
  Pending.clear();
  Tally = point.Tally;
  NextOffset = point.Offset;
  MarkAhead = false;
  // The piece the point continues, back to its start: its bytes are the buffer's first.
  if (point.Carry >= PieceMax) return false;
  if (point.Carry > 0 && ReadRule.Cut == TPieceCut::Bytes) {
    // By the cut after bytes the piece ends where its length and its first character say,
    // which the point gives: a stand-in of them serves, and no byte is read for it. (The piece
    // goes before the event a draw skips to, and is never handed out.)
    Pos = Front - point.Carry;
    std::memset(Buf.get() + Pos, OtherClass, point.Carry);
    Buf[Pos] = static_cast<char>(point.First);
  } else if (point.Carry > 0) {
    std::int64_t back = std::min<std::int64_t>(point.Offset, static_cast<std::int64_t>(point.Carry) + 64);
    std::vector<char> more;  // for a piece among more carriage returns than the room holds
    for (;;) {
      const std::int64_t from = point.Offset - back;
      const auto size = static_cast<std::size_t>(back);
      char* const bytes = size <= Front ? Buf.get() + Front - size : (more.resize(size), more.data());
      if (ReadFullAt(Fd, bytes, size, static_cast<off_t>(from)) != back) return false;
      std::size_t chars = 0, at = size;
      while (at > 0 && chars < point.Carry) {
        const char c = bytes[--at];
        if (c == '\n' || c == CtrlZ) return false;
        if (c != '\r') ++chars;
      }
      if (chars == point.Carry) {
        const std::size_t n = DropCarriageReturns(bytes + at, size - at);
        Pos = Front - n;
        std::memmove(Buf.get() + Pos, bytes + at, n);
        MarkAhead = ReadRule.SkipsMark() && from + static_cast<std::int64_t>(at) == 0;
        break;
      }
      if (back == point.Offset || back >= MostBack) return false;
      back = std::min<std::int64_t>({point.Offset, 2 * back, MostBack});
    }
    RawFrom = Looked = End;  // bytes the text check saw, before the point
  } else {
    // Before any piece and within three bytes of the start: inside a mark the rule skips.
    MarkAhead = ReadRule.SkipsMark() && !point.Tally.AnyPiece &&
                point.Offset < static_cast<std::int64_t>(ByteOrderMark.size());
    if (MarkAhead && point.Offset > 0) {  // inside the mark: it is read whole
      Pos = RawFrom = Front - static_cast<std::size_t>(point.Offset);
      if (ReadFullAt(Fd, Buf.get() + Pos, End - Pos, 0) != point.Offset) return false;
    }
  }
  return Stop >= 0 || ::lseek(Fd, point.Offset, SEEK_SET) == point.Offset;
}
