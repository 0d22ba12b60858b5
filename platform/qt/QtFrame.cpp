// Frame window, client area, menu bar and accelerators on Qt.
#include "qt/QtFrame.h"

#include "owl/Window.h"
#include "qt/QtSurface.h"
#include "qt/QtText.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>

TQtClient::TQtClient(TBackendHost& host, TWindow& window, QWidget* parent)
    : QWidget(parent), Host(host), Window(window) {
  // The client area is erased to the window colour before each paint.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
}

void TQtClient::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  PaintOn(painter, event->rect());
}

void TQtClient::PaintInto(QPaintDevice& device) {
  QPainter painter(&device);
  painter.fillRect(QRect(0, 0, device.width(), device.height()), Qt::white);
  PaintOn(painter, QRect(0, 0, device.width(), device.height()));
}

// `area` is what is to be painted: the part of the client area the window system uncovered or
// was asked to update, or all of it.
void TQtClient::PaintOn(QPainter& painter, QRect area) {
  painter.setPen(Qt::black);
  painter.setFont(font());
  QRect drawn;
  {
    TQtDC dc(painter);
    Host.Paint(Window, dc, TRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    drawn = dc.Drawn();
    RowOrigin = dc.FirstRow();
    Pitch = dc.RowPitch();
    TextFont = dc.TextFont();
  }
  if (QWidget* view = parentWidget() ? parentWidget()->parentWidget() : nullptr) ReadableTextMayHaveChanged(*view);
  // The drawing keeps its left margin on the right and below too. Growing or shrinking the
  // area waits until the paint has ended (a widget must not change its size while painting).
  const QSize needed = drawn.isEmpty() ? QSize() : QSize(drawn.right() + 1 + std::max(0, drawn.left()),
                                                       drawn.bottom() + 1 + std::max(0, drawn.left()))
                                                     .boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  if (needed == Drawing) return;
  Drawing = needed;
  QMetaObject::invokeMethod(
      this,
      [this] {
        setMinimumSize(Drawing.isValid() ? Drawing : QSize(0, 0));
        // A smaller minimum does not resize by itself: the view then fits the area anew.
        if (QWidget* viewport = parentWidget()) resize(minimumSize().expandedTo(viewport->size()));
      },
      Qt::QueuedConnection);
}

TQtClientView::TQtClientView(TBackendHost& host, TWindow& window, QWidget* parent)
    : QScrollArea(parent), Host(host), Window(window) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);  // the client fills the view, and is never smaller than its drawing
  setFocusPolicy(Qt::StrongFocus);
  ReadableTextReady(*this);
}

void TQtClientView::ForEachReadableLine(const std::function<bool(const QString& line)>& sink) const {
  UINT codePage = CP_ACP;
  bool more = true;
  Host.ReadableLines(Window, codePage, [&](std::string_view line) {
    if (!more) return;
    const QString text = codePage == CP_UTF8 ? QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))
                                             : FromAnsi(std::string(line));
    more = sink(text);
  });
}

QRect TQtClientView::ReadableLineRect(int line) const {
  const TQtClient* client = Client();
  if (!client || client->RowPitch() <= 0) return {};
  const QPoint at = client->FirstRow() + QPoint(0, line * client->RowPitch());
  return {client->mapToGlobal(at), QSize(std::max(1, client->width() - at.x()), client->RowPitch())};
}

void TQtClientView::ScrollToReadableLine(int line) {
  if (const TQtClient* client = Client(); client && client->RowPitch() > 0)
    ensureVisible(client->FirstRow().x(), client->FirstRow().y() + line * client->RowPitch() + client->RowPitch() / 2,
                  50, client->RowPitch());
}

void TQtClientView::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ControlModifier) {
    if (event->key() == Qt::Key_Home) {
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
      return;
    }
    if (event->key() == Qt::Key_End) {
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
      return;
    }
  }
  QScrollArea::keyPressEvent(event);  // arrows, PgUp, PgDn
}

TQtFrame::TQtFrame(TBackendHost& host, TFrameWindow& frame, const TFrameParams& params)
    : Host(host), Frame(frame), View(new TQtClientView(host, frame, this)), ClientArea(new TQtClient(host, frame, View)) {
  View->setWidget(ClientArea);
  setCentralWidget(View);
  View->setFocus(Qt::OtherFocusReason);
  statusBar()->setSizeGripEnabled(true);
  setWindowTitle(FromAnsi(params.Title));
  // The system chooses position and size unless the window asks: a modest default. A place
  // on no screen there is now (a monitor since unplugged) is left to the system too.
  resize(params.W > 0 ? params.W : 640, params.H > 0 ? params.H : 400);
  if (params.X != 0 || params.Y != 0) {
    const QRect wanted(QPoint(params.X, params.Y), size());
    for (const QScreen* screen : QGuiApplication::screens())
      if (screen->availableGeometry().intersects(wanted)) {
        move(wanted.topLeft());
        break;
      }
  }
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

constexpr const char* GivenTextProperty = "zubGivenText";

void AddItems(TBackendHost& host, TFrameWindow& frame, QWidget* menu,
              std::span<const TMenuItem> items) {
  for (const TMenuItem& item : items) {
    // The menu's texts end in blanks that spaced the original platform's menus; shown here, they
    // would only be read out: what a screen reader names is the text without them. The text as
    // the program gave it stays with the action.
    const QString given = FromAnsi(item.Text ? item.Text : "");
    QString text = given;
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    switch (item.Kind) {
      case TMenuItemKind::Separator: {
        auto* sep = new QAction(menu);
        sep->setSeparator(true);
        menu->addAction(sep);
        break;
      }
      case TMenuItemKind::Popup: {
        auto* popup = new QMenu(text, menu);
        popup->menuAction()->setProperty(GivenTextProperty, given);
        AddItems(host, frame, popup, item.Children);
        menu->addAction(popup->menuAction());
        break;
      }
      case TMenuItemKind::Command: {
        auto* action = new QAction(text, menu);
        action->setProperty(GivenTextProperty, given);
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
  ShowShortcutsInMenu();
}

void TQtFrame::SetStatusText(const QString& text) { statusBar()->showMessage(text); }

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

QIcon IconWithAllSizes(const TIconResource& icon) {
  QIcon out;
  bool has32 = false;
  for (const TIconImage& image : icon.Images) {
    QPixmap pixmap;
    if (!image.Png || !pixmap.loadFromData(image.Png, static_cast<uint>(image.Bytes), "PNG")) continue;
    out.addPixmap(pixmap);
    has32 = has32 || pixmap.width() == TIconResource::Size;
  }
  if (!has32 && icon.Pixels) out.addPixmap(QPixmap::fromImage(ImageFromIcon(icon)));
  return out;
}

void TQtFrame::SetIcon(const TIconResource* icon) { setWindowIcon(icon ? IconWithAllSizes(*icon) : QIcon()); }

namespace {

// An accelerator's plain character code as keys: control characters are Ctrl + a letter.
QKeySequence KeysOf(const TAccelerator& accel) {
  if (accel.CharCode >= 1 && accel.CharCode <= 26)
    return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_A + accel.CharCode - 1));
  if (accel.CharCode > 32 && accel.CharCode < 127) return QKeySequence(QString(QChar(accel.CharCode)));
  return {};
}

}  // namespace

void TQtFrame::SetAccelerators(const TAcceleratorTable* table) {
  for (QShortcut* s : Shortcuts) delete s;
  Shortcuts.clear();
  Accelerators = table;
  ShowShortcutsInMenu();
  if (!table) return;
  for (const TAccelerator& accel : table->Entries) {
    const QKeySequence keys = KeysOf(accel);
    if (keys.isEmpty()) continue;
    auto* shortcut = new QShortcut(keys, this);
    int id = accel.Command;
    connect(shortcut, &QShortcut::activated, this, [this, id] { Host.Command(Frame, id); });
    Shortcuts.push_back(shortcut);
  }
}

void TQtFrame::ShowShortcutsInMenu() {
  for (QAction* action : menuBar()->findChildren<QAction*>()) {
    if (action->isSeparator() || action->menu()) continue;
    QKeySequence keys;
    if (Accelerators)
      for (const TAccelerator& accel : Accelerators->Entries)
        if (accel.Command == action->data().toInt()) keys = KeysOf(accel);
    // Shown in the menu; pressed, it is the window's shortcut that acts (the item's own
    // binding is confined to its open menu, so the two never compete).
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcut(keys);
  }
}

namespace {

// The program's text of a menu item, its trailing blanks included.
std::string GivenText(const QAction& action) {
  const QVariant given = action.property(GivenTextProperty);
  return ToAnsi(given.isValid() ? given.toString() : action.text());
}

void Collect(const QList<QAction*>& actions, int depth, std::vector<TMenuText>& out) {
  for (QAction* action : actions) {
    if (action->isSeparator()) {
      out.push_back({depth, "", 0, true});
    } else if (QMenu* popup = action->menu()) {
      out.push_back({depth, GivenText(*action), 0, false});
      Collect(popup->actions(), depth + 1, out);
    } else {
      out.push_back({depth, GivenText(*action), action->data().toInt(), false});
    }
  }
}

}  // namespace

std::vector<TMenuText> TQtFrame::MenuTexts() const {
  std::vector<TMenuText> out;
  Collect(menuBar()->actions(), 0, out);
  return out;
}
