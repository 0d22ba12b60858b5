// A small program on the layer for the console tests: each mode does one thing users meet
// without a display, then says whether Qt got into the process.
#include "owl/Application.h"
#include "owl/ClientDC.h"
#include "owl/CommonDialogs.h"
#include "owl/Dialog.h"
#include "owl/Font.h"
#include "owl/TestHooks.h"
#include "owl/Window.h"
#include "tests/owl/TestResources.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Set once in OwlMain before anything runs; it is global because SetupWindow takes no argument
// that could carry it.
std::string Mode;

// Searches the files mapped into this process, so Qt is noticed whichever way it was loaded. If
// the list cannot be opened the answer is false.
bool QtInProcess() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libQt6") != std::string::npos) return true;
  return false;
}

class TProbeFrame : public TFrameWindow {
public:
  TProbeFrame() : TFrameWindow(nullptr, "Console Probe") {}
  void SetupWindow() override {
    TFrameWindow::SetupWindow();
    if (Mode == "auto") {
      TClientDC dc(*this);
      TEXTMETRIC tm;
      std::printf("metrics=%d\n", dc.GetTextMetrics(tm) ? 1 : 0);
      MessageBox("line one\nline two\n", "Todays Signature File:", MB_OK);
      // Posted, not handled on the spot: the close waits in the queue until SetupWindow has
      // returned and the message loop runs, which then lets Run() end.
      PostMessage(WM_CLOSE);
    }
  }
};

class TProbeApp : public TApplication {
public:
  void InitMainWindow() override { SetMainWindow(new TProbeFrame); }
};

int RunMode() {
  TFrameWindow owner(nullptr, "owner");
  // The byte E9 is an accented e in Latin-1, not valid UTF-8 by itself. The space after it also
  // ends the hex escape, which would otherwise swallow following hex digits.
  if (Mode == "info-box") return owner.MessageBox("Caf\xE9 ready", "Information", MB_OK);
  if (Mode == "stop-box") return owner.MessageBox("Cant find quote file,\nPlease check configuration", "ZUB Startup", MB_ICONSTOP);
  if (Mode == "metrics") {
    TClientDC dc(owner);
    TEXTMETRIC tm;
    std::printf("metrics=%d\n", dc.GetTextMetrics(tm) ? 1 : 0);
    return 0;
  }
  if (Mode == "dialog") {
    TDialog dialog(&owner, "TESTDLG");
    return dialog.Execute();
  }
  if (Mode == "file-dialog") {
    TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST, "All Files (*.*)|*.*|");
    TFileOpenDialog dialog(&owner, data, 0, "Select Address File");
    int result = dialog.Execute();
    // Printed separately because the result alone does not say why no file was returned.
    std::printf("error=%#x\n", data.Error);
    return result;
  }
  if (Mode == "font-dialog") {
    TChooseFontDialog::TData data;
    TChooseFontDialog dialog(&owner, data);
    return dialog.Execute();
  }
  TProbeApp app;  // "loop" waits for a user; "auto" closes itself
  return app.Run();
}

}  // namespace

// Resources are registered first, since the dialog mode names its template. The check for Qt comes
// after the mode has run, so it sees anything loaded on the way. Only "loop" and "auto" pass their
// result on as the exit status; the other modes exit with 0 and show it in the printed line.
int OwlMain(int argc, char* argv[]) {
  RegisterTestResources();
  Mode = argc > 1 ? argv[1] : "loop";
  int result = RunMode();
  std::printf("result=%d qt=%d backend=%s\n", result, QtInProcess() ? 1 : 0, QtBackendLoaded() ? "qt" : "console");
  return Mode == "loop" || Mode == "auto" ? result : 0;
}
