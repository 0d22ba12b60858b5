// The preview's kept rows: one walk to measure them, then paints that make only what they show.
#include "engine/PreviewRows.h"

#include <algorithm>
#include <string_view>

#include "engine/SharedState.h"

// Measures a composed layout once and later draws it from chosen starting places. The constructor
// walks all rows, leaving a mark every RowsPerMark rows with the place to resume and the widest
// row of that block. A paint asks the surface which rows are in sight, makes the blocks that hold
// them and reports the rest through the marks' widths. The snapshot built here tells the holder
// whether the settings and record still match those rows.
TPreviewRows::TMadeFrom TPreviewRows::TMadeFrom::Now(const TQuoteRecord& window) {
  return {AddressLines, QuoteLines, BoxType,     LeadingNL, WrapWidth, MaxLines,
          MaxColumns,   Charset,    Controls,    AddressText, QuoteText, window};
}

// The two lists are compared by their heads alone, so lines changed behind the same head go
// unnoticed here.
bool TPreviewRows::TMadeFrom::operator==(const TMadeFrom& o) const {
  return Address == o.Address && Quote == o.Quote && Box == o.Box && Leading == o.Leading && Wrap == o.Wrap &&
         Lines == o.Lines && Columns == o.Columns && Set == o.Set && Kept == o.Kept &&
         AddressKind == o.AddressKind && QuoteKind == o.QuoteKind && Record.RecordCount == o.Record.RecordCount &&
         Record.RecordIndex == o.Record.RecordIndex && Record.Fitting == o.Record.Fitting &&
         Record.NoneFits == o.Record.NoneFits && Record.Member == o.Record.Member &&
         Record.NoneMatches == o.Record.NoneMatches && Record.Matched == o.Record.Matched;
}

TPreviewRows::TPreviewRows(const TQuoteRecord& window)
    : Made(TMadeFrom::Now(window)), Shown(AddressLines, QuoteLines, BoxType) {
  WalkSignatureLines(Shown, BoxType, {}, [&](std::string_view line, const TLayoutPlace& place) {
    // Row 0 always pushes a mark, so Marks.back() below is valid; rows 0, 128, 256 and so on each
    // start a block.
    if (Rows % RowsPerMark == 0) Marks.push_back({place, 0});
    const int columns = TextColumns(line, Shown.Utf8());
    Marks.back().Widest = std::max(Marks.back().Widest, columns);
    WidestColumns = std::max(WidestColumns, columns);
    ++Rows;
    return true;
  });
}

void TPreviewRows::Draw(TDC& dc) const {
  // Stays negative unless PreviewLineHeight sets it; DrawLayout then makes every row.
  int textHeight = -1;
  const int lineHeight = PreviewLineHeight(dc, &textHeight);
  int y = PreviewMargin;
  dc.SetTextCodePage(Shown.Utf8() ? CP_UTF8 : CP_ACP);
  if (Made.Leading) {
    DrawPreviewRow(dc, y, LeadingBlankMarker, TPreviewRow::Marker, -1);
    y += lineHeight;
  }
  DrawLayout(dc, y, lineHeight, textHeight);
  // Advances past all layout rows, drawn or skipped, so the tail lands at the same height in
  // either case.
  y += static_cast<int>(Rows) * lineHeight;
  ForEachPreviewTail(Made.Record, WidestColumns, [&](std::string_view text, TPreviewRow row, int columns) {
    DrawPreviewRow(dc, y, text, row, columns);
    y += lineHeight;
  });
}

// The layout's rows from `top`: all of them made and handed over, unless the surface measures
// by columns or by a key; then those from the mark before the first row in sight to the mark
// after the last, and the rest told in bulk on either side.
void TPreviewRows::DrawLayout(TDC& dc, int top, int pitch, int height) const {
  if (height < 0 || pitch <= 0) return DrawMade(dc, top, pitch, 0, Rows);
  const bool byColumns = dc.MeasuresByColumns();
  if (!byColumns) {
    // Widths hold for one key only, so a new key measures all rows again. Key 0 stands for no
    // measurement and can't be cached under, so every row is made.
    const std::uint64_t key = dc.MeasureKey();
    if (key == 0) return DrawMade(dc, top, pitch, 0, Rows);
    if (key != MeasuredKey) Measure(dc, key);
  }
  const TDC::TRowRange seen = dc.RowsInClip(top, pitch, height, Rows);
  long from = 0, to = 0;
  if (seen.First < seen.End) {
    // Widens the range to whole blocks, as a walk can resume only at a mark. With 1000 rows and
    // 300 to 340 in sight, from is 256 and to is 384; near the end min keeps to at 1000, not 1024.
    // With nothing in sight both stay 0 and the second Skip tells all rows.
    from = seen.First / RowsPerMark * RowsPerMark;
    to = std::min(Rows, (seen.End + RowsPerMark - 1) / RowsPerMark * RowsPerMark);
  }
  Skip(dc, top, pitch, 0, from, byColumns);
  DrawMade(dc, top, pitch, from, to);
  Skip(dc, top, pitch, to, Rows, byColumns);
}

void TPreviewRows::DrawMade(TDC& dc, int top, int pitch, long from, long to) const {
  if (from >= to) return;
  long row = from;
  WalkSignatureLines(Shown, Made.Box, Marks[static_cast<std::size_t>(from / RowsPerMark)].Place,
                     [&](std::string_view line, const TLayoutPlace&) {
                       DrawPreviewRow(dc, top + static_cast<int>(row) * pitch, line, TPreviewRow::Signature,
                                      TextColumns(line, Shown.Utf8()));
                       // Returning false ends the walk once row to - 1 is drawn.
                       return ++row < to;
                     });
}

void TPreviewRows::Skip(TDC& dc, int top, int pitch, long from, long to, bool byColumns) const {
  if (from >= to) return;
  int widest = 0, width = 0;
  const auto first = Marks.begin() + from / RowsPerMark;
  // Rounding up takes in a last, partly filled block: rows 384 to 1000 use marks 3 to 7.
  const auto last = Marks.begin() + (to + RowsPerMark - 1) / RowsPerMark;
  for (auto mark = first; mark != last; ++mark) {
    widest = std::max(widest, mark->Widest);
    width = std::max(width, mark->Width);
  }
  // The marks' Width is not measured for a surface that goes by columns, so -1 is passed in its
  // place.
  dc.SkipRows({PreviewMargin, top + static_cast<int>(from) * pitch, pitch, to - from, widest, byColumns ? -1 : width});
}

void TPreviewRows::Measure(TDC& dc, std::uint64_t key) const {
  long row = 0;
  // The widths grow by max, so those of the former key must be cleared first or a narrower measure
  // would never show.
  for (const TMark& mark : Marks) mark.Width = 0;
  WalkSignatureLines(Shown, Made.Box, {}, [&](std::string_view line, const TLayoutPlace&) {
    const TMark& mark = Marks[static_cast<std::size_t>(row / RowsPerMark)];
    mark.Width = std::max(mark.Width, dc.LineWidth(line));
    return ++row < Rows;
  });
  // Set only after the walk, so a walk cut short by an exception does not pass partial widths off
  // as this key's.
  MeasuredKey = key;
}
