// A surface that measures nothing and draws nothing; it knows the face selected into it. What
// a window draws on while nothing is shown (no display, or none needed yet).
#pragma once

#include "owl/CopyText.h"
#include "owl/DC.h"
#include "owl/Font.h"

#include <string>

class TNullDC : public TDC {
public:
  bool GetTextMetrics(TEXTMETRIC&) const override { return false; }
  bool TextOut(int, int, const char*, int) override { return true; }
  void SelectObject(const TFont& font) override { Face = font.GetLogFont().lfFaceName; }
  int GetTextFace(int count, char* facename) const override { return CopyText(Face, facename, count); }

private:
  std::string Face;
};
