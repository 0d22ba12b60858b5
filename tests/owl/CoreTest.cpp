// The layer without a backend that shows: response tables, fonts, resource lookup, the
// file dialog's record, and the display decision.
#include "owl/CommonDialogs.h"
#include "owl/Cp1252.h"
#include "owl/Dialog.h"
#include "owl/Display.h"
#include "owl/Font.h"
#include "owl/Module.h"
#include "owl/Window.h"
#include "resources/ZubIds.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// A base with a table of its own, and a derived class whose table is searched first.
class TBaseWindow : public TFrameWindow {
public:
  TBaseWindow() : TFrameWindow(nullptr, "base") {}
  // Public so that the tests can look a command up without running its handler.
  bool Find(TEventInfo& ev) override;
  void CmBaseShared() { Log.push_back("base 10"); }
  void CmBaseOnly() { Log.push_back("base 20"); }
  std::vector<std::string> Log;
};

class TDerivedWindow : public TBaseWindow {
public:
  bool Find(TEventInfo& ev) override;
  void CmFirst() { Log.push_back("derived first 10"); }
  void CmSecond() { Log.push_back("derived second 10"); }
  void CmOwn() { Log.push_back("derived 30"); }
};

const TResponseEntry<TBaseWindow> BaseTable[] = {{10, &TBaseWindow::CmBaseShared}, {20, &TBaseWindow::CmBaseOnly}};
// Command 10 stands here twice and once more in the base table, so one lookup shows both the order
// within a table and the order between tables.
const TResponseEntry<TDerivedWindow> DerivedTable[] = {
    {10, &TDerivedWindow::CmFirst}, {10, &TDerivedWindow::CmSecond}, {30, &TDerivedWindow::CmOwn}};

bool TBaseWindow::Find(TEventInfo& ev) {
  // The short circuit sets the priority: the frame window's own lookup runs only when this table
  // has no match. The derived class chains to this method the same way, so a lookup climbs one
  // class at a time.
  return SearchResponseTable(this, BaseTable, ev) || TFrameWindow::Find(ev);
}
bool TDerivedWindow::Find(TEventInfo& ev) {
  return SearchResponseTable(this, DerivedTable, ev) || TBaseWindow::Find(ev);
}

TEST(ResponseTableTest, SearchedInOrderThenTheBaseTable) {
  struct Case {
    int Id;
    bool Taken;
    const char* Logged;
  };
  const Case cases[] = {
      {10, true, "derived first 10"},  // the first matching entry wins, the base's is shadowed
      {30, true, "derived 30"},
      {20, true, "base 20"},          // not in the derived table: the base's
      {99, false, nullptr},
  };
  for (const Case& c : cases) {
    // A new window for each case starts with an empty log, so the entries counted below come from
    // this case alone.
    TDerivedWindow window;
    TEventInfo ev(WM_COMMAND, c.Id);
    EXPECT_EQ(window.Find(ev), c.Taken) << c.Id;
    EXPECT_EQ(ev.Object, &window) << c.Id;  // the receiver is recorded either way
    EXPECT_TRUE(window.Log.empty()) << "Find must not call the handler";
    // Dispatch runs the handler that Find stored in the event. For 99 nothing was stored, and it
    // reports false without calling anything.
    EXPECT_EQ(ev.Dispatch(), c.Taken);
    EXPECT_EQ(window.SendCommand(c.Id), c.Taken);
    if (c.Logged) {
      // Two equal entries are expected because the handler ran twice: once through Dispatch on the
      // event found above, once through SendCommand, which does its own lookup.
      EXPECT_EQ(window.Log, (std::vector<std::string>{c.Logged, c.Logged})) << c.Id;
    } else {
      EXPECT_TRUE(window.Log.empty());
    }
  }
}

TEST(ResponseTableTest, OtherMessagesAndNotificationsAreNotTaken) {
  TDerivedWindow window;
  TEventInfo other(WM_CLOSE, 10);
  EXPECT_FALSE(window.Find(other));
  // The id is one both tables know, but the third argument is not zero, which marks a control's
  // notification. Matching on the id alone would run a menu handler for it.
  TEventInfo notification(WM_COMMAND, 10, 0x300);
  EXPECT_FALSE(window.Find(notification));
}

TEST(ResponseTableTest, DialogBaseTableTakesOkAndCancel) {
  // Find only searches tables, so a dialog whose template name is not registered is enough here;
  // it is not executed.
  TDialog dialog(nullptr, "NO-TEMPLATE");
  for (int id : {IDOK, IDCANCEL}) {
    TEventInfo ev(WM_COMMAND, id);
    EXPECT_TRUE(dialog.Find(ev)) << id;
  }
  TEventInfo ev(WM_COMMAND, IDC_OK);  // an OK button of its own, as the options dialog has
  EXPECT_FALSE(dialog.Find(ev));
}

TEST(FontTest, FromTheFourteenValuesAndBack) {
  TFont font("Courier", 10, 0, 0, 0, FW_NORMAL, DEFAULT_PITCH | FF_DONTCARE, 0, 0, 0, DEFAULT_CHARSET,
             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY);
  LOGFONT lf;
  // The record is filled with a non-zero pattern first, so a field GetObject left unwritten would
  // show up as 0x5A bytes and not pass as a zero. This is what gives the checks for width, italic
  // and the last byte of the face name their force.
  std::memset(&lf, 0x5A, sizeof lf);
  ASSERT_TRUE(font.GetObject(lf));
  EXPECT_EQ(lf.lfHeight, 10);  // a positive height stays a cell height
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfCharSet, 1);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_STREQ(lf.lfFaceName, "Courier");
  EXPECT_EQ(lf.lfFaceName[31], '\0');

  TFont negative("Courier", -13);
  negative.GetObject(lf);
  EXPECT_EQ(lf.lfHeight, -13);

  // A face longer than the record's field is cut, terminated.
  TFont longFace(std::string(40, 'F').c_str(), 12);
  longFace.GetObject(lf);
  // The field holds LF_FACESIZE characters, 32 with the terminator, so 31 of the 40 letters
  // remain.
  EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
}

TEST(FontTest, ValuesNoFontCanBeMadeFromThrow) {
  struct Case {
    const char* Name;
    LOGFONT Lf;
  };
  // Each bad record below is a copy of this one with a single field changed, so a throw can be put
  // down to that field. The good record itself must be accepted, which is checked after the loop.
  LOGFONT good{};
  std::strcpy(good.lfFaceName, "Courier");
  good.lfHeight = -13;
  LOGFONT huge = good;
  huge.lfHeight = 30000;
  LOGFONT heavy = good;
  heavy.lfWeight = 5000;
  LOGFONT unterminated = good;
  // Fills the whole field and leaves no NUL in it. Such a name has to be refused before it is read
  // as a C string, or the read would run past the record.
  std::memset(unterminated.lfFaceName, 'x', LF_FACESIZE);
  for (const Case& c : {Case{"huge", huge}, Case{"heavy", heavy}, Case{"unterminated", unterminated}})
    EXPECT_THROW(TFont{c.Lf}, TXGdi) << c.Name;
  EXPECT_NO_THROW(TFont{good});
  // The constructor taking a face and a height has to refuse an excessive height too, not only the
  // one taking a record.
  EXPECT_THROW(TFont("Courier", 20000), TXGdi);
}

// A path named in a message: UTF-8 names become their 1252 characters, other bytes stay.
TEST(Cp1252Test, PathsBecomeTextForMessages) {
  struct TCase {
    const char* Name;
    std::string Path, Text;
  };
  const std::vector<TCase> cases = {
      {"ASCII", "C:\\SIG\\my.sig", "C:\\SIG\\my.sig"},
      {"UTF-8 umlaut", "/home/j\xC3\xB6rg/sig.txt", "/home/j\xF6rg/sig.txt"},
      {"UTF-8 euro sign", "\xE2\x82\xAC.txt", "\x80.txt"},
      {"UTF-8 outside 1252", "\xC5\x82\xF0\x9F\x98\x80.txt", "??.txt"},
      {"1252 bytes already", "M\xFCller.adr", "M\xFCller.adr"},
      {"cut sequence", "a\xC3", "a\xC3"},
      {"overlong form", "\xC0\xAF", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"empty", "", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(Cp1252::FromPath(c.Path), c.Text) << c.Name;
}

TEST(ModuleTest, FindsByNameNewestFirst) {
  // Static storage keeps the items, templates and sets alive after the test returns, since they
  // are registered with a module that outlives it.
  static const TDialogItem items[] = {{TDialogItemKind::PushButton, 1, "OK", 0, 0, 10, 10, 0}};
  static const TDialogTemplate first[] = {{"CORE-DLG", "First", 0, 0, 10, 10, 0, "MS Sans Serif", 8, items}};
  static const TDialogTemplate second[] = {{"CORE-DLG", "Second", 0, 0, 10, 10, 0, "MS Sans Serif", 8, items}};
  static const TResourceSet a{first, {}, {}, {}};
  static const TResourceSet b{second, {}, {}, {}};
  TModule::Register(a);
  // The order of the two calls matters: both sets hold the name CORE-DLG, and the later
  // registration has to hide the earlier one.
  TModule::Register(b);
  const TDialogTemplate* found = TModule::Program().FindDialog("CORE-DLG");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->Caption, "Second");
  // Names are compared with case, so the lower-case spelling finds nothing. A null name, below, is
  // answered with null as well.
  EXPECT_EQ(TModule::Program().FindDialog("core-dlg"), nullptr);
  EXPECT_EQ(TModule::Program().FindMenu(nullptr), nullptr);
  // The dialog looks its template up by the same rule, so its title comes from the newer set.
  TDialog dialog(nullptr, "CORE-DLG");
  EXPECT_EQ(dialog.GetTitle(), "Second");
}

TEST(FileDialogDataTest, FilterBarsBecomePairsAndTheBufferIsItsDefault) {
  // The filter ends in a bar, which closes the last pattern and must not start a third pair. No
  // buffer size is given, so MaxPath falls back to 80.
  TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST, "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|", nullptr, "", "");
  EXPECT_EQ(data.MaxPath, 80);
  EXPECT_STREQ(data.FileName, "");
  EXPECT_EQ(data.FilterIndex, 0);
  EXPECT_EQ(data.CustomFilter, nullptr);
  EXPECT_STREQ(data.InitialDir, "");
  auto pairs = data.FilterPairs();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"All Files (*.*)", "*.*"}));
  EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"Text Files (*.txt)", "*.txt"}));
  // The record itself holds NUL-separated strings, as the platform's did.
  EXPECT_STREQ(data.Filter, "All Files (*.*)");
  // Steps over the first string and its NUL to reach the pattern that belongs to it.
  EXPECT_STREQ(data.Filter + std::strlen("All Files (*.*)") + 1, "*.*");

  // A description without a pattern after it makes no pair, so the list is empty and not half
  // filled.
  TOpenSaveDialog::TData odd(0, "Only a description");
  EXPECT_TRUE(odd.FilterPairs().empty());
  TOpenSaveDialog::TData sized(0, nullptr, nullptr, nullptr, nullptr, 256);
  EXPECT_EQ(sized.MaxPath, 256);
  EXPECT_TRUE(sized.FilterPairs().empty());
}

// Sets environment variables for one test and puts them back.
class ScopedEnv {
public:
  // All four variables are saved and removed before the given ones are set, so a test sees nothing
  // of the environment it was started from, such as a real DISPLAY.
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) {
      const char* old = std::getenv(name);
      // The value is copied because the pointer from getenv may not survive later changes to the
      // environment. The optional keeps an unset variable apart from one set to an empty string,
      // so each is restored as it was.
      Saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      unsetenv(name);
    }
    for (auto [name, value] : values) setenv(name, value, 1);
  }
  ~ScopedEnv() {
    for (auto& [name, value] : Saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

// A fake X server: a listening socket under the abstract name of display :n.
class FakeXServer {
public:
  explicit FakeXServer(int number) {
    Fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    // Writing starts at the second byte: the first stays zero from the initialiser, and that
    // leading NUL is what makes the name abstract, with no file on disk.
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    // An abstract name is as long as the address length says, with no terminator, so the exact
    // size is passed. For display 471 the name has 19 characters, giving 19 + 1 plus the offset of
    // sun_path; passing the whole structure would bind a different name.
    auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    Ok = Fd >= 0 && bind(Fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(Fd, 4) == 0;
  }
  ~FakeXServer() {
    if (Fd >= 0) close(Fd);
  }
  // Whether the client that connected first is still connected: an X server with no other
  // client resets itself when its last client leaves.
  bool FirstClientStillThere() const {
    // Takes the oldest connection from the listen queue, where a probe's connection waits without
    // the server having accepted it. Call this after a probe has connected: the listening socket
    // itself is blocking.
    int client = accept4(Fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return false;
    char byte;
    // With an open but silent peer, recv fails with EAGAIN. A closed peer gives 0 and one that
    // sent something gives 1, and both count as not there.
    bool there = recv(client, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    close(client);
    return there;
  }
  bool Ok = false;

private:
  int Fd = -1;
};

// A listening socket where a Wayland compositor would have its own.
class FakeCompositor {
public:
  explicit FakeCompositor(const std::string& path) : Path(path) {
    Fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // At most one byte less than the field is copied, so the zeroed structure still ends the path
    // with a NUL.
    std::memcpy(addr.sun_path, path.data(), std::min(path.size(), sizeof addr.sun_path - 1));
    Ok = Fd >= 0 && bind(Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(Fd, 4) == 0;
  }
  ~FakeCompositor() {
    if (Fd >= 0) close(Fd);
    // A socket bound to a path leaves its file behind when closed, unlike the abstract one above.
    unlink(Path.c_str());
  }
  bool Ok = false;

private:
  std::string Path;
  int Fd = -1;
};

TEST(DisplayTest, AProbedXServerKeepsItsProbeConnectedSoALoneServerDoesNotReset) {
  int n = 0;
  // The condition does the work: it counts up from 471 until a number has no server, which the
  // fake server can then bind.
  for (n = 471; n < 600 && XServerReachable(":" + std::to_string(n)); ++n) {
  }
  FakeXServer server(n);
  ASSERT_TRUE(server.Ok);
  // This probe is the first client to connect, so its connection is the one examined next.
  ASSERT_TRUE(XServerReachable(":" + std::to_string(n)));
  EXPECT_TRUE(server.FirstClientStillThere());
}

// A display number with no server behind it.
int FreeDisplayNumber() {
  // Tries 471 to 599; -1 means each of them had a server, and callers must check for it.
  for (int n = 471; n < 600; ++n)
    if (!XServerReachable(":" + std::to_string(n))) return n;
  return -1;
}

TEST(DisplayTest, DecidesFromTheEnvironmentAndTheServer) {
  int n = FreeDisplayNumber();
  ASSERT_GT(n, 0);
  std::string stale = ":" + std::to_string(n);
  std::string live = ":" + std::to_string(n + 1);
  // Only n was probed by the search, so n + 1 is checked separately before the fake server takes
  // it.
  ASSERT_FALSE(XServerReachable(live));
  FakeXServer server(n + 1);
  ASSERT_TRUE(server.Ok);
  // Removed with the socket in it once the compositor has gone.
  const TTempDir runtimeDir;
  const std::string runtime = runtimeDir.Path.string();
  FakeCompositor compositor(runtime + "/wayland-live");
  ASSERT_TRUE(compositor.Ok);
  const std::pair<std::string, std::string> inRuntime{"XDG_RUNTIME_DIR", runtime};

  struct Case {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Env;
    bool Display;
    bool WaylandOnly = false;  // Qt must be told to use Wayland
  };
  // A Wayland name without a slash needs XDG_RUNTIME_DIR to be found, while a full path works
  // without it. The list xcb;offscreen has a display although DISPLAY is unset, because its second
  // entry needs no server. Where X answers and the Wayland socket does not, Qt is not told to use
  // Wayland.
  const Case cases[] = {
      {"nothing set", {}, false},
      {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
      {"xcb without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}}, false},
      {"xcb with a live server", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", live}}, true},
      {"stale DISPLAY", {{"DISPLAY", stale}}, false},
      {"live DISPLAY", {{"DISPLAY", live}}, true},
      {"live DISPLAY with screen", {{"DISPLAY", live + ".0"}}, true},
      {"unix: form", {{"DISPLAY", "unix" + live}}, true},
      {"garbage DISPLAY", {{"DISPLAY", "nonsense"}}, false},
      {"wayland socket named", {{"WAYLAND_DISPLAY", "wayland-live"}, inRuntime}, true, true},
      {"wayland socket by its path", {{"WAYLAND_DISPLAY", runtime + "/wayland-live"}}, true, true},
      {"stale WAYLAND_DISPLAY", {{"WAYLAND_DISPLAY", "wayland-gone"}, inRuntime}, false},
      {"wayland without a runtime directory", {{"WAYLAND_DISPLAY", "wayland-live"}}, false},
      {"stale wayland, wayland asked", {{"WAYLAND_DISPLAY", "wayland-gone"}, inRuntime, {"QT_QPA_PLATFORM", "wayland"}}, false},
      {"wayland and a live X", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", live}}, true},
      {"wayland with offscreen asked", {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "offscreen"}}, true},
      {"fallback list", {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, true},
      {"empty platform", {{"QT_QPA_PLATFORM", ""}}, false},
  };
  for (const Case& c : cases) {
    // Started empty, it clears the four variables and restores them at the end of each pass, so no
    // case inherits the settings of the one before.
    ScopedEnv env({});
    for (const auto& [name, value] : c.Env) setenv(name.c_str(), value.c_str(), 1);
    std::string why;
    // Starts as true so that DisplayAvailable has to write false itself, also when it finds no
    // display.
    bool waylandOnly = true;
    EXPECT_EQ(DisplayAvailable(&why, &waylandOnly), c.Display) << c.Name;
    EXPECT_EQ(waylandOnly, c.WaylandOnly) << c.Name;
    if (!c.Display) {
      // A refusal must come with a reason.
      EXPECT_FALSE(why.empty()) << c.Name;
    }
  }
}

}  // namespace
