// A read-only view of a long plain text that scrolls and lays out only the lines in sight,
// for a message box whose text is thousands of lines (the AUTO report of a long quote). To a
// screen reader it is a document of that text, named by the box's title.
#pragma once

#include "qt/QtReadableText.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QVector>

#include <string>

class TQtTextView : public QAbstractScrollArea, public TQtReadableSource {
public:
  // `bytes` (Windows-1252, or UTF-8 with `utf8`) are shown as they stand and must outlive the
  // view: only the lines in sight (or asked for by a screen reader) are converted, so the text
  // is never held twice.
  TQtTextView(const std::string& bytes, bool utf8, QWidget* parent);
  QSize sizeHint() const override;

  void ForEachReadableLine(const std::function<bool(const QString& line)>& sink) const override;
  QRect ReadableLineRect(int line) const override;
  QFont ReadableFont() const override { return font(); }
  void ScrollToReadableLine(int line) override;
  QString ReadableName() const override { return window()->windowTitle(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateScrollBars();
  QString Line(qsizetype line) const;
  int WidestLine(const QFontMetrics& fm) const;

  const std::string& Bytes;
  const bool Utf8;
  QVector<qsizetype> Starts;  // where each line begins
  // The widest line's width in pixels, once measured, and the font it was measured in.
  mutable bool Measured = false;
  mutable QFont WidestFont;
  mutable int Widest = 0;
};
