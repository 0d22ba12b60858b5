// Which text a data file holds, and which text the signature is written in. A data file is
// either Windows-1252 bytes, as ZUB has always read them, or UTF-8; the "Charset" setting
// decides whether ZUB looks:
//   - "auto" (also an absent or unknown value): a file that is valid UTF-8 and holds at least
//     one byte above 0x7F is UTF-8; any other file is Windows-1252 bytes. The signature is
//     UTF-8 when either input is (a Windows-1252 input is then converted), else single bytes;
//   - "UTF-8": files are told apart the same way, and the signature is always UTF-8;
//   - "CP1252": every file is Windows-1252 bytes, as it always was.
// A byte-order mark at the start of a UTF-8 file is not text. Only the data before a Ctrl-Z
// counts, as only that is read.
#pragma once

#include "engine/BlockScan.h"
#include "engine/ReadingRule.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

enum class TCharset : std::int8_t { Auto, Utf8, Cp1252 };


// What a data file was found to hold.
enum class TTextKind : std::int8_t { Ascii, Utf8, Cp1252 };

// Where the reading rule cuts the long lines of a file of this text.
constexpr TPieceCut PieceCutOf(TTextKind kind) { return kind == TTextKind::Utf8 ? TPieceCut::Clusters : TPieceCut::Bytes; }

// What the last load found in each data file (Ascii when it was not looked at).
extern TTextKind AddressText;
extern TTextKind QuoteText;

// Looks at a file's bytes as they are read, block by block, cut anywhere: whether they are
// valid UTF-8, hold bytes above 0x7F, begin with a byte-order mark, or have a line longer
// than a piece (which the two texts cut at different places). Bytes from a Ctrl-Z on are not
// looked at. The looking is the block scan's (BlockScan.h): a reader's separator scan does it
// in the same pass.
class TTextCheck {
public:
  // Goes on from what a check of the bytes before saw (nothing: the file's start).
  explicit TTextCheck(const TTextState& from = {}) : State(from) {}
  void Feed(const char* bytes, std::size_t n) { ScanText(bytes, n, State); }
  TTextKind Kind() const;
  bool Bom() const { return State.StartLength == 3 && std::memcmp(State.Start, ByteOrderMark.data(), 3) == 0; }
  bool LongLine() const { return State.Long; }
  // What the block scan goes on from, and leaves, when it looks for the check.
  TTextState* Watching() { return &State; }

private:
  TTextState State;
};

// Whether the signature of the two loaded blocks is UTF-8 under the Charset setting.
bool SignatureIsUtf8();

// A stored line's bytes in the signature's text: converted from Windows-1252 when the
// signature is UTF-8 and the line's file was not; as stored otherwise.
std::string SignatureText(std::string_view stored, TTextKind fileKind, bool utf8);

// The signature's bytes as UTF-8: as they are when the signature is UTF-8, converted from
// Windows-1252 when it is single bytes.
std::string AsUtf8(std::string_view bytes, bool utf8);
