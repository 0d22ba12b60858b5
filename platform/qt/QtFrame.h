// The frame window on Qt: a main window whose central widget scrolls over the client area
// the layer paints, a menu bar built from the menu resource, accelerators as shortcuts (and
// shown beside their menu items), a status line for short notes.
#pragma once

#include "owl/Backend.h"
#include "qt/QtReadableText.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QWidget>

#include <vector>

class TFrameWindow;
class QShortcut;

// The client area. It is at least as large as the view and grows to what the last paint
// drew (plus the margin the drawing keeps on the left), so that a long quote can be
// scrolled to instead of being cut off.
class TQtClient : public QWidget {
public:
  TQtClient(TBackendHost& host, TWindow& window, QWidget* parent);
  // Paints the client area into an image (for a paint the window system has not delivered).
  void PaintInto(QPaintDevice& device);
  // The size the last paint's drawing needs.
  QSize DrawingSize() const { return Drawing; }
  // Where the last paint drew its first row of text, the distance between rows (0 for a single
  // row) and the font of the text: where a screen reader finds the lines on screen.
  QPoint FirstRow() const { return RowOrigin; }
  int RowPitch() const { return Pitch; }
  QFont RowFont() const { return TextFont; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void PaintOn(QPainter& painter, QRect area);
  TBackendHost& Host;
  TWindow& Window;
  QSize Drawing;
  QPoint RowOrigin;
  int Pitch = 0;
  QFont TextFont;
};

// The view over the client area: scroll bars when the drawing is larger than the window,
// the wheel, the arrow keys, PgUp and PgDn (as any scroll area), and Home and End. It has the
// keyboard, and to a screen reader it is the text the window draws ("Signature preview").
class TQtClientView : public QScrollArea, public TQtReadableSource {
public:
  TQtClientView(TBackendHost& host, TWindow& window, QWidget* parent);
  TQtClient* Client() const { return static_cast<TQtClient*>(widget()); }

  void ForEachReadableLine(const std::function<bool(const QString& line)>& sink) const override;
  QRect ReadableLineRect(int line) const override;
  QFont ReadableFont() const override { return Client() ? Client()->RowFont() : font(); }
  void ScrollToReadableLine(int line) override;
  QString ReadableName() const override { return QStringLiteral("Signature preview"); }

  // A command runs in the window (TBackend::CommandStarting, CommandEnded).
  TQtReadableChange Change;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  TBackendHost& Host;
  TWindow& Window;
};

class TQtFrame : public QMainWindow {
public:
  TQtFrame(TBackendHost& host, TFrameWindow& frame, const TFrameParams& params);

  void SetMenu(const TMenuResource* menu);
  void SetIcon(const TIconResource* icon);
  void SetAccelerators(const TAcceleratorTable* table);
  void SetStatusText(const QString& text);
  std::vector<TMenuText> MenuTexts() const;
  TQtClient* Client() const { return ClientArea; }
  TQtClientView* ClientView() const { return View; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // Shows each accelerator's keys beside the menu item of its command.
  void ShowShortcutsInMenu();

  TBackendHost& Host;
  TFrameWindow& Frame;
  TQtClientView* View;
  TQtClient* ClientArea;
  const TAcceleratorTable* Accelerators = nullptr;
  std::vector<QShortcut*> Shortcuts;
};

// An icon resource as a Qt image (32 x 32, ARGB), and as an icon of every size it has.
class QImage;
class QIcon;
QImage ImageFromIcon(const TIconResource& icon);
QIcon IconWithAllSizes(const TIconResource& icon);
