// TDC over a QPainter: the paint surface of a window, and the client-area surface used
// outside paint (measures like the window, draws into an image nobody sees).
#pragma once

#include "owl/DC.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>

class TQtDC : public TDC {
public:
  explicit TQtDC(QPainter& painter);
  ~TQtDC() override;  // puts back the font the painter had

  bool GetTextMetrics(TEXTMETRIC& tm) const override;
  bool TextOut(int x, int y, const char* str, int count = -1) override;
  void SelectObject(const TFont& font) override;
  int GetTextFace(int count, char* facename) const override;

  // The cells of all text drawn so far (a window grows its scrollable area to hold them).
  QRect Drawn() const { return Extent; }

private:
  QPainter& Painter;
  QFont Original;
  QRect Extent;
};

// A surface that owns its painter and image.
class TQtImageDC : public TDC {
public:
  TQtImageDC(int width, int height, const QFont& font);
  bool GetTextMetrics(TEXTMETRIC& tm) const override { return Surface->GetTextMetrics(tm); }
  bool TextOut(int x, int y, const char* str, int count = -1) override {
    return Surface->TextOut(x, y, str, count);
  }
  void SelectObject(const TFont& font) override { Surface->SelectObject(font); }
  int GetTextFace(int count, char* facename) const override {
    return Surface->GetTextFace(count, facename);
  }

private:
  QImage Image;
  std::unique_ptr<QPainter> Painter;
  std::unique_ptr<TQtDC> Surface;
};
