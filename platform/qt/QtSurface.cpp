// TDC over a QPainter: metrics from QFontMetrics, text at its top left corner, face names
// as fontconfig resolved them.
#include "qt/QtSurface.h"

#include "owl/CopyText.h"
#include "owl/Font.h"
#include "qt/QtFont.h"
#include "qt/QtText.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cstring>

TQtDC::TQtDC(QPainter& painter) : Painter(painter), Original(painter.font()) {}

TQtDC::~TQtDC() { Painter.setFont(Original); }

bool TQtDC::GetTextMetrics(TEXTMETRIC& tm) const {
  QFont font = Painter.font();
  QFontMetrics fm(font);
  QFontInfo info(font);
  tm = TEXTMETRIC{};
  tm.tmHeight = static_cast<std::int16_t>(fm.height());
  tm.tmAscent = static_cast<std::int16_t>(fm.ascent());
  tm.tmDescent = static_cast<std::int16_t>(fm.descent());
  tm.tmInternalLeading = static_cast<std::int16_t>(std::max(0, fm.height() - info.pixelSize()));
  tm.tmExternalLeading = static_cast<std::int16_t>(std::max(0, fm.leading()));
  tm.tmAveCharWidth = static_cast<std::int16_t>(fm.averageCharWidth());
  tm.tmMaxCharWidth = static_cast<std::int16_t>(fm.maxWidth());
  tm.tmWeight = static_cast<std::int16_t>(info.weight());
  tm.tmItalic = info.italic() ? 1 : 0;
  tm.tmUnderlined = font.underline() ? 1 : 0;
  tm.tmStruckOut = font.strikeOut() ? 1 : 0;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  tm.tmPitchAndFamily = info.fixedPitch() ? 0x30 : 0x21;  // as the platform: bit 0 set = variable
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  return true;
}

bool TQtDC::TextOut(int x, int y, const char* str, int count) {
  if (!str) return false;
  std::size_t n = count < 0 ? std::strlen(str) : static_cast<std::size_t>(count);
  QString text = FromAnsi(std::string(str, n));
  QFontMetrics fm(Painter.font());
  Painter.drawText(QPoint(x, y + fm.ascent()), text);
  Extent |= QRect(x, y, fm.horizontalAdvance(text), fm.height());
  return true;
}

void TQtDC::SelectObject(const TFont& font) { Painter.setFont(FontFromLogFont(font.GetLogFont())); }

int TQtDC::GetTextFace(int count, char* facename) const {
  return CopyText(ToAnsi(QFontInfo(Painter.font()).family()), facename, count);
}

TQtImageDC::TQtImageDC(int width, int height, const QFont& font)
    : Image(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
  Image.fill(Qt::white);
  Painter = std::make_unique<QPainter>(&Image);
  Painter->setFont(font);
  Painter->setPen(Qt::black);
  Surface = std::make_unique<TQtDC>(*Painter);
}
