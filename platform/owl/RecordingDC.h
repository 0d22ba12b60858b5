// A drawing surface for tests: it draws nothing and remembers every TextOut (position and
// exact bytes), with metrics that a test sets or leaves unset (GetTextMetrics then fails).
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "owl/CopyText.h"
#include "owl/DC.h"

class TRecordingDC : public TDC {
public:
  struct TTextOut {
    int X;
    int Y;
    std::string Text;
  };

  TRecordingDC() = default;
  explicit TRecordingDC(const TEXTMETRIC& metrics, std::string faceName = "Courier")
      : Metrics(metrics), FaceName(std::move(faceName)) {}

  // A metrics record with only the two fields the line height is made of.
  static TEXTMETRIC MetricsOf(int height, int externalLeading) {
    TEXTMETRIC tm{};
    tm.tmHeight = static_cast<decltype(tm.tmHeight)>(height);
    tm.tmExternalLeading = static_cast<decltype(tm.tmExternalLeading)>(externalLeading);
    return tm;
  }

  bool GetTextMetrics(TEXTMETRIC& tm) const override {
    if (!Metrics) return false;
    tm = *Metrics;
    return true;
  }
  bool TextOut(int x, int y, const char* str, int count = -1) override {
    const std::size_t n = count < 0 ? std::strlen(str) : static_cast<std::size_t>(count);
    Calls.push_back({x, y, std::string(str, n)});
    return true;
  }
  void SelectObject(const TFont&) override { ++Selections; }
  int GetTextFace(int count, char* facename) const override { return CopyText(FaceName, facename, count); }

  // The texts drawn, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TTextOut& call : Calls) texts.push_back(call.Text);
    return texts;
  }

  std::optional<TEXTMETRIC> Metrics;  // none: GetTextMetrics fails
  std::string FaceName = "Courier";
  std::vector<TTextOut> Calls;
  int Selections = 0;  // SelectObject calls; nothing else of them is kept
};
