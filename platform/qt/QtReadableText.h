// Text that ZUB draws itself (the preview, the long message view), as assistive technology
// reads it: a read-only document whose text, lines and characters come from the widget's own
// lines each time they are asked for. Only where each line starts is kept, never the text.
#pragma once

#include <QAccessibleWidget>
#include <QWidget>
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

// What a widget that draws lines of text offers to be read. The widget class derives from it
// and calls ReadableTextReady at the end of its constructor.
class TQtReadableSource {
public:
  virtual ~TQtReadableSource() = default;
  // Hands each line shown, in order, until the sink answers false.
  virtual void ForEachReadableLine(const std::function<bool(const QString& line)>& sink) const = 0;
  // Where line `line` is drawn, in screen coordinates (its left edge, top and height), and
  // the font it is drawn in; an empty rectangle where that is not known.
  virtual QRect ReadableLineRect(int line) const = 0;
  virtual QFont ReadableFont() const = 0;
  // Brings line `line` into sight.
  virtual void ScrollToReadableLine(int line) = 0;
  // What a screen reader calls the text.
  virtual QString ReadableName() const = 0;
};

// Gives the widgets that are TQtReadableSources their accessible interface (once per run).
void InstallReadableTextFactory();
// Called by a readable widget at the end of its constructor: an interface made for it while it
// was still being built (as its base) is dropped, so that the next one asked for is the text's.
void ReadableTextReady(QWidget& widget);

// The text a readable widget shows may have changed: the lines are looked for afresh.
void ReadableTextMayHaveChanged(QWidget& widget);

// A change of the text a readable widget shows, from its start to its end, told to assistive
// technology as one text-changed event naming what was removed and what was put in its place.
// The text before is held only while a change runs, and only when assistive technology listens.
class TQtReadableChange {
public:
  void Start(QWidget& widget);
  void End(QWidget& widget);

private:
  int Depth = 0;
  bool Holding = false;
  QString Before;
};

// The whole text of a readable widget, its lines joined by line feeds (for tests and the change).
QString ReadableText(const TQtReadableSource& source);
