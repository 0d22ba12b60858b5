// The console backend as users meet it: a program on the layer run with no display (cron,
// ssh), and with a display whose backend cannot be loaded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct RunResult {
  int Status = -1;
  std::string Out, Err;
};

// Runs the probe with exactly `env` as its environment.
RunResult RunProbe(const std::string& mode, const std::vector<std::string>& env) {
  int out[2], err[2];
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::string path = ZUB_CONSOLE_PROBE;
  char* argv[] = {path.data(), const_cast<char*>(mode.c_str()), nullptr};
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  RunResult result;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << path << ": " << std::strerror(spawned);
    close(out[0]);
    close(err[0]);
    return result;
  }
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && poll(fds, 2, -1) > 0) {  // the CTest TIMEOUT bounds a stuck probe
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.Out : result.Err).append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// No display at all: what cron gives (and the sanitizers' settings of a checked build).
std::vector<std::string> NoDisplay() {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8"};
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  return env;
}

int CountLines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

struct ConsoleCase {
  const char* Mode;
  int Status;
  const char* Out;  // must appear on standard output
  const char* Err;  // must appear on standard error ("" : nothing at all)
};

class ConsoleTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleTest, PrintsWhatItCannotShowAndNeverLoadsQt) {
  const ConsoleCase& c = GetParam();
  RunResult run = RunProbe(c.Mode, NoDisplay());
  EXPECT_EQ(run.Status, c.Status) << run.Out << run.Err;
  EXPECT_NE(run.Out.find(c.Out), std::string::npos) << run.Out;
  if (*c.Err) {
    EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    EXPECT_EQ(CountLines(run.Err), std::max(1, CountLines(c.Err))) << run.Err;
  } else {
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_NE(run.Out.find("qt=0 backend=console"), std::string::npos) << run.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ConsoleTest,
    ::testing::Values(
        // An information box goes to standard output, Windows-1252 shown as UTF-8.
        ConsoleCase{"info-box", 0, "Information\nCaf\xC3\xA9 ready\nresult=1", ""},
        // A stop box goes to standard error; it answers as if OK was pressed.
        ConsoleCase{"stop-box", 0, "result=1", "ZUB Startup\nCant find quote file,\nPlease check configuration\n"},
        ConsoleCase{"metrics", 0, "metrics=0\nresult=0", ""},
        ConsoleCase{"dialog", 0, "result=2", "the dialog \"Test Dialog\" needs a display"},
        ConsoleCase{"file-dialog", 0, "error=0x1\nresult=2", "the file dialog \"Select Address File\" needs a display"},
        ConsoleCase{"font-dialog", 0, "result=2", "the font dialog \"Font\" needs a display"},
        // The loop would wait for a user nobody can see: one line and status 1.
        ConsoleCase{"loop", 1, "result=1", "ZUB needs a display"},
        // A run that closes itself needs nobody: no metrics, the report printed, status 0.
        ConsoleCase{"auto", 0, "metrics=0\nTodays Signature File:\nline one\nline two\nresult=0", ""}),
    [](const auto& p) {
      std::string name = p.param.Mode;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

TEST(ConsoleStaleDisplayTest, ADisplayNobodyAnswersCountsAsNone) {
  std::vector<std::string> env = NoDisplay();
  env.push_back("DISPLAY=:473");  // a number no test server uses
  RunResult run = RunProbe("loop", env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("ZUB needs a display"), std::string::npos) << run.Err;
  EXPECT_NE(run.Out.find("qt=0"), std::string::npos);
}

TEST(BackendLoadTest, AMissingBackendWithADisplaySaysWhyAndExits1) {
  std::vector<std::string> env = NoDisplay();
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("ZUB_BACKEND_DIR=/nonexistent-zub-backend");
  RunResult run = RunProbe("info-box", env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(CountLines(run.Err), 1) << run.Err;
  EXPECT_NE(run.Err.find("cannot open the display backend"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out.find("result="), std::string::npos);
}

TEST(BackendLoadTest, AMissingPlatformPluginSaysWhyAndExits1) {
  // Qt itself would abort the process (status 134) with a page of advice.
  std::vector<std::string> env = NoDisplay();
  env.push_back("QT_QPA_PLATFORM=nosuchplatform");
  RunResult run = RunProbe("info-box", env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(CountLines(run.Err), 1) << run.Err;
  EXPECT_NE(run.Err.find("the Qt platform plugin \"nosuchplatform\" is not installed"), std::string::npos) << run.Err;
}

TEST(BackendLoadTest, WithADisplayTheQtBackendIsLoaded) {
  // The positive control of the tests above: the same probe does load Qt when it may.
  std::vector<std::string> env = NoDisplay();
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("XDG_RUNTIME_DIR=" ZUB_TEST_RUNTIME_DIR);
  RunResult run = RunProbe("metrics", env);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("metrics=1\nresult=0 qt=1 backend=qt"), std::string::npos) << run.Out << run.Err;
}

}  // namespace
