// RunAppWithSteps: the layer's shown-hook runs the steps before the message loop takes over.
#include "tests/support/AppDriver.h"

#include "owl/Application.h"
#include "owl/TestHooks.h"
#include "owl/Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

int RunAppWithSteps(TApplication& app, const std::function<void(TFrameWindow&)>& steps,
                    bool closeAfterSteps) {
  SetMainWindowShownHook([&](TFrameWindow& window) {
    steps(window);
    // A step may already have closed the window, so it is closed here only if it still exists.
    if (closeAfterSteps && window.IsWindow()) window.CloseWindow();
  });
  int status = app.Run();
  // The hook captures this call's parameters by reference and must not outlive them.
  SetMainWindowShownHook(nullptr);
  return status;
}

void ProcessPendingEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QImage GrabClientImage(TFrameWindow& window) {
  // Deleted with its contents on return, after QImage has loaded the pixels into memory.
  QTemporaryDir dir;
  std::string path = dir.filePath(QStringLiteral("client.png")).toStdString();
  if (!window.GrabClient(path.c_str())) {
    // Marks the test failed without ending it; the caller gets a null image.
    ADD_FAILURE() << "the client area could not be grabbed";
    return {};
  }
  return QImage(QString::fromStdString(path));
}
