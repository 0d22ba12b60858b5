// The preview's rows of one composition, kept between paints, so that a paint (a Page Down
// over a long signature) makes and measures only the rows in sight. What is kept is small: the
// blocks' measure, how many rows the layout has, and every RowsPerMark rows the place to walk
// the layout again from with the widest row from there to the next mark; never the rows' text.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/LineList.h"
#include "engine/QuoteRecord.h"
#include "engine/SharedState.h"
#include "engine/Signature.h"
#include "engine/SignatureText.h"
#include "engine/TextCharset.h"
#include "owl/DC.h"

class TPreviewRows {
public:
  static constexpr long RowsPerMark = 128;

  // Walks the rows of what is loaded and set now (AddressLines, QuoteLines, BoxType, LeadingNL,
  // the text settings) and of `window`'s record once, measuring each.
  explicit TPreviewRows(const TQuoteRecord& window);

  // Whether the settings and `window`'s record are still what the rows were made from. The
  // blocks' lines are the holder's to watch: it lets the rows go whenever it loads a block.
  bool MadeFrom(const TQuoteRecord& window) const { return Made == TMadeFrom::Now(window); }

  // Draws the rows as ComposeSignature draws them. On a surface that MeasuresByColumns, only
  // the layout's rows from the mark before the clip rectangle to the mark after it are made
  // and handed over; the others are told in bulk (SkipRows) by their widest columns. On one
  // with a MeasureKey the same, by their widest width, measured once (every row, the first
  // time the rows are drawn with that key) and kept per mark.
  void Draw(TDC& dc) const;

  long LayoutRows() const { return Rows; }
  int Widest() const { return WidestColumns; }

private:
  // Everything besides the blocks' lines that the rows depend on.
  struct TMadeFrom {
    LineList Address, Quote;
    int Box, Leading, Wrap, Lines, Columns;
    TCharset Set;
    TControls Kept;
    TTextKind AddressKind, QuoteKind;
    TQuoteRecord Record;
    static TMadeFrom Now(const TQuoteRecord& window);
    bool operator==(const TMadeFrom& other) const;
  };
  struct TMark {
    TLayoutPlace Place;
    int Widest = 0;  // of the rows from this mark to the next
    mutable int Width = 0;  // their widest width as measured with MeasuredKey
  };

  void DrawLayout(TDC& dc, int top, int pitch, int height) const;
  // Makes rows [from, to) again and hands them over, from the mark at `from` (a multiple of
  // RowsPerMark).
  void DrawMade(TDC& dc, int top, int pitch, long from, long to) const;
  // Tells rows [from, to) in bulk; `from` is a multiple of RowsPerMark, `to` one or the end.
  void Skip(TDC& dc, int top, int pitch, long from, long to, bool byColumns) const;
  // Measures every row on `dc` into the marks' Width, for MeasureKey `key`.
  void Measure(TDC& dc, std::uint64_t key) const;

  TMadeFrom Made;
  TShownLines Shown;
  long Rows = 0;
  int WidestColumns = 0;
  std::deque<TMark> Marks;  // grows without copying what it holds
  mutable std::uint64_t MeasuredKey = 0;  // the MeasureKey the marks' Width hold for; 0: none
};
