// The frame window on Qt: a main window whose central widget is the client area the layer
// paints, a menu bar built from the menu resource, accelerators as shortcuts.
#pragma once

#include "Backend.h"

#include <QMainWindow>
#include <QWidget>

#include <vector>

class TFrameWindow;
class QShortcut;

class TQtClient : public QWidget {
public:
  TQtClient(TBackendHost& host, TWindow& window, QWidget* parent);
  // Paints the client area into an image (for a paint the window system has not delivered).
  void PaintInto(QPaintDevice& device);

protected:
  void paintEvent(QPaintEvent* event) override;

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
  std::vector<TMenuText> MenuTexts() const;
  TQtClient* Client() const { return ClientArea; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  TBackendHost& Host;
  TFrameWindow& Frame;
  TQtClient* ClientArea;
  std::vector<QShortcut*> Shortcuts;
};

// An icon resource as a Qt image (32 x 32, ARGB).
class QImage;
QImage ImageFromIcon(const TIconResource& icon);
