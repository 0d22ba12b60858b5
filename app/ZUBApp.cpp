// The application object: the main window with its title, icon, menu and accelerators.
#include "app/ZUBApp.h"

#include "app/ZUBWindow.h"

void TZUBApp::InitMainWindow() {
  EnableCtl3d(true);
  SetMainWindow(new TZUBWindow(nullptr, MainWindowTitle));
  GetMainWindow()->SetIcon(GetApplicationModule(), "ZUBICON");
  GetMainWindow()->AssignMenu("COMMANDS");
  // Ctrl+S saves and Ctrl+G draws a new quote, as the menu's commands do.
  GetMainWindow()->SetAcceleratorTable("COMMANDS");
}
