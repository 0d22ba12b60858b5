// The Qt backend (libzub-qt.so), loaded by the layer when something must be shown.
//   frames       QMainWindow + client widget painted through TDC, menu bar, accelerators
//   dialogs      widgets from templates, bound by control number, Enter/Escape/close routed
//   modals       message box, template dialog, non-native file and font dialogs, each
//                announced to the layer's test hook from inside its loop once shown
//   surfaces     QPainter with the window's fonts; client-area surfaces measure, draw unseen
//   reading      the text a frame draws and a long message's text as documents to assistive
//                technology, a text-changed event when a command changed what is shown
#pragma once

#include "owl/Backend.h"

#include <QHash>
#include <QPointer>

class TQtFrame;
class TQtDialog;
class QWidget;

// Makes SIGTERM close the windows as their close boxes do (QtSession.cpp).
void CloseWindowsOnTerminate();

class TQtBackend : public TBackend {
public:
  explicit TQtBackend(TBackendHost& host) : Host(host) {}

  bool Shows() const override { return true; }
  int ScreenDpi() const override;
  void CommandStarting(TWindow& window) override;
  void CommandEnded(TWindow& window) override;

  bool CreateFrame(TFrameWindow& frame, const TFrameParams& params) override;
  void ShowFrame(TFrameWindow& frame) override;
  void DestroyWindow(TWindow& window) override;
  void SetTitle(TWindow& window, const std::string& title) override;
  void SetMenu(TFrameWindow& frame, const TMenuResource* menu) override;
  void SetIcon(TFrameWindow& frame, const TIconResource* icon) override;
  void SetAccelerators(TFrameWindow& frame, const TAcceleratorTable* table) override;
  void SetStatusText(TFrameWindow& frame, const std::string& text) override;
  bool GetFrameGeometry(TFrameWindow& frame, TRect& rect, bool& hasPosition) override;
  void Invalidate(TWindow& window) override;
  bool PaintNow(TWindow& window) override;
  bool Grab(TWindow& window, const std::string& pngPath) override;
  std::vector<TMenuText> MenuTexts(const TFrameWindow& frame) override;
  std::unique_ptr<TDC> ClientSurface(TWindow& window) override;

  int RunLoop() override;
  void QuitLoop() override;
  void WakeUp() override;

  int MessageBox(TWindow* owner, const std::string& text, const std::string& title,
                 UINT flags, UINT codePage) override;
  int RunDialog(TDialog& dialog, const TDialogTemplate& tmpl) override;
  void EndDialog(TDialog& dialog, int result) override;
  int FileOpen(TWindow* owner, TFileRequest& request) override;
  int ChooseFont(TWindow* owner, TFontRequest& request) override;

  UINT GetCheck(TDialog& dialog, int id) override;
  void SetCheck(TDialog& dialog, int id, UINT check) override;
  std::string GetText(TDialog& dialog, int id) override;
  void SetText(TDialog& dialog, int id, const std::string& text) override;
  void SetTextLimit(TDialog& dialog, int id, int maxChars) override;

private:
  TQtFrame* FrameOf(const TWindow& window) const;
  TQtDialog* DialogOf(const TDialog& dialog) const;
  // Tells the host once `modal` runs its loop and is shown.
  void Announce(QWidget* modal, const TModalInfo& info);

  TBackendHost& Host;
  QHash<const TWindow*, QPointer<TQtFrame>> Frames;
  QHash<const TDialog*, QPointer<TQtDialog>> Dialogs;
  QHash<const TDialog*, int> EndedDuringSetup;
  bool LoopRunning = false;
};
