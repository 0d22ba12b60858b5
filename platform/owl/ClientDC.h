// TClientDC: a drawing surface over a window's client area, for use outside Paint. Released
// (its font put back) when destroyed.
//
// On the console backend it has no metrics and draws nothing. On the Qt backend it measures
// with the window's fonts, but what it draws is not shown: only Paint draws on the screen,
// and the next paint redraws the whole client area anyway.
#pragma once

#include "owl/DC.h"

#include <memory>

class TWindow;

class TClientDC : public TDC {
public:
  explicit TClientDC(TWindow& window);
  ~TClientDC() override;
  TClientDC(const TClientDC&) = delete;
  TClientDC& operator=(const TClientDC&) = delete;

  bool GetTextMetrics(TEXTMETRIC& tm) const override;
  bool TextOut(int x, int y, const char* str, int count = -1) override;
  void SelectObject(const TFont& font) override;
  int GetTextFace(int count, char* facename) const override;

private:
  std::unique_ptr<TDC> Surface;
};
