// Test hooks: one place through which every modal run passes, and a call once the main
// window is shown. Not used by the program; tests (tests/support) script modals with them.
//
// The modal hook is told of each modal as it opens, from inside its modal loop, after it is
// shown: message boxes, template dialogs, the file and the font dialog. The hook may act at
// once (press a button, set a text, close it): the modal run then ends as it would for a
// user. A test linking Qt casts Native to the QWidget* of the modal. Console runs (no
// display) tell no hook: nothing is shown there.
//
//   SetModalHook([](const TModalInfo& m) { ... });   // SetModalHook(nullptr) removes it
#pragma once

#include "owl/OwlTypes.h"

#include <functional>
#include <string>

class TWindow;
class TDialog;
class TFrameWindow;

enum class TModalKind { MessageBox, Dialog, FileOpen, ChooseFont };

struct TModalInfo {
  TModalKind Kind = TModalKind::MessageBox;
  std::string Title;       // caption, bytes as the program gave it (see CodePage)
  std::string Text;        // message-box text; the file dialog: the starting file name
  UINT Flags = 0;          // message-box flags; common dialogs: their TData flags
  UINT CodePage = CP_ACP;  // of a message box's title and text: CP_ACP (Windows-1252) or CP_UTF8
  TWindow* Owner = nullptr;
  TDialog* Dialog = nullptr;  // template dialogs only
  void* Native = nullptr;     // the backend's widget of the modal (QWidget* on Qt)
};

using TModalHook = std::function<void(const TModalInfo&)>;
void SetModalHook(TModalHook hook);

// Called once when Run has shown the main window, before the message loop takes over;
// commands, paints and CloseWindow may be called from it.
using TShownHook = std::function<void(TFrameWindow&)>;
void SetMainWindowShownHook(TShownHook hook);

// Whether the Qt backend is loaded in this process.
bool QtBackendLoaded();
