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
#include <QTextLayout>
#include <QWidget>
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

const TQtDC::TFontFacts& TQtDC::Facts() {
  if (HaveFacts) return FontFacts;
  const QFont& font = Painter.font();
  const QFontMetrics fm(font);
  FontFacts.Height = fm.height();
  FontFacts.Ascent = fm.ascent();
  FontFacts.Cell = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
  FontFacts.MaxWidth = fm.maxWidth();
  FontFacts.Fixed = QFontInfo(font).fixedPitch();
  FontFacts.HasAdvances = false;
  HaveFacts = true;
  return FontFacts;
}

qreal TQtDC::Advance(unsigned char byte) {
  if (!FontFacts.HasAdvances) {
    const QFontMetricsF fm(Painter.font());
    for (int b = 0; b < 256; ++b)
      FontFacts.Advances[b] = fm.horizontalAdvance(QChar(static_cast<char16_t>(Cp1252::ToUnicode(static_cast<unsigned char>(b)))));
    FontFacts.HasAdvances = true;
  }
  return FontFacts.Advances[byte];
}

int TQtDC::MeasuredWidth(std::string_view text, int columns) {
  const TFontFacts& facts = Facts();
  const bool utf8 = GetTextCodePage() == CP_UTF8;
  if (facts.Fixed && columns >= 0) return qCeil(columns * facts.Cell);
  if (facts.Fixed) {
    bool plain = true;
    for (char c : text) plain = plain && static_cast<unsigned char>(c) < 0x80 && c != '\t';
    return qCeil((plain || !utf8 ? static_cast<int>(text.size()) : TextCells::Columns(text)) * facts.Cell);
  }
  qreal width = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!utf8 || byte < 0x80)
      width += Advance(byte);
    else if ((byte & 0xC0) != 0xC0)
      continue;  // a continuation byte: its character is counted at its first byte
    else
      width += facts.MaxWidth;
  }
  return qCeil(width);
}

namespace {

// A cluster that stands in one cell of the selected face: one column, and every character in
// the face itself (a fallback face's glyph may be of another width).
bool OneCellInFace(const QFontMetrics& fm, std::string_view text, const TextCells::TCluster& c) {
  if (c.Tab || c.Columns != 1) return false;
  for (std::size_t i = c.Begin; i < c.End;) {
    char32_t cp;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    i += TextCells::Decode(text, i, cp);
    if (!fm.inFontUcs4(static_cast<uint>(cp))) return false;
  }
  return true;
}

}  // namespace

// UTF-8 on a fixed-pitch face: each grapheme cluster in its own cells, one per display column,
// so that characters drawn from a fallback face (CJK, emoji) keep the columns the file has.
// Clusters that take one cell of the face itself are drawn together, as runs of text; the others
// one by one at their column. The cell is the face's advance as text layout uses it, fractions
// included, so that an ASCII line stands exactly where it would as one run.
int TQtDC::DrawCells(int x, int baseline, std::string_view text) {
  const qreal cell = Facts().Cell;
  const QFontMetrics fm(Painter.font());
  int column = 0, runColumn = 0;
  std::size_t runBegin = 0, runEnd = 0;
  auto draw = [&](std::size_t begin, std::size_t end, int at) {
    if (end > begin)
      Painter.drawText(QPointF(x + at * cell, baseline),
                       QString::fromUtf8(text.data() + begin, static_cast<qsizetype>(end - begin)));
  };
  TextCells::ForEachCluster(text, [&](const TextCells::TCluster& c) {
    if (OneCellInFace(fm, text, c)) {
      if (runEnd == runBegin) {
        runBegin = c.Begin;
        runColumn = column;
      }
      runEnd = c.End;
      column += 1;
      return;
    }
    draw(runBegin, runEnd, runColumn);
    runBegin = runEnd = c.End;
    if (!c.Tab) draw(c.Begin, c.End, column);
    column += c.Tab ? TextCells::TabColumns(column) : c.Columns;
  });
  draw(runBegin, runEnd, runColumn);
  return qCeil(column * cell);
}

// One line shaped once: laid out, drawn with its baseline where the face's ascent puts it, and
// measured from the same layout.
int TQtDC::DrawLine(int x, int y, const QString& text) {
  QTextLayout layout(text, Painter.font(), Painter.device());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (!line.isValid()) {
    layout.endLayout();
    return 0;
  }
  line.setLineWidth(QWIDGETSIZE_MAX);
  layout.endLayout();
  line.draw(&Painter, QPointF(x, y + Facts().Ascent - line.ascent()));
  return qCeil(line.naturalTextWidth());
}

bool TQtDC::TextOut(int x, int y, const char* str, int count) {
  if (!str) return false;
  return Out(x, y, std::string_view(str, count < 0 ? std::strlen(str) : static_cast<std::size_t>(count)), -1);
}

bool TQtDC::TextOutColumns(int x, int y, const char* str, int count, int columns) {
  if (!str) return false;
  return Out(x, y, std::string_view(str, count < 0 ? std::strlen(str) : static_cast<std::size_t>(count)), columns);
}

// Where the rows stand, for a screen reader: the first one drawn or measured, and the next.
void TQtDC::NoteRow(int x, int y) {
  if (!Drew) {
    First = QPoint(x, y);
    Drew = true;
  } else if (Pitch == 0 && y > First.y()) {
    Pitch = y - First.y();
  }
}

// A line in the clip rectangle is drawn; one outside it is only measured, from its columns when
// they are known.
bool TQtDC::Out(int x, int y, std::string_view text, int columns) {
  NoteRow(x, y);
  const char* str = text.data();
  const std::size_t n = text.size();
  const TFontFacts& facts = Facts();
  int width;
  if (!InClip(y, facts.Height))
    width = MeasuredWidth(text, columns);
  else if (GetTextCodePage() == CP_UTF8 && facts.Fixed)
    width = DrawCells(x, y + facts.Ascent, text);
  else
    width = DrawLine(x, y, GetTextCodePage() == CP_UTF8 ? QString::fromUtf8(str, static_cast<qsizetype>(n))
                                                         : FromAnsi(std::string(text)));
  Extent |= QRect(x, y, width, facts.Height);  // an empty line adds its height alone
  return true;
}

// A face that is not of fixed pitch measures a line outside the clip by its characters'
// advances (MeasuredWidth): the face's description and the code page say what they are.
std::uint64_t TQtDC::MeasureKey() {
  if (Facts().Fixed) return 0;
  const std::uint64_t face = qHash(Painter.font().key());
  return (face << 1 | 1) ^ (std::uint64_t{GetTextCodePage()} << 32);
}

// Rows not handed over take the room they would take measured one by one: each its cells from
// its columns (a fixed-pitch face) or the width measured before on the same face, a row
// without text its height alone.
void TQtDC::SkipRows(const TSkippedRows& rows) {
  const bool byColumns = MeasuresByColumns();
  if (rows.Count <= 0 || (!byColumns && rows.Width < 0)) return;
  NoteRow(rows.X, rows.Top);
  if (rows.Count > 1) NoteRow(rows.X, rows.Top + rows.Pitch);
  const int height = static_cast<int>(rows.Count - 1) * rows.Pitch + Facts().Height;
  Extent |= QRect(rows.X, rows.Top, byColumns ? MeasuredWidth({}, rows.Columns) : rows.Width, height);
}

void TQtDC::SelectObject(const TFont& font) {
  Painter.setFont(FontFromLogFont(font.GetLogFont()));
  HaveFacts = false;
}

// The family alone: where fontconfig knows a family from two foundries Qt names it with its
// foundry ("Nimbus Mono PS [urw]"), a name no other font system knows.
int TQtDC::GetTextFace(int count, char* facename) const {
  QString family = QFontInfo(Painter.font()).family();
  if (family.endsWith(u']')) {
    const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
    if (open > 0) family.truncate(open);
  }
  return CopyText(ToAnsi(family), facename, count);
}

TQtImageDC::TQtImageDC(int width, int height, const QFont& font)
    : Image(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
  Image.fill(Qt::white);
  Painter = std::make_unique<QPainter>(&Image);
  Painter->setFont(font);
  Painter->setPen(Qt::black);
  Surface = std::make_unique<TQtDC>(*Painter);
}
