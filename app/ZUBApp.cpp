// The application object: the main window with its title, icon, menu and accelerators.
#include "app/ZUBApp.h"

#include "app/RunMode.h"
#include "app/ZUBWindow.h"
#include "settings/SettingsFile.h"

void TZUBApp::InitMainWindow() {
  EnableCtl3d(true);
  // The automatic modes need a display only for what they show (AUTO's report, a message);
  // a run that succeeds silently loads no toolkit at all.
  SetDisplayOnDemand(IsAutomaticMode(RunMode));
  SetMainWindow(new TZUBWindow(nullptr, MainWindowTitle));
  // Where and how large the user left the window; what is not kept the system chooses.
  const TWindowPlacement placement = LoadWindowPlacement();
  TWindow::TAttr& attr = GetMainWindow()->Attr;
  if (placement.HasPosition) attr.X = placement.Left, attr.Y = placement.Top;
  if (placement.HasSize) attr.W = placement.Width, attr.H = placement.Height;
  GetMainWindow()->SetIcon(GetApplicationModule(), "ZUBICON");
  GetMainWindow()->AssignMenu("COMMANDS");
  // Ctrl+S saves and Ctrl+G draws a new quote, as the menu's commands do.
  GetMainWindow()->SetAcceleratorTable("COMMANDS");
}
