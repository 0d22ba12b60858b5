// The layer's core: the backend choice (console, or the Qt module loaded on first need), the
// host the backend calls back, the posted-message queue, command routing and the test hooks.
#include "owl/Layer.h"

#include "console/ConsoleBackend.h"
#include "owl/Application.h"
#include "owl/Dialog.h"
#include "owl/Display.h"
#include "owl/OutOfMemory.h"
#include "owl/Window.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef ZUB_QT_MODULE_INSTALL_DIR
#define ZUB_QT_MODULE_INSTALL_DIR ""
#endif
#ifndef ZUB_QT_MODULE_BUILD_DIR
#define ZUB_QT_MODULE_BUILD_DIR ""
#endif

namespace {

int SavedArgc = 0;
char** SavedArgv = nullptr;
TModalHook ModalHook;
TShownHook ShownHook;

struct TPosted {
  TWindow* Window;
  UINT Msg;
  WPARAM WParam;
};
std::deque<TPosted> Queue;

TBackend* Current = nullptr;
bool CurrentIsQt = false;
bool OnDemand = false;
std::vector<TFrameWindow*> DeferredFrames;

}  // namespace

// Friend of TWindow and TDialog: the backend's calls into window objects. Each is an edge of
// the program: running out of memory in it ends the program with a message (the toolkit's
// frames below must not be unwound through).
class TWindowHost : public TBackendHost {
public:
  void Command(TWindow& window, int id) override {
    GuardMemory([&] { Layer::RouteCommand(window, id); });
  }
  void CloseRequested(TWindow& window) override {
    GuardMemory([&] { window.EvClose(); });
  }
  void Paint(TWindow& window, TDC& dc, const TRect& area) override {
    GuardMemory([&] {
      window.PaintPending = false;
      TRect rect = area;
      window.Paint(dc, true, rect);
    });
  }
  void RunPostedMessages() override {
    GuardMemory([] { Layer::RunPosted(); });
  }
  void DialogCreated(TDialog& dialog) override {
    GuardMemory([&] {
      dialog.Created = true;
      dialog.SetupWindow();
    });
  }
  void DialogEnding(TDialog& dialog) override {
    TBackend* backend = Layer::CurrentBackend();
    if (!backend) return;
    for (TWindow* child : dialog.Children) child->KeepState(*backend, dialog);
  }
  void ModalOpened(const TModalInfo& info) override {
    if (ModalHook) {
      TModalHook hook = ModalHook;  // the hook may replace itself
      hook(info);
    }
  }
  const TIconResource* FindIcon(TWindow& window, const char* name) override {
    return window.GetModule()->FindIcon(name);
  }
  bool ReadableLines(TWindow& window, UINT& codePage, const TTextLineSink& sink) override {
    bool has = false;
    GuardMemory([&] { has = window.ReadableLines(codePage, sink); });
    return has;
  }
  static void SetCreated(TWindow& window, bool created) {
    window.Created = created;
    if (!created) {
      window.PaintPending = false;
      for (TWindow* child : window.Children) SetCreated(*child, false);
    }
  }
  static void Close(TWindow& window) { window.EvClose(); }
};

namespace {

TWindowHost HostObject;

std::string ExecutableDir() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "";
  std::string path(buf.data(), static_cast<std::size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Whether `dir` is the build tree or a folder in it (a build that looks there).
bool InBuildTree(const std::string& dir) {
  if (!*ZUB_QT_MODULE_BUILD_DIR || dir.empty()) return false;
  char* tree = ::realpath(ZUB_QT_MODULE_BUILD_DIR, nullptr);
  if (!tree) return false;
  const std::string root = tree;
  std::free(tree);
  return dir == root || dir.starts_with(root + "/");
}

// Loads libzub-qt.so: ZUB_BACKEND_DIR when set, else beside the executable, then the installed
// library folder and the build tree; a program inside the build tree (the tests) takes the
// build tree's before an installed copy. Null and a reason when none loads.
TBackend* LoadQt(std::string& why) {
  std::vector<std::string> dirs;
  if (const char* dir = std::getenv("ZUB_BACKEND_DIR"); dir && *dir) {
    dirs.push_back(dir);
  } else {
    const std::string beside = ExecutableDir();
    dirs.push_back(beside);
    if (InBuildTree(beside)) {
      dirs.push_back(ZUB_QT_MODULE_BUILD_DIR);
      dirs.push_back(ZUB_QT_MODULE_INSTALL_DIR);
    } else {
      dirs.push_back(ZUB_QT_MODULE_INSTALL_DIR);
      dirs.push_back(ZUB_QT_MODULE_BUILD_DIR);
    }
  }
  why = "libzub-qt.so not found";
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    std::string path = dir + "/libzub-qt.so";
    if (::access(path.c_str(), F_OK) != 0) continue;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* err = ::dlerror();
      why = err ? err : "dlopen failed";
      continue;
    }
    auto create = reinterpret_cast<TCreateBackendFn>(::dlsym(handle, ZUB_BACKEND_ENTRY));
    if (!create) {
      why = path + ": no entry point " ZUB_BACKEND_ENTRY;
      continue;
    }
    // The toolkit gets the program's name only: the words of the command line are the
    // program's ("-reverse" or "-style" must not reach Qt), and Qt may rewrite what it gets.
    static std::string name = SavedArgv && SavedArgc > 0 && SavedArgv[0] ? SavedArgv[0] : "zub";
    static char* toolkitArgv[] = {name.data(), nullptr};
    static int toolkitArgc = 1;
    char error[512] = "";
    if (TBackend* backend = create(&HostObject, &toolkitArgc, toolkitArgv, error, sizeof error))
      return backend;
    why = error[0] ? error : "the backend did not start";
    return nullptr;  // the module loaded but the toolkit refused: no point trying others
  }
  return nullptr;
}

}  // namespace

void SetOwlCommandLine(int argc, char** argv) {
  SavedArgc = argc;
  SavedArgv = argv;
}

void SetModalHook(TModalHook hook) { ModalHook = std::move(hook); }
void SetMainWindowShownHook(TShownHook hook) { ShownHook = std::move(hook); }

bool QtBackendLoaded() { return CurrentIsQt; }

namespace Layer {

TBackend& Backend() {
  if (Current) return *Current;
  std::string why;
  bool waylandOnly = false;
  if (DisplayAvailable(&why, &waylandOnly)) {
    if (waylandOnly) ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    if (TBackend* qt = LoadQt(why)) {
      Current = qt;
      CurrentIsQt = true;
    } else if (!OnDemand) {
      throw TBackendFailure(why);
    }
  }
  if (!Current) {
    static TConsoleBackend console(HostObject);
    Current = &console;
  }
  // Frames made while nothing was shown get their windows, as they stand now.
  std::vector<TFrameWindow*> deferred;
  deferred.swap(DeferredFrames);
  for (TFrameWindow* frame : deferred)
    if (frame->IsWindow()) Current->CreateFrame(*frame, frame->CurrentParams());
  return *Current;
}

void SetDisplayOnDemand(bool onDemand) { OnDemand = onDemand; }
bool DisplayOnDemand() { return OnDemand; }
void DeferFrame(TFrameWindow& frame) { DeferredFrames.push_back(&frame); }

TBackend* CurrentBackend() { return Current; }
TBackendHost& Host() { return HostObject; }

void Post(TWindow& window, UINT msg, WPARAM wParam) {
  Queue.push_back({&window, msg, wParam});
  if (Current) Current->WakeUp();
}

bool HasPosted() { return !Queue.empty(); }

bool RunPosted() {
  bool ran = false;
  while (!Queue.empty()) {
    TPosted posted = Queue.front();
    Queue.pop_front();
    ran = true;
    // Messages of a window that is gone are dropped, as the window system drops them.
    if (!posted.Window->IsWindow()) continue;
    if (posted.Msg == WM_CLOSE)
      TWindowHost::Close(*posted.Window);
    else if (posted.Msg == WM_COMMAND)
      RouteCommand(*posted.Window, static_cast<int>(posted.WParam));
  }
  return ran;
}

void ForgetWindow(TWindow& window) {
  std::erase_if(Queue, [&](const TPosted& p) { return p.Window == &window; });
  std::erase_if(DeferredFrames, [&](const TFrameWindow* frame) { return frame == &window; });
}

bool RouteCommand(TWindow& window, int id) {
  TEventInfo ev(WM_COMMAND, id);
  if (!window.Find(ev)) return false;
  // The backend in use before the command is the one told after it (a command may be what
  // first loads one).
  TBackend* backend = Current;
  if (backend) backend->CommandStarting(window);
  const bool took = ev.Dispatch();
  if (backend) backend->CommandEnded(window);
  return took;
}

void TellShown(TFrameWindow& frame) {
  if (ShownHook) {
    TShownHook hook = ShownHook;
    hook(frame);
  }
}

void MarkCreated(TWindow& window) { TWindowHost::SetCreated(window, true); }
void MarkDestroyed(TWindow& window) { TWindowHost::SetCreated(window, false); }

}  // namespace Layer
