// The console backend: what a run without a display prints and answers.
#include "console/ConsoleBackend.h"

#include "owl/Cp1252.h"
#include "owl/NullDC.h"
#include "owl/Window.h"
#include "win/FileReason.h"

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
  const bool stop = (flags & MB_ICONMASK) == MB_ICONSTOP;
  auto utf8 = [codePage](const std::string& bytes) { return codePage == CP_UTF8 ? bytes : Cp1252::ToUtf8(bytes); };
  std::string shown = title.empty() ? "" : utf8(title) + "\n";
  shown += utf8(text);
  if (shown.empty() || shown.back() != '\n') shown += '\n';
  // On standard error every line of ours says whose it is, so that a cron mail or a terminal
  // shared with other programs shows where it came from.
  if (stop) shown = ProgramLines(shown.substr(0, shown.size() - 1));
  std::FILE* out = stop ? stderr : stdout;
  std::fputs(shown.c_str(), out);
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
