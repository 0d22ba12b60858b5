// The drawing surface: what the signature composer and the main window's painting draw
// through. The Qt backend implements it over a painter; tests use a recording surface.
#pragma once

#include "owl/OwlTypes.h"
#include "win/WinTypes.h"

#include <cstdint>
#include <string_view>

class TFont;

class TDC {
public:
  virtual ~TDC() = default;

  // Metrics of the font now selected, in logical units (pixels). A surface that cannot
  // supply them (no display, no font) returns false and leaves `tm` untouched.
  virtual bool GetTextMetrics(TEXTMETRIC& tm) const = 0;
  // Draws `count` bytes of `str`, in the surface's text code page, with their top left corner
  // at (x, y); a count of -1 means up to the terminator.
  virtual bool TextOut(int x, int y, const char* str, int count = -1) = 0;
  // TextOut of text whose display columns the caller has counted already: a surface that only
  // measures a line outside its clip rectangle may take the width from them.
  virtual bool TextOutColumns(int x, int y, const char* str, int count, int columns) {
    (void)columns;
    return TextOut(x, y, str, count);
  }
  // Whether a line outside the clip rectangle is measured by the display columns it comes with
  // alone (a fixed-pitch font): rows that are not drawn may then be told in bulk (SkipRows).
  virtual bool MeasuresByColumns() { return false; }
  // Whether a line outside the clip rectangle is measured by the face and the code page alone
  // (a face that is not of fixed pitch): a key for the two, equal for surfaces that measure a
  // line alike, so that widths found on one paint hold for the next; 0 when the surface cannot
  // tell (it measures by columns, or takes every row as it comes).
  virtual std::uint64_t MeasureKey() { return 0; }
  // The width a line outside the clip rectangle takes on a surface with a MeasureKey, as
  // TextOut counts it in its drawing.
  virtual int LineWidth(std::string_view text) {
    (void)text;
    return 0;
  }
  // Rows that stand outside the clip rectangle, told together instead of one by one: `Count`
  // rows from (X, Top), `Pitch` apart, the widest of them `Columns` columns wide, or (measured
  // on a surface of the same MeasureKey) `Width` wide. A surface that MeasuresByColumns, or
  // has a MeasureKey and is given a Width, counts them in its drawing as if each had been
  // measured.
  struct TSkippedRows {
    int X = 0, Top = 0, Pitch = 0;
    long Count = 0;
    int Columns = 0;
    int Width = -1;  // -1: not measured
  };
  virtual void SkipRows(const TSkippedRows& rows) { (void)rows; }
  // The code page of the text TextOut draws: CP_ACP (Windows-1252, the default) or CP_UTF8.
  // UTF-8 text is laid out by display columns on a fixed-pitch font, a cell per column.
  void SetTextCodePage(UINT codePage) { CodePage = codePage; }
  UINT GetTextCodePage() const { return CodePage; }
  // Selects the font for later text output; the surface puts its previous font back when it
  // is destroyed.
  virtual void SelectObject(const TFont& font) = 0;
  // Copies the face name of the font actually in use (which may differ from the face asked
  // for) into `facename`, at most count - 1 characters and a terminator; returns the length.
  virtual int GetTextFace(int count, char* facename) const = 0;

  // Limits the text drawn to what falls in `rect`, a paint's update rectangle: a line wholly
  // above or below it is measured but not drawn. A rectangle with nothing in it limits nothing.
  void IntersectClipRect(const TRect& rect) {
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    ClipTop = ClipTop > rect.top ? ClipTop : rect.top;
    ClipBottom = ClipBottom < rect.bottom ? ClipBottom : rect.bottom;
  }
  // Whether text from `top`, `height` high, reaches into the rectangle text is limited to.
  bool InClip(int top, int height) const { return top < ClipBottom && top + height > ClipTop; }
  // Of `count` rows from `top`, `pitch` apart (more than 0) and `height` high, the first that
  // is InClip and the one after the last: the rows in between are those in the rectangle.
  struct TRowRange {
    long First = 0, End = 0;
  };
  TRowRange RowsInClip(int top, int pitch, int height, long count) const {
    auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const long long first = floorDiv(static_cast<long long>(ClipTop) - height - top, pitch) + 1;
    const long long end = -floorDiv(-(static_cast<long long>(ClipBottom) - top), pitch);
    auto clamp = [count](long long v) { return static_cast<long>(v < 0 ? 0 : v > count ? count : v); };
    TRowRange range{clamp(first), clamp(end)};
    if (range.End < range.First) range.End = range.First;
    return range;
  }

private:
  UINT CodePage = CP_ACP;
  int ClipTop = -0x40000000, ClipBottom = 0x40000000;
};
