// TDC over a QPainter: the paint surface of a window, and the client-area surface used
// outside paint (measures like the window, draws into an image nobody sees).
#pragma once

#include "owl/DC.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string_view>

class TQtDC : public TDC {
public:
  explicit TQtDC(QPainter& painter);
  ~TQtDC() override;  // puts back the font the painter had

  bool GetTextMetrics(TEXTMETRIC& tm) const override;
  bool TextOut(int x, int y, const char* str, int count = -1) override;
  bool TextOutColumns(int x, int y, const char* str, int count, int columns) override;
  bool MeasuresByColumns() override { return Facts().Fixed; }
  std::uint64_t MeasureKey() override;
  int LineWidth(std::string_view text) override { return MeasuredWidth(text); }
  void SkipRows(const TSkippedRows& rows) override;
  void SelectObject(const TFont& font) override;
  int GetTextFace(int count, char* facename) const override;

  // The cells of all text drawn so far, and of the text outside the clip rectangle that was
  // only measured (a window grows its scrollable area to hold them).
  QRect Drawn() const { return Extent; }
  // Where the first text was drawn, how far below it the next row was (0 until one was), and
  // the font of the text: where each row of a paint stands.
  QPoint FirstRow() const { return First; }
  int RowPitch() const { return Pitch; }
  QFont TextFont() const { return Painter.font(); }

private:
  // What the selected font gives each line, found once per font.
  struct TFontFacts {
    int Height = 0, Ascent = 0;
    qreal Cell = 0;     // the advance of one column (fixed pitch), fractions included
    int MaxWidth = 0;
    bool Fixed = false;
    bool HasAdvances = false;
    qreal Advances[256] = {};  // of each Windows-1252 character, for a face that is not fixed
  };
  const TFontFacts& Facts();
  qreal Advance(unsigned char byte);
  // The width of a line that is not drawn, from the columns or the characters' advances.
  int MeasuredWidth(std::string_view text, int columns = -1);
  bool Out(int x, int y, std::string_view text, int columns);
  int DrawCells(int x, int baseline, std::string_view text);
  int DrawLine(int x, int y, const QString& text);
  void NoteRow(int x, int y);

  QPainter& Painter;
  QFont Original;
  QRect Extent;
  bool HaveFacts = false;
  TFontFacts FontFacts;
  QPoint First;
  bool Drew = false;
  int Pitch = 0;
};

// A surface that owns its painter and image.
class TQtImageDC : public TDC {
public:
  TQtImageDC(int width, int height, const QFont& font);
  bool GetTextMetrics(TEXTMETRIC& tm) const override { return Surface->GetTextMetrics(tm); }
  bool TextOut(int x, int y, const char* str, int count = -1) override {
    return Surface->TextOut(x, y, str, count);
  }
  bool TextOutColumns(int x, int y, const char* str, int count, int columns) override {
    return Surface->TextOutColumns(x, y, str, count, columns);
  }
  bool MeasuresByColumns() override { return Surface->MeasuresByColumns(); }
  std::uint64_t MeasureKey() override { return Surface->MeasureKey(); }
  int LineWidth(std::string_view text) override { return Surface->LineWidth(text); }
  void SkipRows(const TSkippedRows& rows) override { Surface->SkipRows(rows); }
  void SelectObject(const TFont& font) override { Surface->SelectObject(font); }
  int GetTextFace(int count, char* facename) const override {
    return Surface->GetTextFace(count, facename);
  }

private:
  QImage Image;
  std::unique_ptr<QPainter> Painter;
  std::unique_ptr<TQtDC> Surface;
};
