// The console backend as users meet it: a program on the layer run with no display (cron,
// ssh), and with a display whose backend cannot be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

namespace {

// Runs the probe as cron would, without a display: `env` ("NAME=value") is added to a bare
// environment (PATH, HOME, LANG and the sanitizers' settings of a checked build).
TRunResult RunProbe(const std::string& mode, const std::vector<std::string>& env = {}) {
  return RunProgram(ZUB_CONSOLE_PROBE, {mode}, ".", env);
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
  TRunResult run = RunProbe(c.Mode);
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
        // A stop box goes to standard error, each line marked as ours; it answers as if OK was
        // pressed.
        ConsoleCase{"stop-box", 0, "result=1",
                    "zub: ZUB Startup\nzub: Cant find quote file,\nzub: Please check configuration\n"},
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
  std::vector<std::string> env;
  env.push_back("DISPLAY=:473");  // a number no test server uses
  TRunResult run = RunProbe("loop", env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("ZUB needs a display"), std::string::npos) << run.Err;
  EXPECT_NE(run.Out.find("qt=0"), std::string::npos);
}

TEST(BackendLoadTest, AMissingBackendWithADisplaySaysWhyAndExits1) {
  std::vector<std::string> env;
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("ZUB_BACKEND_DIR=/nonexistent-zub-backend");
  TRunResult run = RunProbe("info-box", env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(CountLines(run.Err), 1) << run.Err;
  EXPECT_NE(run.Err.find("cannot open the display backend"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out.find("result="), std::string::npos);
}

TEST(BackendLoadTest, AMissingPlatformPluginSaysWhyAndExits1) {
  // Qt itself would abort the process (status 134) with a page of advice.
  std::vector<std::string> env;
  env.push_back("QT_QPA_PLATFORM=nosuchplatform");
  TRunResult run = RunProbe("info-box", env);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(CountLines(run.Err), 1) << run.Err;
  EXPECT_NE(run.Err.find("the Qt platform plugin \"nosuchplatform\" is not installed"), std::string::npos) << run.Err;
}

TEST(BackendLoadTest, WithADisplayTheQtBackendIsLoaded) {
  // The positive control of the tests above: the same probe does load Qt when it may.
  std::vector<std::string> env;
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("XDG_RUNTIME_DIR=" ZUB_TEST_RUNTIME_DIR);
  TRunResult run = RunProbe("metrics", env);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("metrics=1\nresult=0 qt=1 backend=qt"), std::string::npos) << run.Out << run.Err;
}

}  // namespace
