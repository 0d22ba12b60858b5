// The built program never waits on a data file: a named pipe with or without a writer, a
// terminal, the kernel's log, a file that never ends, or /proc as a pool. Each is refused at
// once (or within the second a file may go on past its size) with the missing file's message
// and the reason, and a pool passes over such entries.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;

// Far more than the second a file may take, far less than waiting for good.
constexpr double InTime = 5.0;

void WriteSetup(const TTempDir& dir, const std::string& address, const std::string& quotes) {
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nAdressData=" + address + "\r\nQuoteData=" + quotes +
                                  "\r\nSigFile=MYSIG.TXT\r\nBoxType=104\r\nLeadingNL=0\r\n");
  WriteBytes(dir / "ZUBADR.TXT", "Elm Rd.\n");
  WriteBytes(dir / "ZUBDATA.TXT", "Good day\n");
}

struct TTimedRun {
  TRunResult Result;
  double Seconds = 0;
};

TTimedRun RunSilent(const TTempDir& dir) {
  const auto start = std::chrono::steady_clock::now();
  TTimedRun run;
  run.Result = RunProgram(Program, {"SILENT"}, dir.Path.string(), {"XDG_CACHE_HOME=" + (dir / "cache")});
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// A path that cannot be read through, made for one test; Skip says why it cannot be had here.
struct TSpecial {
  std::string Path;
  std::string Skip;
  int HeldFd = -1;  // kept open while the program runs (a pipe's writer, a terminal's master)
  ~TSpecial() {
    if (HeldFd >= 0) ::close(HeldFd);
  }
};

struct TSpecialCase {
  const char* Name;
  std::function<void(const TTempDir&, TSpecial&)> Make;
  const char* Reason;
};

void PrintTo(const TSpecialCase& c, std::ostream* os) { *os << c.Name; }

void Fifo(const TTempDir& dir, TSpecial& s, bool withWriter) {
  s.Path = dir / "pipe";
  ASSERT_EQ(mkfifo(s.Path.c_str(), 0644), 0);
  if (withWriter) s.HeldFd = ::open(s.Path.c_str(), O_RDWR | O_NONBLOCK);  // a writer that never writes
}

const TSpecialCase SpecialCases[] = {
    {"PipeWithoutWriter", [](const TTempDir& d, TSpecial& s) { Fifo(d, s, false); }, "not a regular file"},
    {"PipeWhoseWriterNeverWrites", [](const TTempDir& d, TSpecial& s) { Fifo(d, s, true); }, "not a regular file"},
    {"Terminal",
     [](const TTempDir&, TSpecial& s) {
       s.HeldFd = posix_openpt(O_RDWR | O_NOCTTY);
       if (s.HeldFd < 0 || grantpt(s.HeldFd) != 0 || unlockpt(s.HeldFd) != 0) {
         s.Skip = "no pseudo-terminal can be had here";
         return;
       }
       s.Path = ptsname(s.HeldFd);
     },
     "not a regular file"},
    {"KernelLog",
     [](const TTempDir&, TSpecial& s) {
       s.Path = "/proc/kmsg";
       const int fd = ::open(s.Path.c_str(), O_RDONLY | O_NONBLOCK);
       if (fd < 0) s.Skip = "/proc/kmsg is not there or not readable here (it needs root or CAP_SYSLOG)";
       else ::close(fd);
     },
     "reading it would wait for data"},
    {"FileThatNeverEnds", [](const TTempDir&, TSpecial& s) { s.Path = "/proc/self/pagemap"; },
     "it did not end within a second"},
};

class NoWait : public ::testing::TestWithParam<TSpecialCase> {};

TEST_P(NoWait, QuoteFileIsRefusedInTimeWithItsReason) {
  TTempDir dir;
  TSpecial special;
  GetParam().Make(dir, special);
  if (!special.Skip.empty()) GTEST_SKIP() << special.Skip;
  WriteSetup(dir, "ZUBADR.TXT", special.Path);
  const TTimedRun run = RunSilent(dir);
  EXPECT_LT(run.Seconds, InTime);
  EXPECT_EQ(run.Result.Status, 1);
  EXPECT_NE(run.Result.Err.find("Cant find quote file,"), std::string::npos) << run.Result.Err;
  EXPECT_NE(run.Result.Err.find(special.Path + ": " + GetParam().Reason), std::string::npos) << run.Result.Err;
  EXPECT_FALSE(std::filesystem::exists(dir / "MYSIG.TXT"));
}

TEST_P(NoWait, AddressFileIsRefusedInTimeWithItsReason) {
  TTempDir dir;
  TSpecial special;
  GetParam().Make(dir, special);
  if (!special.Skip.empty()) GTEST_SKIP() << special.Skip;
  WriteSetup(dir, special.Path, "ZUBDATA.TXT");
  const TTimedRun run = RunSilent(dir);
  EXPECT_LT(run.Seconds, InTime);
  EXPECT_EQ(run.Result.Status, 1);
  EXPECT_NE(run.Result.Err.find("Cant find address file,"), std::string::npos) << run.Result.Err;
  EXPECT_NE(run.Result.Err.find(special.Path + ": " + GetParam().Reason), std::string::npos) << run.Result.Err;
}

// In a pool, each such entry (by a link to it) is passed over and the draw comes from the rest.
TEST_P(NoWait, PoolPassesOverIt) {
  TTempDir dir;
  TSpecial special;
  GetParam().Make(dir, special);
  if (!special.Skip.empty()) GTEST_SKIP() << special.Skip;
  std::filesystem::create_directory(dir / "pool");
  std::filesystem::create_symlink(special.Path, dir / "pool/a-special");
  WriteBytes(dir / "pool/b-quotes", "From the pool.\n");
  WriteSetup(dir, "ZUBADR.TXT", "pool");
  const TTimedRun run = RunSilent(dir);
  EXPECT_LT(run.Seconds, InTime);
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), " \r\nElm Rd.\r\n \r\nFrom the pool.\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, NoWait, ::testing::ValuesIn(SpecialCases),
                         [](const auto& c) { return std::string(c.param.Name); });

TEST(NoWait, ProcAsAPoolReturnsInTime) {
  TTempDir dir;
  WriteSetup(dir, "ZUBADR.TXT", "/proc");
  const TTimedRun run = RunSilent(dir);
  EXPECT_LT(run.Seconds, InTime);
  EXPECT_TRUE(run.Result.Status == 0 || run.Result.Status == 1) << run.Result.Status << run.Result.Err;
}

}  // namespace
