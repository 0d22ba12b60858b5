// The built program's saves of one signature file at once. A save in place (the file has a
// second hard link, so a new file could not stand in for it) holds an exclusive lock on the
// file from its first read to its last fsync: a second save waits for it, for 5 seconds at
// most, and then says so; saves at once each succeed and leave one whole signature. A save
// by rename holds the lock on its temporary until the rename, so a second save's clearing
// never takes it. The fault shim starts the second save at the very call where the first is
// most open to it, so that each of these is shown every time. And the in-place path's
// refusals, each with its reason.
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

#include "tests/support/Confinement.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
const std::string Program = ZUB_PROGRAM;
const std::string Shim = ZUB_FAULT_SHIM;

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

// A signature file "out/MYSIG.TXT" holding an old signature longer than either new one, with
// a second name beside it (written in place) or not (replaced), and two work directories that
// save to it in the two layouts.
struct TLinkedScene {
  TTempDir Dir;
  std::string Out, Sig, Runs[2];
  std::string Old = std::string(3000, 'o') + "\r\n";
  explicit TLinkedScene(bool linked = true) {
    const std::string d = fs::canonical(Dir.Path).string();
    Out = d + "/out";
    fs::create_directory(Out);
    Sig = Out + "/MYSIG.TXT";
    WriteBytes(Sig, Old);
    if (linked) fs::create_hard_link(Sig, Out + "/LINK.TXT");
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

// ---- a second save at the first one's most open moment ----

struct TRaceCase {
  const char* Name;
  bool InPlace;
  const char* Call;  // where the second save is started: the rename, or the cut to length
};
void PrintTo(const TRaceCase& c, std::ostream* os) { *os << c.Name; }

class SecondSave : public testing::TestWithParam<TRaceCase> {};

TEST_P(SecondSave, AtTheFirstsMostOpenMomentLeavesBothSucceedingAndOneWholeSignature) {
  const TRaceCase& c = GetParam();
  const TLinkedScene scene(c.InPlace);
  const std::string report = scene.Dir / "second-status";
  const TRunResult first = RunProgram(Program, {"SILENT"}, scene.Runs[0],
                                      {"LD_PRELOAD=" + Shim, "ZUB_FAULT_DIR=" + scene.Out, std::string("ZUB_FAULT_CALL=") + c.Call,
                                       "ZUB_FAULT_AT=1", "ZUB_FAULT_ACTION=save", "ZUB_FAULT_SECOND_DIR=" + scene.Runs[1],
                                       "ZUB_FAULT_SECOND_REPORT=" + report, "ASAN_OPTIONS=verify_asan_link_order=0"});

  ASSERT_TRUE(fs::exists(report)) << "the shim started no second save";
  EXPECT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(ReadBytes(report), "0") << "the second save's status";
  // Replaced: the first renames last. In place: the second waited for the first's lock.
  EXPECT_EQ(ReadBytes(scene.Sig), c.InPlace ? Box107 : Box101);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(scene.Out)) ++entries;
  EXPECT_EQ(entries, c.InPlace ? 2 : 1) << "no temporary left";
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondSave,
                         testing::Values(TRaceCase{"AtTheRename", false, "renameat"},
                                         TRaceCase{"AtTheCutInPlace", true, "ftruncate"}),
                         [](const auto& p) { return std::string(p.param.Name); });

// ---- what a save in place refuses, and why ----

TEST(InPlaceRefusal, AFileOrASignatureOverSixteenMiBIsRefusedByName) {
  const std::string text = ": File too large for a save in place (more than 16 MiB)\n";
  {
    SCOPED_TRACE("an old file of 17 MiB");
    const TLinkedScene scene;
    const std::string old(std::size_t{17} << 20, 'o');
    WriteBytes(scene.Sig, old);
    const TRunResult r = RunProgram(Program, {"SILENT"}, scene.Runs[0]);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "zub: " + scene.Sig + "\nzub: Cant write to output file!\nzub: " + scene.Sig + text);
    EXPECT_TRUE(ReadBytes(scene.Sig) == old);
  }
  {
    SCOPED_TRACE("a signature of 20 MiB");
    const TLinkedScene scene;
    // One address line of 250 columns frames every line in 256 bytes, CR LF included.
    WriteBytes(scene.Runs[0] + "/ZUBADR.TXT", std::string(250, 'w') + "\n");
    WriteBytes(scene.Runs[0] + "/ZUBDATA.TXT", "q\n" + std::string(80000, '\n'));
    const TRunResult r = RunProgram(Program, {"SILENT"}, scene.Runs[0]);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "zub: " + scene.Sig + "\nzub: Cant write to output file!\nzub: " + scene.Sig + text);
    EXPECT_EQ(ReadBytes(scene.Sig), scene.Old);
  }
}

TEST(InPlaceRefusal, AFileChangedByOtherHandsUnderTheSaveIsLeftToThem) {
  const TLinkedScene scene;
  // Another program adds a byte as the save reads the old content under its lock.
  const TRunResult r = RunProgram(Program, {"SILENT"}, scene.Runs[0],
                                  {"LD_PRELOAD=" + Shim, "ZUB_FAULT_DIR=" + scene.Out, "ZUB_FAULT_CALL=pread",
                                   "ZUB_FAULT_AT=1", "ZUB_FAULT_ACTION=grow", "ASAN_OPTIONS=verify_asan_link_order=0"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "zub: " + scene.Sig + "\nzub: Cant write to output file!\nzub: " + scene.Sig +
                       ": File changed during the save\n");
  EXPECT_EQ(ReadBytes(scene.Sig), scene.Old + "x");
}

TEST(InPlaceRefusal, AFileItsUserMayWriteButNotReadIsRefusedSinceItCouldNotBePutBack) {
  const TLinkedScene scene;
  chmod(scene.Dir.Path.c_str(), 0755);
  ASSERT_EQ(chown(scene.Sig.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
  chmod(scene.Sig.c_str(), 0200);
  const TReachableProgram program(Program);
  const std::string expected = "zub: " + scene.Sig + "\nzub: Cant write to output file!\nzub: " + scene.Sig +
                               ": Permission denied\n";
  // Run by the file's owner (nobody, as root): root could read it whatever its mode.
  const int status = RunUnprivilegedFor([&] {
    const TRunResult r = RunProgram(program.Path, {"SILENT"}, scene.Runs[0]);
    return r.Status == 1 && r.Err == expected ? 0 : r.Status == 0 ? 2 : 3;
  });
  EXPECT_EQ(status, 0) << "2: it saved; 3: another status or message";
  chmod(scene.Sig.c_str(), 0600);
  EXPECT_EQ(ReadBytes(scene.Sig), scene.Old);
}

}  // namespace
