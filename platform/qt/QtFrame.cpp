// Frame window, client area, menu bar and accelerators on Qt.
#include "QtFrame.h"

#include "QtSurface.h"
#include "QtText.h"
#include "Window.h"

#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>

TQtClient::TQtClient(TBackendHost& host, TWindow& window, QWidget* parent)
    : QWidget(parent), Host(host), Window(window) {
  // The client area is erased to the window colour before each paint.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
}

void TQtClient::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Qt::black);
  painter.setFont(font());
  TQtDC dc(painter);
  Host.Paint(Window, dc, TRect{0, 0, width(), height()});
}

void TQtClient::PaintInto(QPaintDevice& device) {
  QPainter painter(&device);
  painter.fillRect(QRect(0, 0, device.width(), device.height()), Qt::white);
  painter.setPen(Qt::black);
  painter.setFont(font());
  TQtDC dc(painter);
  Host.Paint(Window, dc, TRect{0, 0, device.width(), device.height()});
}

TQtFrame::TQtFrame(TBackendHost& host, TFrameWindow& frame, const TFrameParams& params)
    : Host(host), Frame(frame), ClientArea(new TQtClient(host, frame, this)) {
  setCentralWidget(ClientArea);
  setWindowTitle(FromAnsi(params.Title));
  // The system chooses position and size unless the window asks: a modest default.
  resize(params.W > 0 ? params.W : 640, params.H > 0 ? params.H : 400);
  if (params.X > 0 || params.Y > 0) move(params.X, params.Y);
  SetMenu(params.Menu);
  SetIcon(params.Icon);
  SetAccelerators(params.Accelerators);
}

void TQtFrame::closeEvent(QCloseEvent* event) {
  // The layer decides (CanClose) and destroys the window itself.
  event->ignore();
  Host.CloseRequested(Frame);
}

namespace {

void AddItems(TBackendHost& host, TFrameWindow& frame, QWidget* menu,
              std::span<const TMenuItem> items) {
  for (const TMenuItem& item : items) {
    QString text = FromAnsi(item.Text ? item.Text : "");
    switch (item.Kind) {
      case TMenuItemKind::Separator: {
        auto* sep = new QAction(menu);
        sep->setSeparator(true);
        menu->addAction(sep);
        break;
      }
      case TMenuItemKind::Popup: {
        auto* popup = new QMenu(text, menu);
        AddItems(host, frame, popup, item.Children);
        menu->addAction(popup->menuAction());
        break;
      }
      case TMenuItemKind::Command: {
        auto* action = new QAction(text, menu);
        int id = item.Command;
        action->setData(id);
        QObject::connect(action, &QAction::triggered, menu, [&host, &frame, id] { host.Command(frame, id); });
        menu->addAction(action);
        break;
      }
    }
  }
}

}  // namespace

void TQtFrame::SetMenu(const TMenuResource* menu) {
  menuBar()->clear();
  if (menu) AddItems(Host, Frame, menuBar(), menu->Bar);
}

QImage ImageFromIcon(const TIconResource& icon) {
  QImage image(TIconResource::Size, TIconResource::Size, QImage::Format_ARGB32);
  for (int y = 0; y < TIconResource::Size; ++y) {
    for (int x = 0; x < TIconResource::Size; ++x) {
      int index = icon.Pixels[y * TIconResource::Size + x] & 0x0F;
      COLORREF c = icon.Palette[index];
      int alpha = index == icon.TransparentIndex ? 0 : 255;
      image.setPixel(x, y, qRgba(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, alpha));
    }
  }
  return image;
}

void TQtFrame::SetIcon(const TIconResource* icon) {
  setWindowIcon(icon && icon->Pixels ? QIcon(QPixmap::fromImage(ImageFromIcon(*icon))) : QIcon());
}

void TQtFrame::SetAccelerators(const TAcceleratorTable* table) {
  for (QShortcut* s : Shortcuts) delete s;
  Shortcuts.clear();
  if (!table) return;
  for (const TAccelerator& accel : table->Entries) {
    QKeySequence keys;
    if (accel.CharCode >= 1 && accel.CharCode <= 26)  // control characters: Ctrl + letter
      keys = QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_A + accel.CharCode - 1));
    else if (accel.CharCode > 32 && accel.CharCode < 127)
      keys = QKeySequence(QString(QChar(accel.CharCode)));
    else
      continue;
    auto* shortcut = new QShortcut(keys, this);
    int id = accel.Command;
    connect(shortcut, &QShortcut::activated, this, [this, id] { Host.Command(Frame, id); });
    Shortcuts.push_back(shortcut);
  }
}

namespace {

void Collect(const QList<QAction*>& actions, int depth, std::vector<TMenuText>& out) {
  for (QAction* action : actions) {
    if (action->isSeparator()) {
      out.push_back({depth, "", 0, true});
    } else if (QMenu* popup = action->menu()) {
      out.push_back({depth, ToAnsi(action->text()), 0, false});
      Collect(popup->actions(), depth + 1, out);
    } else {
      out.push_back({depth, ToAnsi(action->text()), action->data().toInt(), false});
    }
  }
}

}  // namespace

std::vector<TMenuText> TQtFrame::MenuTexts() const {
  std::vector<TMenuText> out;
  Collect(menuBar()->actions(), 0, out);
  return out;
}
