// TApplication: builds the main window, shows it and runs the message loop.
#include "owl/Application.h"

#include "owl/Layer.h"
#include "owl/Window.h"

namespace {
TApplication* CurrentApplication = nullptr;
}  // namespace

TApplication::TApplication(const char*) {
  CurrentApplication = this;
  Layer::SetDisplayOnDemand(false);  // each application says for itself
}

TApplication::~TApplication() {
  delete MainWindow;
  MainWindow = nullptr;
  if (CurrentApplication == this) CurrentApplication = nullptr;
}

TApplication* TApplication::Current() { return CurrentApplication; }

void TApplication::InitMainWindow() {}

void TApplication::SetDisplayOnDemand(bool onDemand) { Layer::SetDisplayOnDemand(onDemand); }

bool TApplication::CanClose() { return !MainWindow || MainWindow->CanClose(); }

TFrameWindow* TApplication::SetMainWindow(TFrameWindow* window) {
  TFrameWindow* previous = MainWindow;
  MainWindow = window;
  return previous;
}

bool TApplication::CanShowWindows() const { return Layer::Backend().Shows(); }

int TApplication::ScreenDpi() const { return Layer::Backend().ScreenDpi(); }

int TApplication::Run() {
  CurrentApplication = this;
  if (!MainWindow) InitMainWindow();
  if (!MainWindow) return ExitStatus;
  if (!MainWindow->IsWindow() && !MainWindow->Create()) return ExitStatus ? ExitStatus : 1;
  // Nothing shown yet (the display is needed only on demand): what start-up posted runs first,
  // so a run that closes itself ends without a window or a toolkit.
  if (!Layer::CurrentBackend()) {
    Layer::RunPosted();
    if (!MainWindow || !MainWindow->IsWindow()) return ExitStatus;
  }
  TBackend& backend = Layer::Backend();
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
