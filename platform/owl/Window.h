// TWindow and TFrameWindow: windows with a response table, painting, closing, message boxes,
// and the test-facing extras (send a command, paint now, grab the client area, menu texts).
//
// A frame window the program derives from overrides SetupWindow (runs once its window exists,
// before it is visible; call the base first), Paint, CanClose and Find (see ResponseTable.h).
// Commands never need to paint: Invalidate() asks for a paint that the message loop runs.
// PostMessage(WM_CLOSE) is handled by the message loop, after start-up has returned.
//
// Tests drive a shown window with SendCommand(id) (exactly the route of a menu command or an
// accelerator), PaintNow() (runs a pending paint at once), GrabClient("x.png") (renders the
// client area through the backend into a PNG; a paint runs for it) and MenuTexts().
#pragma once

#include "owl/Backend.h"
#include "owl/DC.h"
#include "owl/Module.h"
#include "owl/OwlTypes.h"
#include "owl/ResponseTable.h"

#include <string>
#include <vector>

class TApplication;
class TBackend;
class TDialog;

class TWindow {
public:
  // Creation attributes, as the class library's windows have them.
  struct TAttr {
    DWORD Style = 0;
    int X = 0, Y = 0, W = 0, H = 0;  // 0 size: the system chooses
    int Id = 0;
    TResId Menu = nullptr;        // menu resource (frame windows)
    TResId AccelTable = nullptr;  // accelerator table resource, attached when set before creation
  } Attr;

  TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  virtual ~TWindow();  // deletes the child window objects, destroys the window if it exists
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // Runs once the window exists, before it becomes visible. The base sets up the children
  // (a dialog's controls: edit limits, check states given earlier).
  virtual void SetupWindow();
  // Paints the client area: `erase` is true (the background was erased to the window
  // colour) and `rect` is the part to be painted (what was uncovered or scrolled into view, or
  // all of it). The base paints nothing.
  virtual void Paint(TDC& dc, bool erase, TRect& rect);
  // The text the window draws in its client area, for a screen reader: each line in order as
  // shown, in `codePage` (set before the first line). False, and no line, when the window
  // draws no text of its own (the base). It must draw nothing and change nothing.
  virtual bool ReadableLines(UINT& codePage, const TTextLineSink& sink) const;
  // Runs when the window is about to be destroyed, while it is still shown (to keep what the
  // user left, its place and size say). The base does nothing.
  virtual void CleanupWindow();
  // Whether the window may close; the base asks every child.
  virtual bool CanClose();
  // The response-table lookup; the base has no table and answers false.
  virtual bool Find(TEventInfo& ev);
  // Closes the window after CanClose (for the main window: the application's CanClose) and
  // destroys it; a dialog ends its modal run with retVal instead.
  virtual void CloseWindow(int retVal = 0);

  // Creates the window through the backend (console: nothing is made) and runs SetupWindow.
  bool Create();
  // Destroys the window (not the object). Destroying the main window ends the message loop.
  void Destroy(int retVal = 0);
  bool IsWindow() const { return Created; }

  // Asks for a paint of the whole client area; the message loop runs it.
  void Invalidate(bool erase = true);
  // Queues a message for the message loop: WM_CLOSE (close as on the user's close, asking
  // CanClose) or WM_COMMAND with the command number in wParam. False for other messages.
  bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // A modal message box owned by this window: text, title (null: "Error"), flags (MB_OK,
  // MB_ICON*). Returns IDOK when dismissed.
  // The texts are Windows-1252 bytes, or UTF-8 with `codePage` CP_UTF8.
  int MessageBox(const char* text, const char* title = nullptr, UINT flags = MB_OK, UINT codePage = CP_ACP);

  // The window text (a frame's title), Windows-1252 bytes.
  void SetWindowText(const char* text);
  int GetWindowText(char* text, int maxChars) const;  // copies at most maxChars-1 and a terminator
  int GetWindowTextLength() const;
  const std::string& GetTitle() const { return Title; }

  TWindow* GetParent() const { return Parent; }
  TModule* GetModule() const { return Module; }
  TApplication* GetApplication() const;
  const std::vector<TWindow*>& GetChildren() const { return Children; }

  // Sends a command as the menu or an accelerator would: through Find, then the handler.
  // True when a handler took it.
  bool SendCommand(int id);
  // Runs a pending paint now (true when one ran). Without a backend that shows, none runs.
  bool PaintNow();
  // Renders the client area into a PNG file through the backend; false without one.
  bool GrabClient(const char* pngPath);

  // For backends and tests that link the backend's toolkit: the native widget, or null.
  void* GetNativeWidget() const { return Native; }
  void SetNativeWidget(void* native) { Native = native; }
  bool IsPaintPending() const { return PaintPending; }
  void SetPaintPending(bool pending) { PaintPending = pending; }

protected:
  // What the system's close (close box, Alt+F4, a posted WM_CLOSE) does; the base closes
  // through CloseWindow. A dialog treats it as its Cancel.
  virtual void EvClose();

private:
  friend class TWindowHost;
  // Makes the native window through the backend, before SetupWindow; false when it fails.
  // The base makes none: a child's widget is made with its dialog or frame.
  virtual bool CreateNative() { return true; }
  // The dialog that owns this window ends its modal run while the widgets still exist: a
  // control keeps the state shown, for its getters after the run. The base keeps nothing.
  virtual void KeepState(TBackend&, TDialog&) {}

  void AddChild(TWindow* child);
  void RemoveChild(TWindow* child);
  void DestroyChildren();

  TWindow* Parent;
  TModule* Module;
  std::string Title;
  std::vector<TWindow*> Children;
  void* Native = nullptr;
  bool Created = false;
  bool PaintPending = false;
};

// One entry of a shown menu, for tests: depth 0 is the menu bar.
struct TMenuText {
  int Depth;
  std::string Text;  // exact, "&" and trailing blanks kept; "" for a separator
  int Command;       // 0 for popups and separators
  bool Separator;
};

class TFrameWindow : public TWindow {
public:
  // An overlapped, resizable top-level window whose position and size the system chooses.
  TFrameWindow(TWindow* parent, const char* title, TWindow* client = nullptr,
               bool shrinkToClient = false, TModule* module = nullptr);
  ~TFrameWindow() override;

  bool Find(TEventInfo& ev) override;

  // The frame's icon, from `module` (null: the program's). False when there is no such icon.
  bool SetIcon(TModule* module, TResId resName);
  // The menu resource shown in the frame's menu bar. False when there is no such menu.
  bool AssignMenu(TResId resName);
  // Attaches an accelerator table (same as setting Attr.AccelTable before creation).
  bool SetAcceleratorTable(TResId resName);
  // A short note on the frame's status line, below the client area (Windows-1252 text);
  // nothing where nothing is shown.
  void SetStatusText(const char* text);
  // The frame's place and inside size as shown (see TBackend::GetFrameGeometry); false when
  // it is not shown.
  bool GetFrameGeometry(TRect& rect, bool& hasPosition) const;

  TWindow* GetClientWindow() const { return Client; }
  const TIconResource* GetIcon() const { return Icon; }
  const TMenuResource* GetMenu() const { return Menu; }
  const TAcceleratorTable* GetAccelerators() const { return Accelerators; }

  // The menu as shown (from the backend when one shows it, else from the resource).
  std::vector<TMenuText> MenuTexts() const;
  // What the backend is given to make the frame's window: title, attributes, resources.
  TFrameParams CurrentParams() const;

private:
  bool CreateNative() override;

  TWindow* Client;
  const TIconResource* Icon = nullptr;
  const TMenuResource* Menu = nullptr;
  const TAcceleratorTable* Accelerators = nullptr;
};
