// The built program's saves of one signature file at once. A save in place (the file has a
// second hard link, so a new file could not stand in for it) holds an exclusive lock on the
// file from its first read to its last fsync: a second save waits for it, for 5 seconds at
// most, and then says so; saves at once each succeed and leave one whole signature.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
const std::string Program = ZUB_PROGRAM;

const std::string Box101 = "+----------+\r\n| Elm Rd.  |\r\n| Bonn     |\r\n+----------+\r\n| Good day |\r\n+----------+\r\n";
const std::string Box107 = "========\r\nElm Rd.\r\nBonn\r\n--------\r\nGood day\r\n========\r\n";

// A work directory whose settings name `sigFile` (absolute) in layout `boxType`.
void PrepareRun(const std::string& dir, const std::string& sigFile, int boxType) {
  fs::create_directories(dir);
  WriteBytes(dir + "/ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=" + sigFile +
                                   "\r\nBoxType=" + std::to_string(boxType) + "\r\nLeadingNL=0\r\n");
  WriteBytes(dir + "/ZUBADR.TXT", "Elm Rd.\nBonn\n");
  WriteBytes(dir + "/ZUBDATA.TXT", "Good day\n");
}

// Starts "zub SILENT" in `dir` without a display, its output thrown away.
pid_t StartSilent(const std::string& dir) { return StartProgram(Program, {"SILENT"}, dir); }

// A signature file written in place: "out/MYSIG.TXT" with a second name beside it, holding
// an old signature longer than either new one, and two work directories that save to it in
// the two layouts.
struct TLinkedScene {
  TTempDir Dir;
  std::string Sig, Runs[2];
  std::string Old = std::string(3000, 'o') + "\r\n";
  TLinkedScene() {
    const std::string d = fs::canonical(Dir.Path).string();
    fs::create_directory(d + "/out");
    Sig = d + "/out/MYSIG.TXT";
    WriteBytes(Sig, Old);
    fs::create_hard_link(Sig, d + "/out/LINK.TXT");
    Runs[0] = d + "/box101";
    Runs[1] = d + "/box107";
    PrepareRun(Runs[0], Sig, 101);
    PrepareRun(Runs[1], Sig, 107);
  }
  bool Whole() const {
    const std::string now = ReadBytes(Sig);
    return now == Box101 || now == Box107;
  }
};

TEST(InPlaceLock, ASaveWaitsForTheLockAndGivesUpAfterFiveSecondsSayingWhy) {
  const TLinkedScene scene;
  const int held = open(scene.Sig.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  const auto start = std::chrono::steady_clock::now();
  const TRunResult r = RunProgram(Program, {"SILENT"}, scene.Runs[0]);
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "zub: " + scene.Sig + "\nzub: Cant write to output file!\nzub: " + scene.Sig +
                       ": File locked by another save for more than 5 seconds\n");
  EXPECT_GE(waited, std::chrono::seconds(5));
  EXPECT_EQ(ReadBytes(scene.Sig), scene.Old);

  // Let go within the wait: the save takes the lock then and writes.
  const pid_t pid = StartSilent(scene.Runs[1]);
  usleep(500 * 1000);
  ASSERT_EQ(ReadBytes(scene.Sig), scene.Old);
  ::close(held);
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadBytes(scene.Sig), Box107);
}

TEST(InPlaceLock, SavesAtOnceEachSucceedAndLeaveOneWholeSignature) {
  const TLinkedScene scene;
#if defined(__SANITIZE_ADDRESS__)
  constexpr int Rounds = 3, Runs = 20;
#else
  constexpr int Rounds = 10, Runs = 100;
#endif
  int failed = 0;
  for (int round = 0; round < Rounds; ++round) {
    WriteBytes(scene.Sig, scene.Old);
    std::vector<pid_t> pids;
    for (int run = 0; run < Runs; ++run) pids.push_back(StartSilent(scene.Runs[run % 2]));
    for (pid_t pid : pids) {
      int status = -1;
      waitpid(pid, &status, 0);
      failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_TRUE(scene.Whole()) << "round " << round << ": " << ReadBytes(scene.Sig).size() << " bytes";
  }
  EXPECT_EQ(failed, 0) << "of " << Rounds * Runs << " saves";
  struct stat a, b;
  ASSERT_EQ(stat(scene.Sig.c_str(), &a), 0);
  ASSERT_EQ(stat((fs::path(scene.Sig).parent_path() / "LINK.TXT").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino) << "written in place, both names still one file";
}

}  // namespace
