// The Qt surface on the offscreen platform: a line outside the clip rectangle is measured, not
// drawn, and the extent is what drawing every line would give; UTF-8 drawn in runs stands
// exactly where drawing each cluster in its own cells puts it.
#include "owl/Font.h"
#include "owl/RecordingDC.h"
#include "owl/TextCells.h"
#include "qt/QtSurface.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "qt_surface_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

QFont Mono() {
  QFont font("Liberation Mono");
  font.setPixelSize(13);
  return font;
}

struct TPainted {
  QImage Image;
  QRect Drawn;
};

// The lines drawn from y = 10 a row apart, in `codePage`, limited to `clip` when it holds rows.
TPainted Paint(const std::vector<std::string>& lines, UINT codePage, TRect clip, bool withColumns = false) {
  App();
  TPainted out{QImage(900, 700, QImage::Format_RGB32), {}};
  out.Image.fill(Qt::white);
  QPainter painter(&out.Image);
  painter.setFont(Mono());
  painter.setPen(Qt::black);
  {
    TQtDC dc(painter);
    dc.SetTextCodePage(codePage);
    dc.IntersectClipRect(clip);
    TEXTMETRIC tm{};
    EXPECT_TRUE(dc.GetTextMetrics(tm));
    int y = 10;
    for (const std::string& line : lines) {
      if (withColumns)
        dc.TextOutColumns(10, y, line.data(), static_cast<int>(line.size()),
                          codePage == CP_UTF8 ? TextCells::Columns(line) : static_cast<int>(line.size()));
      else
        dc.TextOut(10, y, line.data(), static_cast<int>(line.size()));
      y += tm.tmHeight;
    }
    out.Drawn = dc.Drawn();
  }
  return out;
}

// Rows [top, bottom) of the image are the same in both; every other row of `clipped` is white.
void ExpectOnlyBand(const QImage& full, const QImage& clipped, int top, int bottom) {
  int inked = 0;
  for (int y = 0; y < full.height(); ++y)
    for (int x = 0; x < full.width(); ++x) {
      if (y >= top && y < bottom) {
        ASSERT_EQ(clipped.pixel(x, y), full.pixel(x, y)) << x << "," << y;
        inked += qGray(full.pixel(x, y)) < 128;
      } else {
        ASSERT_EQ(clipped.pixel(x, y), qRgb(255, 255, 255)) << "drawn outside the clip at " << x << "," << y;
      }
    }
  EXPECT_GT(inked, 20) << "the band holds text";
}

TEST(QtSurface, LinesOutsideTheClipAreMeasuredNotDrawn) {
  const std::vector<std::pair<UINT, std::vector<std::string>>> cases = {
      {CP_ACP, {"+-------------+", "| Elm Rd. \xE9t\xE9 |", std::string(120, 'w'), "", "| Good day    |", "short"}},
      {CP_UTF8, {"naïve café — “quotes”", "日本語のテキスト 😀 ok", "\ttab\tstops", std::string(100, 'x') + "é", "", "ok"}},
  };
  for (const auto& [codePage, base] : cases) {
    for (bool withColumns : {false, true}) {
      SCOPED_TRACE(std::string(codePage == CP_UTF8 ? "UTF-8" : "Windows-1252") + (withColumns ? ", columns given" : ""));
      std::vector<std::string> lines;
      for (int i = 0; i < 6; ++i) lines.insert(lines.end(), base.begin(), base.end());
      const TPainted full = Paint(lines, codePage, TRect{});
      const int row = QFontMetrics(Mono()).height();
      const TRect band{0, 10 + 7 * row + 3, 900, 10 + 10 * row + 3};
      const TPainted clipped = Paint(lines, codePage, band, withColumns);
      EXPECT_EQ(clipped.Drawn, full.Drawn) << "the extent is that of every line";
      // The lines reaching into the band are drawn whole; no other line is.
      ExpectOnlyBand(full.Image, clipped.Image, 10 + 7 * row, 10 + 11 * row);
    }
  }
}

// Each cluster drawn at its own column, as the surface drew UTF-8 before it drew runs.
QImage ClusterByCluster(const std::string& line) {
  QImage image(900, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(Mono());
  painter.setPen(Qt::black);
  const qreal cell = QFontMetricsF(Mono()).horizontalAdvance(QLatin1Char('M'));
  const int baseline = 10 + QFontMetrics(Mono()).ascent();
  int column = 0;
  TextCells::ForEachCluster(line, [&](const TextCells::TCluster& c) {
    if (!c.Tab)
      painter.drawText(QPointF(10 + column * cell, baseline),
                       QString::fromUtf8(line.data() + c.Begin, static_cast<qsizetype>(c.End - c.Begin)));
    column += c.Tab ? TextCells::TabColumns(column) : c.Columns;
  });
  return image;
}

TEST(QtSurface, Utf8RunsStandWhereTheirCellsAre) {
  for (const std::string line : {"plain ASCII, with punctuation!", "naïve café — “quotes” Zoë", "日本語 mixed 😀 e\xCC\x81 ok",
                                 "a\tb\tc", "Ελληνικά и кириллица"}) {
    SCOPED_TRACE(line);
    const TPainted runs = Paint({line}, CP_UTF8, TRect{});
    const QImage cells = ClusterByCluster(line);
    EXPECT_TRUE(runs.Image.copy(0, 0, 900, 60) == cells);
  }
}

// A family fontconfig knows from two foundries is one Qt names with its foundry; the face the
// surface reports (and the settings keep) is the family alone.
TEST(QtSurface, TheFaceIsTheFamilyWithoutItsFoundry) {
  App();
  QStringList named;
  for (const QString& family : QFontDatabase::families())
    if (family.endsWith(u']') && family.contains(QStringLiteral(" ["))) named << family;
  if (named.isEmpty()) GTEST_SKIP() << "no font family here is named with its foundry";
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  for (const QString& family : named.mid(0, 3)) {
    painter.setFont(QFont(family));
    TQtDC dc(painter);
    char face[64] = "";
    dc.GetTextFace(sizeof face, face);
    const QString reported = QFontInfo(painter.font()).family();
    SCOPED_TRACE(reported.toStdString());
    EXPECT_EQ(std::string(face), reported.left(reported.lastIndexOf(QStringLiteral(" ["))).toStdString());
  }
}

// Rows told in bulk take the room of the same rows measured one by one (empty rows at either
// end included), and the rows where the next ones begin are those of the first two rows.
TEST(QtSurface, RowsToldInBulkTakeTheRoomOfRowsMeasuredOneByOne) {
  App();
  const std::vector<std::string> rows = {"", "naïve 日本", "a longer row of text", "", "x", ""};
  struct TResult {
    QRect Drawn;
    QPoint First;
    int Pitch;
  };
  auto paint = [&](bool bulk) {
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(Mono());
    TQtDC dc(painter);
    dc.SetTextCodePage(CP_UTF8);
    dc.IntersectClipRect(TRect{0, 250, 400, 300});
    EXPECT_TRUE(dc.MeasuresByColumns());
    int widest = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int columns = TextCells::Columns(rows[i]);
      widest = std::max(widest, columns);
      if (!bulk) dc.TextOutColumns(10, 20 + static_cast<int>(i) * 17, rows[i].data(), static_cast<int>(rows[i].size()), columns);
    }
    if (bulk) dc.SkipRows({10, 20, 17, static_cast<long>(rows.size()), widest});
    return TResult{dc.Drawn(), dc.FirstRow(), dc.RowPitch()};
  };
  const TResult one = paint(false), bulk = paint(true);
  EXPECT_EQ(bulk.Drawn, one.Drawn);
  EXPECT_EQ(bulk.First, one.First);
  EXPECT_EQ(bulk.Pitch, one.Pitch);
}

// The rows RowsInClip gives are exactly those InClip takes, for clips above, across, between
// and below rows, and for none at all.
TEST(QtSurface, RowsInClipAreThoseInTheClip) {
  struct TClip {
    int Top, Bottom;
  };
  for (const TClip clip : {TClip{-50, -10}, TClip{0, 1}, TClip{24, 25}, TClip{25, 41}, TClip{33, 200}, TClip{500, 600},
                           TClip{0, 0}}) {
    TRecordingDC dc;
    dc.IntersectClipRect(TRect{0, clip.Top, 10, clip.Bottom});
    for (const int pitch : {1, 7, 16}) {
      const TDC::TRowRange range = dc.RowsInClip(10, pitch, 15, 20);
      for (long i = 0; i < 20; ++i)
        EXPECT_EQ(dc.InClip(10 + static_cast<int>(i) * pitch, 15), i >= range.First && i < range.End)
            << "clip " << clip.Top << ".." << clip.Bottom << " pitch " << pitch << " row " << i;
    }
  }
}

}  // namespace
