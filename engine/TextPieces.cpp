// Text-mode reading of the data files, cut into pieces of at most 255 characters.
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

TPieceReader::TPieceReader(int fd, std::size_t blockSize, TRecordFormat format)
    : Fd(fd), BlockSize(std::max<std::size_t>(blockSize, 1)), RecordFormat(format),
      Buf(static_cast<char*>(::operator new[](BlockSize, std::align_val_t{4096}))) {}

bool TPieceReader::Refill() {
  Pos = End = Looked = 0;
  LongBlock = false;
  Raw = false;
  if (Ended) return false;
  if (Stop >= 0) return RefillBefore();
  const ssize_t n = Limit && !Limit->Allows(NextOffset) ? -1 : ReadSome(Fd, Buf.get(), BlockSize);
  if (n <= 0) {  // end of file; a read error ends the data the same way
    Ended = true;
    Failed = Failed || n < 0;
    if (n < 0 && Limit) Limit->Fail(errno);
    return false;
  }
  BlockOffset = NextOffset;
  NextOffset += n;
  End = static_cast<std::size_t>(n);
  Raw = true;
  Looked = 0;
  PassMark();
  return true;
}

void TPieceReader::PassMark() {
  constexpr std::int64_t mark = 3;
  if (!SkipMark || BlockOffset >= mark) return;
  Look(std::min(End, static_cast<std::size_t>(mark - BlockOffset)));  // the text check sees it all the same
  Pos = Looked;
}

bool TPieceReader::RefillBefore() {
  const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(BlockSize), Stop - NextOffset));
  if (want == 0) {
    Stopped = true;
    Ended = true;
    return false;
  }
  const ssize_t n = ReadFullAt(Fd, Buf.get(), want, static_cast<off_t>(NextOffset));
  if (n != static_cast<ssize_t>(want)) {  // the file is shorter than it was, or a read failed
    Ended = true;
    Failed = true;
    return false;
  }
  BlockOffset = NextOffset;
  NextOffset += n;
  End = want;
  Raw = true;
  PassMark();
  return true;
}

void TPieceReader::Look(std::size_t upTo) {
  if (Check && upTo > Looked) Check->Feed(Buf.get() + Looked, upTo - Looked);
  Looked = std::max(Looked, upTo);
}

void TPieceReader::CleanBlock() {
  if (!Raw) return;
  Look(End);  // the text check sees the bytes as they are on the file
  Raw = false;
  if (const char* z = FindByte(Buf.get() + Pos, CtrlZ, End - Pos)) {
    End = static_cast<std::size_t>(z - Buf.get());
    Ended = true;
  }
  End = Pos + DropCarriageReturns(Buf.get() + Pos, End - Pos);
}

bool TPieceReader::NextBlock(std::size_t pieceBytes) {
  while (Refill()) {
    if (Starts) Starts->BlockStart(BlockOffset, pieceBytes);
    CleanBlock();
    if (Pos < End) return true;
  }
  return false;
}

bool TPieceReader::Rewind() { return SeekTo(TScanPoint{}); }

void TPieceReader::StopAt(std::int64_t end) { Stop = end; }

bool TPieceReader::SeekTo(const TScanPoint& point) {
  if (Stop < 0 && ::lseek(Fd, point.Offset, SEEK_SET) != point.Offset) return false;
  Pos = End = Looked = 0;
  LongBlock = false;
  Raw = false;
  Ended = false;
  BlockOffset = NextOffset = point.Offset;
  Resume = point;
  return true;
}

std::size_t TPieceReader::NextPiece(char* piece) {
  CleanBlock();
  std::size_t length = 0;
  while (Pos < End || NextBlock(length)) {
    const char* p = Buf.get() + Pos;
    const std::size_t take = std::min(PieceMax - length, End - Pos);
    const char* lf = FindByte(p, '\n', take);
    const std::size_t n = lf ? static_cast<std::size_t>(lf - p) + 1 : take;
    if (piece) std::memcpy(piece + length, p, n);
    length += n;
    Pos += n;
    if (lf || length == PieceMax) break;
  }
  return length;
}

TRecordTally TPieceReader::ScanSeparators(std::int64_t limit, TScanPointSink* points) {
  TScanPoint state;
  if (!ScanOn(limit, points, state) && state.Carry > 0)
    EndPiece(state.Tally, limit, state.First, state.Carry);  // a last line without a line feed
  return state.Tally;
}

TScanEnd TPieceReader::ScanUntilLong(std::int64_t limit, TScanPointSink* points, TScanPoint& state) {
  Resume = state;
  HandOver = true;
  LongAhead = SeparatorOpen = false;
  const bool stopped = ScanOn(limit, points, state);
  HandOver = false;
  return LongAhead ? TScanEnd::LongPiece : stopped ? TScanEnd::Limit : TScanEnd::Data;
}

void TPieceReader::HoldCarried(const char* p, std::size_t n, bool fresh) {
  if (!HandOver) return;
  if (fresh) CarriedLength = 0;
  for (const char* end = p + n; p < end && CarriedLength < PieceMax; ++p)
    if (*p != '\r') Carried[CarriedLength++] = *p;
}

bool TPieceReader::ScanToStop(TScanPointSink* points, TScanPoint& state) {
  ScanOn(std::numeric_limits<std::int64_t>::max(), points, state);
  state.Offset = NextOffset;
  return Stopped && !Failed;
}

bool TPieceReader::ScanOn(std::int64_t limit, TScanPointSink* points, TScanPoint& state) {
  TRecordTally scan = Resume.Tally;
  std::size_t carry = Resume.Carry;    // bytes of a piece begun in an earlier block
  unsigned char first = Resume.First;  // that piece's first character
  Resume = TScanPoint{};
  bool stopped = scan.Events(RecordFormat) >= limit;
  while (!stopped) {
    if (Pos == End) {
      if (!Refill()) break;
      // A point's first character says something only of a piece going on.
      if (points) points->Note({BlockOffset, scan, carry, carry > 0 ? first : static_cast<unsigned char>(0)});
    }
    if (!ScanBlockFast(scan, limit, carry, first, stopped)) {
      CleanBlock();
      stopped = ScanBlockCareful(scan, limit, carry, first);
    }
  }
  state = {0, scan, carry, carry > 0 ? first : static_cast<unsigned char>(0)};
  return stopped;
}

bool TPieceReader::EndPiece(TRecordTally& scan, std::int64_t limit, unsigned char first,
                            std::size_t textLength) const {
  const std::int64_t before = scan.Events(RecordFormat);
  scan.Add(first, textLength);
  return scan.Events(RecordFormat) != before && scan.Events(RecordFormat) == limit;
}

// Piece by piece through the rest of the block. Returns true when the limit was reached.
bool TPieceReader::ScanBlockCareful(TRecordTally& scan, std::int64_t limit, std::size_t& carry,
                                    unsigned char& first) {
  const char* p = Buf.get() + Pos;
  const char* end = Buf.get() + End;
  while (p < end) {
    if (carry == 0) first = static_cast<unsigned char>(*p);
    const std::size_t room = PieceMax - carry;
    const std::size_t avail = static_cast<std::size_t>(end - p);
    const char* lf = FindByte(p, '\n', std::min(room, avail));
    std::size_t textLength;
    if (lf) {
      textLength = carry + static_cast<std::size_t>(lf - p);
      p = lf + 1;
    } else if (avail >= room) {
      if (HandOver) {  // the piece is handed over whole, its bytes of this block unread
        if (carry == 0) CarriedLength = 0;
        LongAhead = true;
        Pos = static_cast<std::size_t>(p - Buf.get());
        return true;
      }
      textLength = PieceMax;
      p += room;
    } else {
      HoldCarried(p, avail, carry == 0);
      carry += avail;
      break;
    }
    carry = 0;
    if (EndPiece(scan, limit, first, textLength)) {
      Pos = static_cast<std::size_t>(p - Buf.get());
      return true;
    }
  }
  Pos = End;
  return false;
}

// The whole rest of the block at once, when no piece in it is cut at 255 characters: then
// every piece starts after a line feed, and separators are the "~" (or "%" lines) right after
// one. Returns false, having changed nothing, when the block needs the careful scan: a long
// piece, or a skip to a record of the Percent format (a count of the whole file tallies both).
bool TPieceReader::ScanBlockFast(TRecordTally& scan, std::int64_t limit, std::size_t& carry,
                                 unsigned char& first, bool& stopped) {
  const bool counting = limit == std::numeric_limits<std::int64_t>::max();
  if (RecordFormat != TRecordFormat::Tilde && !counting) return false;
  // A block that handed a long line over goes on piece by piece: its rest was scanned whole.
  if (HandOver && LongBlock) return false;
  const char* s = Buf.get() + Pos;
  const char* const end = Buf.get() + End;
  TRecordTally local = scan;  // put in place only when the block is done

  // The piece carried over from the block before: byte by byte to its end (a line feed, or
  // 255 characters), carriage returns not counted.
  if (carry > 0) {
    std::size_t length = carry;
    const char* q = s;
    bool ended = false;
    for (; q < end && !ended; ++q) {
      if (*q == '\r') continue;
      if (*q == CtrlZ) {  // the data ends here: start again on the cleaned block
        CleanBlock();
        return Pos < End ? ScanBlockFast(scan, limit, carry, first, stopped) : true;
      }
      ended = *q == '\n' || ++length == PieceMax;
    }
    Look(static_cast<std::size_t>(q - Buf.get()));
    if (ended && HandOver && q[-1] != '\n') {  // cut at PieceMax: handed over from the block's start
      LongAhead = stopped = true;
      return true;
    }
    if (!ended) {
      HoldCarried(s, static_cast<std::size_t>(q - s), false);
      carry = length;
      Pos = End;
      return true;
    }
    s = q;
    if (EndPiece(local, limit, first, length)) {
      scan = local;
      carry = 0;
      Pos = static_cast<std::size_t>(s - Buf.get());
      stopped = true;
      return true;
    }
  }

  // The rest in one pass; the text check, when watching, looks at it on the way.
  const std::size_t at = static_cast<std::size_t>(s - Buf.get());
  TTextState* text = counting && Check && Looked == at ? Check->Watching() : nullptr;
  const TBlockScan block = ScanBlock(s, static_cast<std::size_t>(end - s), local.AfterPercent,
                                     counting ? limit : limit - local.Tildes, text);
  if (text) Looked = End;
  if (block.Raw) {  // start again on the cleaned block, from the state it began with
    CleanBlock();
    return Pos < End ? ScanBlockFast(scan, limit, carry, first, stopped) : true;
  }
  if (block.Long) {
    LongBlock = true;
    return false;
  }
  if (block.Stop >= 0) {  // the limit-th separator: read on to the end of its piece, then stop
    local.Tildes = limit;
    local.Percents += block.Percents;
    local.Closings += block.Closings;
    local.AnyPiece = true;
    local.LastIsTilde = true;
    local.AfterPercent = false;
    scan = local;
    carry = 0;
    Pos = at + static_cast<std::size_t>(block.Stop);
    if (HandOver) SeparatorOpen = true;
    else NextPiece(nullptr);
    stopped = true;
    return true;
  }
  const char* last = FindLastByte(s, '\n', static_cast<std::size_t>(end - s));
  return FinishFastBlock(scan, local, s, last ? last - s : -1, local.Tildes + block.Tildes,
                         local.Percents + block.Percents, local.Closings + block.Closings, carry, first);
}

// Puts a block scanned whole in place: `tildes`, `percents` and `closings` are the counts after
// its complete pieces (`tildes` with a mark that begins the unfinished last piece), the
// last line feed at `lastLfOffset` from s (-1: none). False, having changed nothing, when the
// unfinished last piece is cut at 255 characters.
bool TPieceReader::FinishFastBlock(TRecordTally& scan, TRecordTally local, const char* s, std::ptrdiff_t lastLfOffset,
                                   std::int64_t tildes, std::int64_t percents, std::int64_t closings,
                                   std::size_t& carry, unsigned char& first) {
  const char* const end = Buf.get() + End;
  const char* const lastLf = lastLfOffset >= 0 ? s + lastLfOffset : nullptr;  // null: none

  const char* const restStart = lastLf ? lastLf + 1 : s;
  const std::size_t rest = static_cast<std::size_t>(end - restStart);
  if (rest >= PieceMax) {  // a piece cut at 255 characters
    LongBlock = true;
    return false;
  }
  // Of the unfinished last piece only a carriage return at the very end can be dropped (one
  // anywhere else would have no line feed after it and made the block raw).
  const std::size_t restChars = rest - (rest > 0 && end[-1] == '\r' ? 1 : 0);
  if (lastLf) {  // the last complete piece decides the last-separator flag
    const char* prevLf = FindLastByte(s, '\n', static_cast<std::size_t>(lastLf - s));
    const char* const start = prevLf ? prevLf + 1 : s;
    std::size_t textLength = static_cast<std::size_t>(lastLf - start);
    if (textLength > 0 && lastLf[-1] == '\r') --textLength;  // CR LF: the CR is dropped
    local.Add(static_cast<unsigned char>(*start), textLength);  // its flags; the counts are set below
  }
  // A mark that begins the unfinished last piece was counted above; it counts when it ends.
  if (restChars > 0 && *restStart == SeparatorMark) --tildes;
  local.Tildes = tildes;
  local.Percents = percents;
  local.Closings = closings;
  scan = local;
  carry = restChars;
  if (restChars > 0) first = static_cast<unsigned char>(*restStart);
  HoldCarried(restStart, restChars, true);
  Pos = End;
  return true;
}
