// The console backend: what a run without a display prints and answers.
#include "console/ConsoleBackend.h"

#include "owl/Cp1252.h"
#include "owl/NullDC.h"
#include "owl/Window.h"

#include <cstdio>

namespace {

void NeedsDisplay(const char* what, const std::string& title) {
  std::fprintf(stderr, "zub: the %s \"%s\" needs a display; none is available (neither DISPLAY nor WAYLAND_DISPLAY names one that answers)\n",
               what, Cp1252::ToUtf8(title).c_str());
  std::fflush(stderr);
}

}  // namespace

std::vector<TMenuText> TConsoleBackend::MenuTexts(const TFrameWindow&) { return {}; }

std::unique_ptr<TDC> TConsoleBackend::ClientSurface(TWindow&) { return std::make_unique<TNullDC>(); }

int TConsoleBackend::RunLoop() {
  // Nothing is shown, so nothing but posted messages can happen: run them all.
  Quit = false;
  Host.RunPostedMessages();
  if (Quit) return 0;
  // The queue is empty and the main window is still there: only a user could go on, and no
  // user can see this window.
  std::fputs("zub: ZUB needs a display to wait for the user; none is available (neither DISPLAY nor WAYLAND_DISPLAY names one that answers)\n",
             stderr);
  std::fflush(stderr);
  return 1;
}

int TConsoleBackend::MessageBox(TWindow*, const std::string& text, const std::string& title,
                                UINT flags, UINT codePage) {
  std::FILE* out = (flags & MB_ICONMASK) == MB_ICONSTOP ? stderr : stdout;
  auto utf8 = [codePage](const std::string& bytes) { return codePage == CP_UTF8 ? bytes : Cp1252::ToUtf8(bytes); };
  if (!title.empty()) std::fprintf(out, "%s\n", utf8(title).c_str());
  std::string shown = utf8(text);
  std::fputs(shown.c_str(), out);
  if (shown.empty() || shown.back() != '\n') std::fputc('\n', out);
  std::fflush(out);
  return IDOK;
}

int TConsoleBackend::RunDialog(TDialog&, const TDialogTemplate& tmpl) {
  NeedsDisplay("dialog", tmpl.Caption ? tmpl.Caption : tmpl.Name);
  return IDCANCEL;
}

int TConsoleBackend::FileOpen(TWindow*, TFileRequest& request) {
  NeedsDisplay("file dialog", request.Title);
  return IDCANCEL;
}

int TConsoleBackend::ChooseFont(TWindow*, TFontRequest&) {
  NeedsDisplay("font dialog", "Font");
  return IDCANCEL;
}
