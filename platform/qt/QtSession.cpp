// The end of a session: SIGTERM (what a desktop sends its programs when the user logs out, and
// what a service manager sends to stop one) closes the windows as their close boxes would,
// so the program ends as after a user's close, with status 0, keeping its window's place.
#include "qt/QtBackend.h"

#include "qt/QtFrame.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int TerminatePipe[2] = {-1, -1};

// The handler only writes a byte; the close runs in the event loop.
void OnTerminate(int) {
  const char byte = 't';
  [[maybe_unused]] const ssize_t written = ::write(TerminatePipe[1], &byte, 1);
}

// Cancels the open modals first (each ends its own loop), then closes the frames.
void CloseEverything() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
    QMetaObject::invokeMethod(qApp, CloseEverything, Qt::QueuedConnection);
    return;
  }
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* frame = dynamic_cast<TQtFrame*>(widget); frame && frame->isVisible()) frame->close();
}

}  // namespace

void CloseWindowsOnTerminate() {
  if (TerminatePipe[0] >= 0 || ::pipe2(TerminatePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(TerminatePipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char bytes[16];
    while (::read(TerminatePipe[0], bytes, sizeof bytes) > 0) {
    }
    CloseEverything();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}
