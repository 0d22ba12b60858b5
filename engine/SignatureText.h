// The two blocks' lines as a layout shows them: in the signature's text (UTF-8, or single
// bytes as stored), measured in display columns, tabs expanded where a frame or a rule must
// line up, quote lines wrapped to the WrapWidth setting. Single-byte text is taken as stored,
// one column per byte, but for its tabs. Lines are made one at a time as they are asked for,
// never held.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LineList.h"

// Layouts that frame their lines ("| ... |" or "* ... *"), four columns more than W.
bool FramedLayout(int boxType);
// Layouts whose tabs become spaces, so that a frame or a rule lines up with the text where the
// signature is read: all but Raw, which keeps its lines as stored.
bool ExpandsTabs(int boxType);
// The display columns of the widest line of layout `boxType` whose blocks are `width` (W)
// columns wide: its frame included.
int SignatureColumns(int boxType, int width);

// Takes one shown line and its display columns; the text lasts only for the call.
using TShownLineSink = std::function<void(std::string_view text, int columns)>;

class TShownLines {
public:
  // The blocks of AddressLines-like `address` and `quote` for layout `boxType`, from what
  // the loads found in their files (AddressText, QuoteText) and the settings.
  TShownLines(LineList address, LineList quote, int boxType);

  bool Utf8() const { return IsUtf8; }
  int Width() const { return W; }  // W: the widest line of the two blocks
  LineList Address() const { return AddressList; }
  LineList Quote() const { return QuoteList; }
  void ForEachQuoteLine(const TShownLineSink& sink) const;
  // The shown lines of one stored line of the address block or (`quote`) of the quote block:
  // one, or the parts it wraps to.
  void ForEachLineOf(const LineNode* node, bool quote, const TShownLineSink& sink) const;

private:
  void ForEach(LineList list, bool quote, const TShownLineSink& sink) const;

  LineList AddressList, QuoteList;
  bool IsUtf8 = false;
  bool Expand = false;  // tabs become spaces (ExpandsTabs)
  int Room = 0;         // the columns a quote line may take; 0: no wrapping
  int W = 0;
};

// The display columns of `text`: UTF-8 by what the eye sees, single bytes one column each; a
// TAB to the next multiple of 8 in either.
int TextColumns(std::string_view text, bool utf8);
// How many lines TextColumns has measured in this process: what a test counts to see that a
// paint measures the lines in sight, not the whole signature.
std::uint64_t TextColumnsCounted();

// `text` (UTF-8, or single bytes) with each TAB replaced by spaces up to the next multiple of 8
// columns.
std::string ExpandTabs(std::string_view text, bool utf8);

// `text` cut into lines of at most `room` columns (at least 1), at spaces where it can be,
// a word longer than the room between its characters. The spaces at a break are dropped; an
// indent is shortened where it would leave no room for the text.
std::vector<std::string> WrapText(std::string_view text, int room, bool utf8);
