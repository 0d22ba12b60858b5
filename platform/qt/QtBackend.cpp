// The Qt backend: frames, the message loop, template dialogs and message boxes; the entry
// point the layer looks up with dlsym.
#include "qt/QtBackend.h"

#include "owl/Dialog.h"
#include "owl/Window.h"
#include "qt/QtDialog.h"
#include "qt/QtFrame.h"
#include "qt/QtReadableText.h"
#include "qt/QtSurface.h"
#include "qt/QtText.h"
#include "qt/QtTextView.h"
#include "win/FileIo.h"

#include <QApplication>
#include <QScreen>
#include <QFont>
#include <QDir>
#include <QLibraryInfo>
#include <QImage>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void ExitOutOfMemory() {
  static const char text[] = "zub: out of memory\n";
  const ssize_t n = ::write(2, text, sizeof text - 1);
  (void)n;
  ::_exit(1);
}

// Qt ends the process with abort() on a fatal message, as when a platform plugin that is there
// cannot be loaded because memory ran out. The program ends with the message and status 1
// instead, as on every other failure to start; other messages go where they went before.
QtMessageHandler PreviousHandler = nullptr;

void FatalIsExit(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (PreviousHandler) PreviousHandler(type, context, message);
    return;
  }
  try {
    std::fprintf(stderr, "zub: %s\n", message.toLocal8Bit().constData());
  } catch (const std::bad_alloc&) {
    ExitOutOfMemory();
  }
  std::fflush(stderr);
  ::_exit(1);
}

// Every event of every loop, a modal one's too, is delivered here: memory running out in
// Qt's own handling of one ends the program with the message, rather than unwinding through
// a loop and the dialogs it runs for.
class TQtApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
      ExitOutOfMemory();
    }
  }
};

QWidget* WidgetOf(const TWindow* window) {
  return window ? static_cast<QWidget*>(window->GetNativeWidget()) : nullptr;
}

// The platform Qt is asked for: the first of QT_QPA_PLATFORM, else X.
QString WantedPlatform() {
  QString wanted = qEnvironmentVariable("QT_QPA_PLATFORM").split(u';').front().section(u':', 0, 0);
  return wanted.isEmpty() ? QStringLiteral("xcb") : wanted;
}

// Whether one of the plugin folders holds a plugin for `platform`.
bool PlatformPluginInstalled(const QString& platform) {
  QStringList dirs = {QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")};
  for (const QString& dir : qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
    dirs << dir;
  for (const QString& dir : dirs)
    for (const QString& file : QDir(dir).entryList({QStringLiteral("libq*.so")}, QDir::Files))
      if (file.startsWith(QStringLiteral("libq") + platform)) return true;
  return false;
}

// Standard error led into a pipe for as long as it lives; Take gives what was written there,
// on one line, and puts standard error back.
class TStderrCapture {
public:
  TStderrCapture() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    Saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (Saved < 0 || ::dup2(fds[1], STDERR_FILENO) < 0) {
      ::close(fds[0]);
      if (Saved >= 0) ::close(Saved);
      Saved = -1;
    } else {
      Read = fds[0];
    }
    ::close(fds[1]);
  }
  ~TStderrCapture() { Take(); }
  TStderrCapture(const TStderrCapture&) = delete;
  TStderrCapture& operator=(const TStderrCapture&) = delete;

  std::string Take() {
    if (Saved < 0) return {};
    ::dup2(Saved, STDERR_FILENO);
    ::close(Saved);
    Saved = -1;
    std::string text;
    char buf[512];
    ssize_t n;
    // The pipe does not block: an empty one ends the reading.
    while (text.size() < 4096 && (n = ReadSome(Read, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(Read);
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

private:
  int Saved = -1, Read = -1;
};

// Whether the X server lets us in, asked as Qt's X plugin will ask it (through libxcb, which
// that plugin links): a server that answers on its socket may still refuse the connection
// (no authorisation), and Qt would then abort the process instead of returning.
bool XServerAccepts(std::string& why) {
  void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return true;  // Qt's plugin will say what is missing
  using TConnect = void* (*)(const char*, int*);
  using THasError = int (*)(void*);
  using TDisconnect = void (*)(void*);
  auto connectX = reinterpret_cast<TConnect>(::dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<THasError>(::dlsym(xcb, "xcb_connection_has_error"));
  auto disconnectX = reinterpret_cast<TDisconnect>(::dlsym(xcb, "xcb_disconnect"));
  if (!connectX || !hasError || !disconnectX) return true;
  // A server that closes on us must not end the program with SIGPIPE while libxcb writes.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  // libxcb writes a refusing server's reason straight to standard error; it is taken into our
  // own line instead.
  TStderrCapture capture;
  void* connection = connectX(nullptr, nullptr);
  const int error = hasError(connection);
  const std::string reason = capture.Take();
  ::sigaction(SIGPIPE, &previous, nullptr);
  // A connection that got in is kept for the run: an X server whose only client leaves
  // resets itself, and the toolkit's own connection would meet it in the middle of that.
  static void* held = nullptr;
  if (error == 0) {
    if (held) disconnectX(held);
    held = connection;
    return true;
  }
  disconnectX(connection);  // also frees a connection that failed
  const char* display = std::getenv("DISPLAY");
  why = std::string("the X server at DISPLAY=") + (display ? display : "") + " refuses the connection (xcb error " +
        std::to_string(error) + (reason.empty() ? "" : ": " + reason) + ")";
  return false;
}

// Why Qt could not start its platform here, where it would abort the process instead of
// saying so; empty when it can start.
std::string WhyPlatformCannotStart() {
  const QString wanted = WantedPlatform();
  if (!PlatformPluginInstalled(wanted))
    return "the Qt platform plugin \"" + wanted.toStdString() + "\" is not installed";
  std::string why;
  if (wanted == QStringLiteral("xcb") && !XServerAccepts(why)) return why;
  return {};
}

}  // namespace

TQtFrame* TQtBackend::FrameOf(const TWindow& window) const { return Frames.value(&window); }

TQtDialog* TQtBackend::DialogOf(const TDialog& dialog) const { return Dialogs.value(&dialog); }

void TQtBackend::Announce(QWidget* modal, const TModalInfo& info) {
  QPointer<QWidget> guard(modal);
  QMetaObject::invokeMethod(
      modal, [this, guard, info] { if (guard && guard->isVisible()) Host.ModalOpened(info); },
      Qt::QueuedConnection);
}

bool TQtBackend::CreateFrame(TFrameWindow& frame, const TFrameParams& params) {
  auto* widget = new TQtFrame(Host, frame, params);
  Frames.insert(&frame, widget);
  frame.SetNativeWidget(static_cast<QWidget*>(widget));
  return true;
}

void TQtBackend::ShowFrame(TFrameWindow& frame) {
  if (TQtFrame* widget = FrameOf(frame)) widget->show();
}

void TQtBackend::DestroyWindow(TWindow& window) {
  if (TQtFrame* widget = FrameOf(window)) {
    // The close may come from inside one of the frame's own events: delete it later.
    widget->hide();
    widget->deleteLater();
    Frames.remove(&window);
    window.SetNativeWidget(nullptr);
  }
}

void TQtBackend::SetTitle(TWindow& window, const std::string& title) {
  if (QWidget* widget = WidgetOf(&window); widget && widget->isWindow())
    widget->setWindowTitle(FromAnsi(title));
}

void TQtBackend::SetMenu(TFrameWindow& frame, const TMenuResource* menu) {
  if (TQtFrame* widget = FrameOf(frame)) widget->SetMenu(menu);
}

void TQtBackend::SetIcon(TFrameWindow& frame, const TIconResource* icon) {
  if (TQtFrame* widget = FrameOf(frame)) widget->SetIcon(icon);
}

void TQtBackend::SetAccelerators(TFrameWindow& frame, const TAcceleratorTable* table) {
  if (TQtFrame* widget = FrameOf(frame)) widget->SetAccelerators(table);
}

void TQtBackend::SetStatusText(TFrameWindow& frame, const std::string& text) {
  if (TQtFrame* widget = FrameOf(frame)) widget->SetStatusText(FromAnsi(text));
}

bool TQtBackend::GetFrameGeometry(TFrameWindow& frame, TRect& rect, bool& hasPosition) {
  TQtFrame* widget = FrameOf(frame);
  if (!widget || !widget->isVisible()) return false;
  const QPoint at = widget->pos();
  rect = TRect{at.x(), at.y(), at.x() + widget->width(), at.y() + widget->height()};
  hasPosition = !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
  return true;
}

// A command may change the text a frame shows: the frame tells a screen reader what changed.
// A dialog's command (a layout chosen) may change it too, and the lines are looked for afresh.
void TQtBackend::CommandStarting(TWindow& window) {
  if (TQtFrame* widget = FrameOf(window)) widget->ClientView()->Change.Start(*widget->ClientView());
}

void TQtBackend::CommandEnded(TWindow& window) {
  if (TQtFrame* widget = FrameOf(window)) widget->ClientView()->Change.End(*widget->ClientView());
  for (const QPointer<TQtFrame>& frame : Frames)
    if (frame) ReadableTextMayHaveChanged(*frame->ClientView());
}

void TQtBackend::Invalidate(TWindow& window) {
  if (TQtFrame* widget = FrameOf(window)) widget->Client()->update();
}

bool TQtBackend::PaintNow(TWindow& window) {
  TQtFrame* widget = FrameOf(window);
  if (!widget) return false;
  if (widget->isVisible()) widget->Client()->repaint();
  if (window.IsPaintPending()) {
    // Not exposed yet (the window system has not mapped it): paint the client area into an
    // image, which runs the same Paint.
    QImage image(widget->Client()->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    widget->Client()->PaintInto(image);
  }
  return !window.IsPaintPending();
}

bool TQtBackend::Grab(TWindow& window, const std::string& pngPath) {
  TQtFrame* widget = FrameOf(window);
  if (!widget) return false;
  return widget->Client()->grab().toImage().save(FromPath(pngPath), "PNG");
}

std::vector<TMenuText> TQtBackend::MenuTexts(const TFrameWindow& frame) {
  TQtFrame* widget = FrameOf(frame);
  return widget ? widget->MenuTexts() : std::vector<TMenuText>{};
}

std::unique_ptr<TDC> TQtBackend::ClientSurface(TWindow& window) {
  if (TQtFrame* widget = FrameOf(window))
    return std::make_unique<TQtImageDC>(widget->Client()->width(), widget->Client()->height(),
                                        widget->Client()->font());
  return std::make_unique<TQtImageDC>(640, 400, QApplication::font());
}

int TQtBackend::RunLoop() {
  WakeUp();  // anything posted before the loop runs first
  LoopRunning = true;
  QApplication::exec();
  LoopRunning = false;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}

// Only a running loop is told to end: Qt would otherwise end the next modal loop at once.
void TQtBackend::QuitLoop() {
  if (LoopRunning) QCoreApplication::exit(0);
}

void TQtBackend::WakeUp() {
  QMetaObject::invokeMethod(qApp, [this] { Host.RunPostedMessages(); }, Qt::QueuedConnection);
}

namespace {

// A box's text: in its label when it is short; a long one (a quote of thousands of lines, say)
// in a view that scrolls and lays out only what is shown. A label is laid out whole, as tall
// as its text, at a cost in memory and time that grows with it.
constexpr int LongTextLines = 40;
constexpr int LongTextChars = 8000;

// A box's title or text in its code page: Windows-1252, or UTF-8.
QString BoxText(const std::string& bytes, UINT codePage) {
  return codePage == CP_UTF8 ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())) : FromAnsi(bytes);
}

void ShowBoxText(QMessageBox& box, const std::string& text, UINT codePage) {
  if (text.size() <= LongTextChars && std::count(text.begin(), text.end(), '\n') <= LongTextLines) {
    box.setText(BoxText(text, codePage));
    return;
  }
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const int at = grid && label ? grid->indexOf(label) : -1;
  if (at < 0) {
    box.setText(BoxText(text, codePage));  // a box laid out otherwise than Qt's own: its label, as for short texts
    return;
  }
  int row, column, rows, columns;
  grid->getItemPosition(at, &row, &column, &rows, &columns);
  label->hide();
  grid->addWidget(new TQtTextView(text, codePage == CP_UTF8, &box), row, column, rows, columns);
}

}  // namespace

int TQtBackend::MessageBox(TWindow* owner, const std::string& text, const std::string& title,
                           UINT flags, UINT codePage) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
  }
  QMessageBox box(icon, BoxText(title, codePage), QString(), QMessageBox::Ok, WidgetOf(owner));
  box.setTextFormat(Qt::PlainText);
  ShowBoxText(box, text, codePage);
  TModalInfo info;
  info.Kind = TModalKind::MessageBox;
  info.Title = title;
  info.Text = text;
  info.Flags = flags;
  info.CodePage = codePage;
  info.Owner = owner;
  info.Native = static_cast<QWidget*>(&box);
  Announce(&box, info);
  box.exec();
  return IDOK;
}

int TQtBackend::RunDialog(TDialog& dialog, const TDialogTemplate& tmpl) {
  auto* widget = new TQtDialog(Host, dialog, tmpl, WidgetOf(dialog.GetParent()));
  Dialogs.insert(&dialog, widget);
  dialog.SetNativeWidget(static_cast<QWidget*>(widget));
  for (TWindow* child : dialog.GetChildren()) child->SetNativeWidget(widget->Control(child->Attr.Id));
  Host.DialogCreated(dialog);
  int result;
  if (EndedDuringSetup.contains(&dialog)) {
    result = EndedDuringSetup.take(&dialog);
  } else {
    TModalInfo info;
    info.Kind = TModalKind::Dialog;
    info.Title = dialog.GetTitle();
    info.Flags = tmpl.Style;
    info.Owner = dialog.GetParent();
    info.Dialog = &dialog;
    info.Native = static_cast<QWidget*>(widget);
    Announce(widget, info);
    result = widget->exec();
  }
  Host.DialogEnding(dialog);
  Dialogs.remove(&dialog);
  dialog.SetNativeWidget(nullptr);
  for (TWindow* child : dialog.GetChildren()) child->SetNativeWidget(nullptr);
  delete widget;
  return result;
}

void TQtBackend::EndDialog(TDialog& dialog, int result) {
  TQtDialog* widget = DialogOf(dialog);
  if (!widget) return;
  if (widget->isVisible())
    widget->done(result);
  else
    EndedDuringSetup.insert(&dialog, result);  // SetupWindow ended it before it was shown
}

UINT TQtBackend::GetCheck(TDialog& dialog, int id) {
  TQtDialog* widget = DialogOf(dialog);
  return widget ? widget->GetCheck(id) : BF_UNCHECKED;
}

void TQtBackend::SetCheck(TDialog& dialog, int id, UINT check) {
  if (TQtDialog* widget = DialogOf(dialog)) widget->SetCheck(id, check);
}

std::string TQtBackend::GetText(TDialog& dialog, int id) {
  TQtDialog* widget = DialogOf(dialog);
  return widget ? widget->GetText(id) : std::string();
}

void TQtBackend::SetText(TDialog& dialog, int id, const std::string& text) {
  if (TQtDialog* widget = DialogOf(dialog)) widget->SetText(id, text);
}

void TQtBackend::SetTextLimit(TDialog& dialog, int id, int maxChars) {
  if (TQtDialog* widget = DialogOf(dialog)) widget->SetTextLimit(id, maxChars);
}

extern "C" __attribute__((visibility("default"))) TBackend* ZubCreateQtBackend(
    TBackendHost* host, int* argc, char** argv, char* error, int errorSize) {
  if (!host || !argc) {
    std::snprintf(error, static_cast<std::size_t>(errorSize), "no host given");
    return nullptr;
  }
  if (!QApplication::instance()) {
    // Qt aborts the process when its platform cannot start: look first, and say why.
    const std::string why = WhyPlatformCannotStart();
    if (!why.empty()) {
      std::snprintf(error, static_cast<std::size_t>(errorSize), "%s", why.c_str());
      return nullptr;
    }
    PreviousHandler = qInstallMessageHandler(FatalIsExit);
    static QApplication* app = new TQtApplication(*argc, argv);  // lives for the process
    (void)app;
  } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::snprintf(error, static_cast<std::size_t>(errorSize), "a non-GUI Qt application is already running");
    return nullptr;
  }
  QApplication::setQuitOnLastWindowClosed(false);
  CloseWindowsOnTerminate();
  InstallReadableTextFactory();
  // The dialog templates ask for "MS Sans Serif", which no Linux system has and fontconfig
  // maps to a much wider face; Liberation Sans keeps the metrics the templates were laid out in.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  static TQtBackend backend(*host);
  return &backend;
}

int TQtBackend::ScreenDpi() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}
