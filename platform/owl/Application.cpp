// TApplication: builds the main window, shows it and runs the message loop.
#include "owl/Application.h"

#include "owl/Layer.h"
#include "owl/Window.h"

namespace {
TApplication* CurrentApplication = nullptr;
}  // namespace

TApplication::TApplication(const char*) { CurrentApplication = this; }

TApplication::~TApplication() {
  delete MainWindow;
  MainWindow = nullptr;
  if (CurrentApplication == this) CurrentApplication = nullptr;
}

TApplication* TApplication::Current() { return CurrentApplication; }

void TApplication::InitMainWindow() {}

bool TApplication::CanClose() { return !MainWindow || MainWindow->CanClose(); }

TFrameWindow* TApplication::SetMainWindow(TFrameWindow* window) {
  TFrameWindow* previous = MainWindow;
  MainWindow = window;
  return previous;
}

int TApplication::Run() {
  CurrentApplication = this;
  if (!MainWindow) InitMainWindow();
  if (!MainWindow) return ExitStatus;
  TBackend& backend = Layer::Backend();
  if (!MainWindow->IsWindow() && !MainWindow->Create()) return ExitStatus ? ExitStatus : 1;
  if (MainWindow && MainWindow->IsWindow()) {
    backend.ShowFrame(*MainWindow);
    Layer::TellShown(*MainWindow);
  }
  if (MainWindow && MainWindow->IsWindow()) {
    int status = backend.RunLoop();
    if (status != 0) ExitStatus = status;
  }
  return ExitStatus;
}
