// The built program and the display: a successful SILENT run with a working display loads no
// toolkit, and a display that is named but cannot be opened (a compositor that is gone, a
// platform plugin that is not installed, an X server that refuses) never stops AUTO or SILENT:
// they do their job on the console, while interactive use says why in one line, status 1.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;

void WriteReadyDirectory(const TTempDir& dir) {
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\n"
                              "BoxType=104\r\nLeadingNL=0\r\n");
  WriteBytes(dir / "ZUBADR.TXT", "Elm Rd.\n");
  WriteBytes(dir / "ZUBDATA.TXT", "Good day\n");
}

const std::string RawSignature = " \r\nElm Rd.\r\n \r\nGood day\r\n";

// What the dynamic loader says it loads (LD_DEBUG=files), from standard error.
bool LoadedQt(const TRunResult& r) {
  return r.Err.find("libzub-qt.so") != std::string::npos || r.Err.find("libQt6") != std::string::npos;
}

TEST(Display, SuccessfulSilentRunWithADisplayLoadsNoToolkit) {
  TTempDir dir;
  WriteReadyDirectory(dir);
  const TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string(), {"QT_QPA_PLATFORM=offscreen", "LD_DEBUG=files"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), RawSignature);
  EXPECT_FALSE(LoadedQt(r)) << r.Err.substr(0, 2000);
  EXPECT_EQ(r.Out, "");
}

// Something to show in a SILENT run (a missing quote file) does load it: the same check
// sees a load when there is one.
TEST(Display, SilentRunWithSomethingToShowLoadsIt) {
  TTempDir dir;
  WriteReadyDirectory(dir);
  std::filesystem::remove(dir / "ZUBDATA.TXT");
  // No display for the window that stays open: the program ends once the box is shown.
  const TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string(),
                                  {"QT_QPA_PLATFORM=zub-no-such-platform", "LD_DEBUG=files"});
  EXPECT_TRUE(LoadedQt(r));
  EXPECT_NE(r.Err.find("Cant find quote file,"), std::string::npos) << r.Err.substr(r.Err.size() > 2000 ? r.Err.size() - 2000 : 0);
  EXPECT_EQ(r.Status, 1);
}

// A listening X socket that closes every connection before the server's greeting, as a
// server that refuses the client does.
class RefusingXServer {
public:
  // With a reason, each connection is refused as an X server refuses it, naming the reason
  // (libxcb writes that to standard error itself); without, it is closed at once.
  explicit RefusingXServer(std::string reason = "") : Reason(std::move(reason)) {
    for (int n = 731; n < 800 && !Ok; ++n) {
      Fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
      std::memcpy(addr.sun_path + 1, name.data(), name.size());
      const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
      Ok = bind(Fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(Fd, 8) == 0;
      if (Ok) Display = ":" + std::to_string(n);
      else close(Fd);
    }
    if (Ok) Refuser = std::thread([this] {
        while (!Stop) {
          pollfd p{Fd, POLLIN, 0};
          if (poll(&p, 1, 50) == 1)
            if (int client = accept(Fd, nullptr, nullptr); client >= 0) {
              if (!Reason.empty()) Refuse(client);
              close(client);
            }
        }
      });
  }
  ~RefusingXServer() {
    Stop = true;
    if (Refuser.joinable()) Refuser.join();
    if (Ok) close(Fd);
  }
  bool Ok = false;
  std::string Display;

private:
  // The connection setup's "failed" answer, little-endian as libxcb asks here.
  void Refuse(int client) const {
    char request[4096];
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, 2000) == 1 && read(client, request, sizeof request) <= 0) return;
    const std::size_t padded = (Reason.size() + 3) / 4 * 4;
    std::string reply(8 + padded, '\0');
    reply[1] = static_cast<char>(Reason.size());
    reply[2] = 11;  // protocol 11.0
    reply[6] = static_cast<char>(padded / 4);
    reply.replace(8, Reason.size(), Reason);
    if (write(client, reply.data(), reply.size()) < 0) return;
  }
  std::string Reason;
  int Fd = -1;
  std::atomic<bool> Stop{false};
  std::thread Refuser;
};

struct TBrokenDisplay {
  const char* Name;
  std::vector<std::string> Env;  // XDG_RUNTIME_DIR=<dir> is added
};

TEST(Display, ADisplayThatCannotBeOpenedNeverStopsTheAutomaticModes) {
  RefusingXServer refusing;
  ASSERT_TRUE(refusing.Ok);
  RefusingXServer unauthorised("No protocol specified\n");
  ASSERT_TRUE(unauthorised.Ok);
  const TBrokenDisplay broken[] = {
      {"stale WAYLAND_DISPLAY", {"WAYLAND_DISPLAY=wayland-gone"}},
      {"stale WAYLAND_DISPLAY, Wayland asked", {"WAYLAND_DISPLAY=wayland-gone", "QT_QPA_PLATFORM=wayland"}},
      {"platform plugin not installed", {"QT_QPA_PLATFORM=zub-no-such-platform"}},
      {"X server that refuses", {"DISPLAY=" + refusing.Display}},
      {"X server that refuses with its reason", {"DISPLAY=" + unauthorised.Display}},
  };
  for (const TBrokenDisplay& display : broken) {
    SCOPED_TRACE(display.Name);
    TTempDir dir;
    WriteReadyDirectory(dir);
    std::vector<std::string> env = display.Env;
    env.push_back("XDG_RUNTIME_DIR=" + dir.Path.string());

    TRunResult r = RunProgram(Program, {"AUTO"}, dir.Path.string(), env);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), RawSignature);
    EXPECT_EQ(r.Out, "Todays Signature File:\nGood day\n");

    std::filesystem::remove(dir / "MYSIG.TXT");
    r = RunProgram(Program, {"SILENT"}, dir.Path.string(), env);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), RawSignature);
    EXPECT_EQ(r.Out + r.Err, "");

    // Interactive use cannot go on: one line on standard error says why, status 1, no abort.
    r = RunProgram(Program, {}, dir.Path.string(), env);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    ASSERT_FALSE(r.Err.empty());
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
    EXPECT_EQ(r.Err.rfind("zub: ", 0), 0u) << r.Err;
    // The server's reason, which libxcb would print on a line of its own, is in ours.
    if (display.Env[0] == "DISPLAY=" + unauthorised.Display) {
      EXPECT_NE(r.Err.find("No protocol specified)"), std::string::npos) << r.Err;
    }
  }
}

}  // namespace
