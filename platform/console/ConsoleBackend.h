// The console backend, used when nothing can be shown.
//   message boxes  title and text printed (stop boxes on stderr, others on stdout), IDOK
//   dialogs        one line on stderr that a display is needed, IDCANCEL
//   surfaces       no text metrics, draw nothing
//   message loop   runs posted messages; when it would wait for a user, says so, status 1
// Like the Qt backend it reaches the layer only through TBackendHost, so it sits beside
// platform/qt and links nothing of the layer's core.
#pragma once

#include "owl/Backend.h"

class TConsoleBackend : public TBackend {
public:
  explicit TConsoleBackend(TBackendHost& host) : Host(host) {}

  bool Shows() const override { return false; }

  bool CreateFrame(TFrameWindow&, const TFrameParams&) override { return true; }
  void ShowFrame(TFrameWindow&) override {}
  void DestroyWindow(TWindow&) override {}
  void SetTitle(TWindow&, const std::string&) override {}
  void SetMenu(TFrameWindow&, const TMenuResource*) override {}
  void SetIcon(TFrameWindow&, const TIconResource*) override {}
  void SetAccelerators(TFrameWindow&, const TAcceleratorTable*) override {}
  void SetStatusText(TFrameWindow&, const std::string&) override {}
  bool GetFrameGeometry(TFrameWindow&, TRect&, bool&) override { return false; }
  void Invalidate(TWindow&) override {}
  bool PaintNow(TWindow&) override { return false; }
  bool Grab(TWindow&, const std::string&) override { return false; }
  std::vector<TMenuText> MenuTexts(const TFrameWindow&) override;
  std::unique_ptr<TDC> ClientSurface(TWindow&) override;

  int RunLoop() override;
  void QuitLoop() override { Quit = true; }
  void WakeUp() override {}

  int MessageBox(TWindow* owner, const std::string& text, const std::string& title,
                 UINT flags, UINT codePage) override;
  int RunDialog(TDialog& dialog, const TDialogTemplate& tmpl) override;
  void EndDialog(TDialog&, int) override {}
  int FileOpen(TWindow* owner, TFileRequest& request) override;
  int ChooseFont(TWindow* owner, TFontRequest& request) override;

  UINT GetCheck(TDialog&, int) override { return 0; }
  void SetCheck(TDialog&, int, UINT) override {}
  std::string GetText(TDialog&, int) override { return ""; }
  void SetText(TDialog&, int, const std::string&) override {}
  void SetTextLimit(TDialog&, int, int) override {}

private:
  TBackendHost& Host;
  bool Quit = false;
};
