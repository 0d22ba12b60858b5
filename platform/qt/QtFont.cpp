// LOGFONT ↔ QFont. A negative height is the character (em) height in pixels; a positive one
// the cell height, fitted by measuring; 0 keeps Qt's default size.
#include "qt/QtFont.h"

#include "qt/QtText.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <cmath>
#include <cstring>

namespace {

QFont::Weight WeightFrom(int lfWeight) {
  if (lfWeight <= 0) return QFont::Normal;
  int w = std::clamp(lfWeight, 100, 900);
  return static_cast<QFont::Weight>(w);
}

// The pixel size whose cell (ascent + descent) comes closest to `cell` without passing it.
void FitCellHeight(QFont& font, int cell) {
  int pixels = cell;
  for (int round = 0; round < 4; ++round) {
    font.setPixelSize(std::max(1, pixels));
    int height = QFontMetrics(font).height();
    if (height == cell || height <= 0) return;
    int next = std::max(1, static_cast<int>(std::lround(double(pixels) * cell / height)));
    if (next == pixels) break;
    pixels = next;
  }
  while (pixels > 1 && QFontMetrics(font).height() > cell) font.setPixelSize(--pixels);
}

}  // namespace

QFont FontFromLogFont(const LOGFONT& lf) {
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  QFont font(FromAnsi(face));
  if ((lf.lfPitchAndFamily & 0x3) == 1 || (lf.lfPitchAndFamily & 0xF0) == 0x30)
    font.setStyleHint(QFont::TypeWriter);
  font.setWeight(WeightFrom(lf.lfWeight));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfHeight < 0)
    font.setPixelSize(-lf.lfHeight);
  else if (lf.lfHeight > 0)
    FitCellHeight(font, lf.lfHeight);
  return font;
}

LOGFONT LogFontFromFont(const QFont& font) {
  LOGFONT lf{};
  double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
  lf.lfHeight = static_cast<std::int16_t>(-std::lround(points * 96.0 / 72.0));
  lf.lfWeight = static_cast<std::int16_t>(font.weight());
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  lf.lfCharSet = 0;  // ANSI
  lf.lfPitchAndFamily = QFontInfo(font).fixedPitch() ? 0x31 : 0x22;  // fixed/modern, variable/swiss
  std::string face = ToAnsi(font.family());
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return lf;
}
