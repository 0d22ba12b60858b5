// The main window's commands for the text settings and the files' directory: the Text Options
// dialog from the menu, and opening the directory the files live in.
#include "app/ZUBWindow.h"

#include <string>

#include "owl/Cp1252.h"
#include "settings/ConfigDialog.h"
#include "settings/SettingsFile.h"
#include "settings/TextOptionsDialog.h"
#include "win/OpenFolder.h"

void TZUBWindow::CmTextOptions() {
  TTextOptionsDialog dialog(this);
  if (dialog.Execute() == IDOK) ShowTextOptions(dialog.DataChanged());
}

// The preview shows what the Text Options dialog set: the data read again (a new quote
// drawn, as Get new quote does) when a setting that acts on reading changed, else repainted.
void TZUBWindow::ShowTextOptions(bool dataChanged) {
  if (dataChanged)
    CmGetNewQuote();
  else
    Invalidate(true);
}

// The desktop's file manager on the start-up directory; where none can be started, a box
// names the directory instead.
void TZUBWindow::CmOpenFolder() {
  std::string why;
  if (OpenFolder(StartupDirectory.Path, why)) return;
  const std::string text = FilesDirectoryText() + "\n\n" + Cp1252::FromPath(why);
  MessageBox(text.c_str(), "ZUB Files", MB_OK);
}
