// The built program and its settings file: read once per start (counted by strace), refused
// whole when it is larger than 1 MiB (status 1, nothing written, memory bounded), and a stored
// path holding a NUL refused by name. A settings file that cannot be read is a row of the
// message table (MessagesTest.cpp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
const std::string Program = ZUB_PROGRAM;
const std::string PeakRss = ZUB_PEAK_RSS;
constexpr std::size_t MiB = std::size_t{1} << 20;
const std::string Strace = "/usr/bin/strace";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;  // shadow memory: the resident set means little
#else
constexpr bool Sanitized = false;
#endif

const std::string Settings =
    "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\nBoxType=104\r\nLeadingNL=0\r\n"
    "FontName=Courier\r\nFontSize=-13\r\n[Window]\r\nLeft=10\r\nTop=20\r\nWidth=400\r\nHeight=300\r\n";
const std::string RawSignature = " \r\nElm Rd.\r\n \r\nGood day\r\n";
const std::string PrintedRaw = " \nElm Rd.\n \nGood day\n";

void WriteData(const TTempDir& dir) {
  WriteBytes(dir / "ZUBADR.TXT", "Elm Rd.\n");
  WriteBytes(dir / "ZUBDATA.TXT", "Good day\n");
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ---- read once: one open of ZUB.INI per start, as strace counts them ----

// The opens of the settings file in an strace log (any spelling of its name, any result).
int SettingsOpens(const std::string& log) {
  int opens = 0;
  std::size_t pos = 0;
  while ((pos = log.find("open", pos)) != std::string::npos) {
    const std::size_t end = log.find('\n', pos);
    const std::string line = log.substr(pos, end - pos);
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    opens += lower.find("zub.ini\"") != std::string::npos;
    pos = end == std::string::npos ? log.size() : end;
  }
  return opens;
}

// The leak checker of a sanitized build cannot run under ptrace: off for a traced run.
std::string UntracedLeakCheck() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") + "detect_leaks=0";
}

struct TOnceCase {
  const char* Name;
  std::vector<std::string> Args;
  int Status;  // interactive use without a display ends with 1 once its start-up is done
};
void PrintTo(const TOnceCase& c, std::ostream* os) { *os << c.Name; }

class ReadOnce : public testing::TestWithParam<TOnceCase> {};

TEST_P(ReadOnce, TheSettingsFileIsOpenedOnceAStart) {
  if (access(Strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const TOnceCase& c = GetParam();
  TTempDir dir, logDir;
  WriteBytes(dir / "ZUB.INI", Settings);
  WriteData(dir);
  const std::string log = logDir / "trace";
  std::vector<std::string> args = {"-f", "-qq", "-e", "trace=open,openat,openat2", "-o", log, Program};
  args.insert(args.end(), c.Args.begin(), c.Args.end());

  const TRunResult r = RunProgram(Strace, args, dir.Path.string(), {UntracedLeakCheck()});

  EXPECT_EQ(r.Status, c.Status) << r.Err;
  EXPECT_EQ(SettingsOpens(ReadBytes(log)), 1) << ReadBytes(log);
  if (c.Args == std::vector<std::string>{"SILENT"}) {
    EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), RawSignature);
  } else if (c.Args == std::vector<std::string>{"PRINT"}) {
    EXPECT_EQ(r.Out, PrintedRaw);
  }
}

INSTANTIATE_TEST_SUITE_P(EachMode, ReadOnce,
                         testing::Values(TOnceCase{"Silent", {"SILENT"}, 0}, TOnceCase{"Print", {"PRINT"}, 0},
                                         TOnceCase{"Auto", {"AUTO"}, 0},
                                         TOnceCase{"InteractiveWithoutDisplay", {}, 1}),
                         [](const auto& p) { return std::string(p.param.Name); });

// The replacements of the settings file in an strace log: renames onto it.
int SettingsReplacements(const std::string& log) {
  int renames = 0;
  std::size_t pos = 0;
  while ((pos = log.find("rename", pos)) != std::string::npos) {
    const std::size_t end = log.find('\n', pos);
    renames += log.substr(pos, end - pos).find("\"ZUB.INI\") = 0") != std::string::npos;
    pos = end == std::string::npos ? log.size() : end;
  }
  return renames;
}

// Interactive use with a window (Qt's offscreen platform) in `dir`, traced into `log`: started,
// and left once its first paint has ended; then either killed or, as a desktop ends its
// programs at logout, sent SIGTERM, which closes the window as its close box does. The log
// is returned once the program has ended.
std::string TracedWindowRun(const TTempDir& dir, const std::string& log, const std::string& runtime, int endSignal) {
  int painted[2];
  EXPECT_EQ(pipe(painted), 0);
  const pid_t pid = fork();
  EXPECT_GE(pid, 0);
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || dup2(painted[1], 3) != 3 ||
        chdir(dir.Path.c_str()) != 0)
      _exit(126);
    const std::string xdg = "XDG_RUNTIME_DIR=" + runtime;
    const std::string leaks = UntracedLeakCheck();
    const char* argv[] = {Strace.c_str(), "-f", "-qq", "-e", "trace=open,openat,openat2,rename,renameat,renameat2",
                          "-o", log.c_str(), "/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                          "QT_QPA_PLATFORM=offscreen", "ZUB_FIRST_PAINT_FD=3", xdg.c_str(), leaks.c_str(),
                          Program.c_str(), nullptr};
    execv(argv[0], const_cast<char**>(argv));
    _exit(127);
  }
  close(painted[1]);
  pollfd wait{painted[0], POLLIN, 0};
  const bool paintedInTime = poll(&wait, 1, 60000) == 1;
  char byte = 0;
  EXPECT_TRUE(paintedInTime && read(painted[0], &byte, 1) == 1 && byte == 'p') << "no first paint";
  close(painted[0]);
  // The program is strace's child.
  const pid_t zub = static_cast<pid_t>(std::atol(ReadBytes(log).c_str()));
  if (zub > 0) kill(zub, endSignal);
  int status = 0;
  waitpid(pid, &status, 0);
  return ReadBytes(log);
}

class TracedWindow : public testing::Test {
protected:
  void SetUp() override {
    if (access(Strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    WriteBytes(Dir / "ZUB.INI", Settings);
    WriteData(Dir);
    fs::create_directory(Runtime);
    fs::permissions(Runtime, fs::perms::owner_all);
  }
  TTempDir Dir, LogDir;
  const std::string Log = LogDir / "trace";
  const std::string Runtime = LogDir / "runtime";
};

// Up to the first paint, the settings and the window's place came from one reading (the
// program is killed there: its own close would write the place).
TEST_F(TracedWindow, TheSettingsFileIsOpenedOnceUpToTheFirstPaint) {
  const std::string trace = TracedWindowRun(Dir, Log, Runtime, SIGKILL);
  EXPECT_EQ(SettingsOpens(trace), 1) << trace.substr(0, 4000);
  EXPECT_EQ(SettingsReplacements(trace), 0) << trace.substr(0, 4000);
}

// Closing the window writes its place and size together: the file is read once more (so that
// every byte of it is kept) and replaced once, and the replacement looks once at the file it
// replaces (its owner, mode, ACL and attributes): three opens in the whole run, one rename.
TEST_F(TracedWindow, ClosingTheWindowReadsTheSettingsOnceAndWritesThemOnce) {
  const std::string trace = TracedWindowRun(Dir, Log, Runtime, SIGTERM);
  EXPECT_EQ(SettingsOpens(trace), 3) << trace.substr(0, 4000);
  EXPECT_EQ(SettingsReplacements(trace), 1) << trace.substr(0, 4000);
  const std::string settings = ReadBytes(Dir / "ZUB.INI");
  EXPECT_TRUE(settings.starts_with(Settings.substr(0, Settings.find("[Window]")))) << settings;
  for (const char* key : {"\r\nLeft=", "\r\nTop=", "\r\nWidth=", "\r\nHeight="})
    EXPECT_NE(settings.find(key), std::string::npos) << key << " in " << settings;
}

// ---- more than 1 MiB: refused whole, in every automatic mode ----

// A settings file of `size` bytes: the settings, then comment lines of 63 characters.
std::string SettingsOfSize(std::size_t size) {
  std::string bytes = Settings;
  while (bytes.size() + 65 <= size) bytes += ";" + std::string(62, 'c') + "\r\n";
  bytes += ";" + std::string(size - bytes.size() - 1, 'c');
  return bytes;
}

const std::string TooLarge = "Settings file too large (more than 1 MiB)";

class LargeSettings : public testing::TestWithParam<const char*> {};

TEST_P(LargeSettings, OneByteOverTheLimitIsRefusedAndNothingIsWritten) {
  const std::string mode = GetParam();
  TTempDir dir;
  const std::string ini = SettingsOfSize(MiB + 1);
  WriteBytes(dir / "ZUB.INI", ini);
  WriteData(dir);

  const TRunResult r = RunProgram(Program, {mode}, dir.Path.string());

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(TooLarge), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"ZUB.INI", "ZUBADR.TXT", "ZUBDATA.TXT"}));
  EXPECT_TRUE(ReadBytes(dir / "ZUB.INI") == ini) << "the settings file changed";
}

TEST_P(LargeSettings, ExactlyTheLimitIsRead) {
  const std::string mode = GetParam();
  TTempDir dir;
  WriteBytes(dir / "ZUB.INI", SettingsOfSize(MiB));
  WriteData(dir);

  const TRunResult r = RunProgram(Program, {mode}, dir.Path.string());

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err.find(TooLarge), std::string::npos) << r.Err;
  if (mode == "PRINT") {
    EXPECT_EQ(r.Out, PrintedRaw);
  } else {
    EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), RawSignature);
  }
}

INSTANTIATE_TEST_SUITE_P(EachAutomaticMode, LargeSettings, testing::Values("AUTO", "SILENT", "PRINT"),
                         [](const auto& p) { return std::string(p.param); });

// A settings file of 100 MB is never held: the run stays as small as one with a small file.
TEST(LargeSettingsMemory, AHundredMegabyteFileIsNeverHeld) {
  TTempDir dir, reportDir;
  WriteBytes(dir / "ZUB.INI", SettingsOfSize(100 * 1000 * 1000));
  WriteData(dir);
  const std::string report = reportDir / "peak";

  const TRunResult r = RunProgram(PeakRss, {report, Program, "SILENT"}, dir.Path.string());

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(TooLarge), std::string::npos) << r.Err;
  const std::string kib = ReadBytes(report);
  ASSERT_FALSE(kib.empty());
  if (!Sanitized) {
    EXPECT_LT(std::stol(kib), 16 * 1024) << "KiB at the peak";
  }
}

// ---- a stored path holding a NUL: refused by name, never cut at the NUL ----

TEST(StoredPathWithNul, IsRefusedByNameAndNoFileIsWrittenUnderAnyName) {
  TTempDir dir;
  const char ini[] = "[Config]\r\nSigFile=MY\0SIG.TXT\r\nBoxType=104\r\n";
  WriteBytes(dir / "ZUB.INI", std::string(ini, sizeof ini - 1));
  WriteData(dir);

  const TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string());

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("SigFile=MY\\0SIG.TXT"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Path holds a NUL byte"), std::string::npos) << r.Err;
  EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"ZUB.INI", "ZUBADR.TXT", "ZUBDATA.TXT"}));

  // PRINT writes no signature file: nothing of its path is looked at or reported.
  const TRunResult printed = RunProgram(Program, {"PRINT"}, dir.Path.string());
  EXPECT_EQ(printed.Status, 0);
  EXPECT_EQ(printed.Err, "");
  EXPECT_NE(printed.Out.find("Good day"), std::string::npos) << printed.Out;
  EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"ZUB.INI", "ZUBADR.TXT", "ZUBDATA.TXT"}));
}

}  // namespace
