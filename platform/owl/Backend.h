// The seam between the layer and what shows things. The layer drives a TBackend (the
// console one, or the Qt one loaded from libzub-qt.so) and the backend calls back through
// TBackendHost. A backend module sees the layer only through these two abstract classes,
// the inline members of its headers and plain data, so it links nothing of the layer.
#pragma once

#include "owl/DC.h"
#include "owl/ResourceTypes.h"
#include "owl/TestHooks.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TWindow;
class TFrameWindow;
class TDialog;
struct TMenuText;

// What the layer asks of a file dialog, and what it gets back.
struct TFileRequest {
  std::string Title;
  std::vector<std::pair<std::string, std::string>> Filters;  // (description, pattern)
  int FilterIndex = 0;        // zero-based pair in force
  std::string StartFile;      // the last choice (full path) or ""
  std::string InitialDir;
  bool PathMustExist = false;
  bool FileMustExist = false;
  bool FoldersToo = false;    // offer "Choose Folder" beside Open
  DWORD Flags = 0;
  // Results.
  std::string Chosen;         // full path, file-system bytes
  std::string EndedInDir;     // the folder the user ended in, "" when unknown
  int ChosenFilter = 0;
};

struct TFontRequest {
  DWORD Flags = 0;
  LOGFONT Initial{};          // used when Flags has CF_INITTOLOGFONTSTRUCT
  COLORREF Color = 0;
  // Results.
  LOGFONT Chosen{};
  int PointSizeTenths = 0;
};

// A frame to create: what the frame object holds, resolved to resource data.
struct TFrameParams {
  std::string Title;
  DWORD Style = 0;
  int X = 0, Y = 0, W = 0, H = 0;
  const TMenuResource* Menu = nullptr;
  const TIconResource* Icon = nullptr;
  const TAcceleratorTable* Accelerators = nullptr;
};

// Takes one line of a text shown; the bytes last only for the call.
using TTextLineSink = std::function<void(std::string_view line)>;

class TBackendHost {
public:
  virtual ~TBackendHost() = default;
  // A menu command, an accelerator or a click on control `id` of `window`.
  virtual void Command(TWindow& window, int id) = 0;
  // The system close of `window` (close box, Alt+F4, Escape in a dialog).
  virtual void CloseRequested(TWindow& window) = 0;
  // Paint `window` on `dc` (the backend's painter surface); `area` is the client area.
  virtual void Paint(TWindow& window, TDC& dc, const TRect& area) = 0;
  // Run the messages posted to the layer's queue.
  virtual void RunPostedMessages() = 0;
  // A dialog's native window and controls exist: run its SetupWindow.
  virtual void DialogCreated(TDialog& dialog) = 0;
  // A dialog's modal run has ended; its widgets still exist (the layer keeps their state).
  virtual void DialogEnding(TDialog& dialog) = 0;
  // A modal is shown and its loop runs: tell the test hook.
  virtual void ModalOpened(const TModalInfo& info) = 0;
  // The icon resource `name` of `window`'s module (a dialog's icon control), or null.
  virtual const TIconResource* FindIcon(TWindow& window, const char* name) = 0;
  // The lines of text `window` draws in its client area (TWindow::ReadableLines), for a
  // screen reader; false when it draws none.
  virtual bool ReadableLines(TWindow& window, UINT& codePage, const TTextLineSink& sink) = 0;
};

class TBackend {
public:
  virtual ~TBackend() = default;
  virtual bool Shows() const = 0;  // false for the console backend
  // Dots per inch of the screen windows appear on, as text is sized for it (96 for none).
  virtual int ScreenDpi() const { return 96; }

  // A command to `window` starts, and has ended: the text the window shows may change in
  // between (a new quote, a layout chosen in a dialog the command runs). A backend that tells
  // assistive technology of such changes compares before and after; the others do nothing.
  virtual void CommandStarting(TWindow&) {}
  virtual void CommandEnded(TWindow&) {}

  // Frame windows.
  virtual bool CreateFrame(TFrameWindow& frame, const TFrameParams& params) = 0;
  virtual void ShowFrame(TFrameWindow& frame) = 0;
  virtual void DestroyWindow(TWindow& window) = 0;
  virtual void SetTitle(TWindow& window, const std::string& title) = 0;
  virtual void SetMenu(TFrameWindow& frame, const TMenuResource* menu) = 0;
  virtual void SetIcon(TFrameWindow& frame, const TIconResource* icon) = 0;
  virtual void SetAccelerators(TFrameWindow& frame, const TAcceleratorTable* table) = 0;
  // The frame's place (frame's top left corner) and inside size, as shown now. False when
  // nothing is shown; `hasPosition` is false where clients cannot know their place (Wayland).
  virtual bool GetFrameGeometry(TFrameWindow& frame, TRect& rect, bool& hasPosition) = 0;
  // A short note on the frame's status line (Windows-1252 text; "" clears it).
  virtual void SetStatusText(TFrameWindow& frame, const std::string& text) = 0;
  virtual void Invalidate(TWindow& window) = 0;
  virtual bool PaintNow(TWindow& window) = 0;
  virtual bool Grab(TWindow& window, const std::string& pngPath) = 0;
  virtual std::vector<TMenuText> MenuTexts(const TFrameWindow& frame) = 0;
  virtual std::unique_ptr<TDC> ClientSurface(TWindow& window) = 0;

  // The message loop: runs until QuitLoop; returns the exit status the backend adds (0, or
  // 1 when the console loop would wait for a user). WakeUp: messages were posted.
  virtual int RunLoop() = 0;
  virtual void QuitLoop() = 0;
  virtual void WakeUp() = 0;

  // Modal runs. Each tells the host's ModalOpened once shown.
  // Text and title are in `codePage` (CP_ACP: Windows-1252, or CP_UTF8).
  virtual int MessageBox(TWindow* owner, const std::string& text, const std::string& title,
                         UINT flags, UINT codePage) = 0;
  // Builds the dialog from `tmpl`, calls host.DialogCreated, runs it modally; returns the
  // value given to EndDialog.
  virtual int RunDialog(TDialog& dialog, const TDialogTemplate& tmpl) = 0;
  virtual void EndDialog(TDialog& dialog, int result) = 0;
  virtual int FileOpen(TWindow* owner, TFileRequest& request) = 0;
  virtual int ChooseFont(TWindow* owner, TFontRequest& request) = 0;

  // Controls of a running dialog, by number.
  virtual UINT GetCheck(TDialog& dialog, int id) = 0;
  virtual void SetCheck(TDialog& dialog, int id, UINT check) = 0;
  virtual std::string GetText(TDialog& dialog, int id) = 0;
  virtual void SetText(TDialog& dialog, int id, const std::string& text) = 0;
  virtual void SetTextLimit(TDialog& dialog, int id, int maxChars) = 0;
};

// Thrown by the layer when a display is there but its backend cannot start; what() is the
// reason in one line. Nothing can be shown then, so main reports it and ends the program.
class TBackendFailure : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The Qt module's entry point (extern "C", looked up with dlsym). On failure it returns null
// and writes a one-line reason into `error`.
using TCreateBackendFn = TBackend* (*)(TBackendHost* host, int* argc, char** argv, char* error,
                                       int errorSize);
#define ZUB_BACKEND_ENTRY "ZubCreateQtBackend"
