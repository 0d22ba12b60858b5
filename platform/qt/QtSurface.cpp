// TDC over a QPainter: metrics from QFontMetrics, text at its top left corner (Windows-1252,
// or UTF-8 on a grid of cells), face names as fontconfig resolved them.
#include "qt/QtSurface.h"

#include "owl/CopyText.h"
#include "owl/Font.h"
#include "owl/TextCells.h"
#include "qt/QtFont.h"
#include "qt/QtText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QtMath>

#include <algorithm>
#include <cstring>
#include <string_view>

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
  QFontMetrics fm(Painter.font());
  const int baseline = y + fm.ascent();
  if (GetTextCodePage() == CP_UTF8 && QFontInfo(Painter.font()).fixedPitch()) {
    // Each grapheme cluster in its own cells, one per display column, so that characters
    // drawn from a fallback face (CJK, emoji) keep the columns the file has.
    // The cell is the font's advance as text layout uses it, fractions included, so that an
    // ASCII line stands exactly where it would as one run of text.
    const std::string_view text(str, n);
    const qreal cell = QFontMetricsF(Painter.font()).horizontalAdvance(QLatin1Char('M'));
    int column = 0;
    TextCells::ForEachCluster(text, [&](const TextCells::TCluster& c) {
      if (!c.Tab)
        Painter.drawText(QPointF(x + column * cell, baseline),
                         QString::fromUtf8(str + c.Begin, static_cast<qsizetype>(c.End - c.Begin)));
      column += c.Tab ? TextCells::TabColumns(column) : c.Columns;
    });
    Extent |= QRect(x, y, qCeil(column * cell), fm.height());
    return true;
  }
  const QString text = GetTextCodePage() == CP_UTF8 ? QString::fromUtf8(str, static_cast<qsizetype>(n))
                                                    : FromAnsi(std::string(str, n));
  Painter.drawText(QPoint(x, baseline), text);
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
