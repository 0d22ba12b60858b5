// The built program's saves under faults: killed at random moments, a link that loops, a file
// written in place by a user who may create no file beside it, a full disk, a path as long as
// the system allows and one longer, a save after a start-up that found no data. Whatever
// happens the signature file is whole, old or new, and no temporary of ours stays behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/acl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Confinement.h"
#include "tests/support/DeepPath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
const std::string Program = ZUB_PROGRAM;

#if defined(__SANITIZE_ADDRESS__)
constexpr int Kills = 40;  // each run is many times slower under the sanitizers
#else
constexpr int Kills = 150;
#endif

void WriteSettings(const std::string& dir, int boxType, const std::string& sigFile = "MYSIG.TXT") {
  WriteBytes(dir + "/ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=" + sigFile +
                                   "\r\nBoxType=" + std::to_string(boxType) + "\r\nLeadingNL=0\r\n");
}

void WriteData(const std::string& dir, const std::string& quote = "Good day\n") {
  WriteBytes(dir + "/ZUBADR.TXT", "Elm Rd.\nBonn\n");
  WriteBytes(dir + "/ZUBDATA.TXT", quote);
}

const std::string Box101 =
    "+----------+\r\n| Elm Rd.  |\r\n| Bonn     |\r\n+----------+\r\n| Good day |\r\n+----------+\r\n";

// A temporary of ours: ".zub-tmp-" and 32 hex digits.
int OwnTemporariesIn(const std::string& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    n += name.size() == 41 && name.starts_with(".zub-tmp-");
  }
  return n;
}

// Starts "zub SILENT" in `dir` without a display, its output thrown away.
pid_t StartSilent(const std::string& dir) { return StartProgram(Program, {"SILENT"}, dir); }

// ---- killed at random moments during a large save ----

TEST(KilledSave, LeavesTheOldOrTheNewSignatureAndNoTemporary) {
  TTempDir dir;
  const std::string d = dir.Path.string();
  // One quote of 3 MiB in lines of 64 bytes: a save of some milliseconds, a fair target.
  std::string quote;
  for (int i = 0; quote.size() < (std::size_t{3} << 20); ++i) quote += "line " + std::to_string(i) + std::string(50, 'q') + "\n";
  WriteData(d, quote);
  std::string whole[2];
  const int boxes[2] = {101, 107};
  auto duration = std::chrono::microseconds(0);
  for (int i = 0; i < 2; ++i) {
    WriteSettings(d, boxes[i]);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunProgram(Program, {"SILENT"}, d).Status, 0);
    duration = std::max(duration, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
    whole[i] = ReadBytes(d + "/MYSIG.TXT");
  }
  ASSERT_NE(whole[0], whole[1]);

  std::mt19937 random(8);
  std::uniform_int_distribution<long> delay(0, duration.count() * 5 / 4);
  int leftAfterKills = 0;
  for (int kill = 0; kill < Kills; ++kill) {
    WriteSettings(d, boxes[kill % 2]);
    const pid_t pid = StartSilent(d);
    ASSERT_GT(pid, 0);
    usleep(static_cast<useconds_t>(delay(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string now = ReadBytes(d + "/MYSIG.TXT");
    ASSERT_TRUE(now == whole[0] || now == whole[1]) << "kill " << kill << " left " << now.size() << " bytes";
    const int left = OwnTemporariesIn(d);
    ASSERT_LE(left, 1) << "kill " << kill;  // at most the one the killed run was naming
    leftAfterKills += left;
  }
  RecordProperty("TemporariesSeenAfterKills", leftAfterKills);
  EXPECT_EQ(RunProgram(Program, {"SILENT"}, d).Status, 0);
  EXPECT_EQ(OwnTemporariesIn(d), 0);
}

// ---- the user's own files beside the signature, under names like ours ----

TEST(SaveBeside, TheUsersFilesOfLookAlikeNamesSurviveEverySave) {
  TTempDir dir;
  const std::string d = dir.Path.string();
  WriteSettings(d, 101);
  WriteData(d);
  const std::vector<std::string> names = {".zub-backup", ".zub-config", ".zub-ABC123", ".zub-123456",
                                          ".zub-tmp-0123456789abcdef0123456789abcdef"};
  for (const std::string& name : names) WriteBytes(d + "/" + name, "the user's " + name);
  for (int save = 0; save < 3; ++save) ASSERT_EQ(RunProgram(Program, {"SILENT"}, d).Status, 0);
  for (const std::string& name : names) EXPECT_EQ(ReadBytes(d + "/" + name), "the user's " + name);
  EXPECT_EQ(ReadBytes(d + "/MYSIG.TXT"), Box101);
}

// ---- many saves at once over one signature file ----

TEST(ConcurrentSaves, AllSucceedAndLeaveOneWholeSignature) {
  TTempDir dir;
  const std::string d = dir.Path.string();
  WriteSettings(d, 101);
  WriteData(d);
#if defined(__SANITIZE_ADDRESS__)
  constexpr int Rounds = 3, Runs = 20;
#else
  constexpr int Rounds = 10, Runs = 50;
#endif
  int failed = 0;
  for (int round = 0; round < Rounds; ++round) {
    std::vector<pid_t> pids;
    for (int run = 0; run < Runs; ++run) pids.push_back(StartSilent(d));
    for (pid_t pid : pids) {
      int status = -1;
      waitpid(pid, &status, 0);
      failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(ReadBytes(d + "/MYSIG.TXT"), Box101) << "round " << round;
  }
  EXPECT_EQ(failed, 0) << "of " << Rounds * Runs << " saves";
  EXPECT_EQ(OwnTemporariesIn(d), 0);
}

// ---- a symbolic-link loop as the signature file ----

TEST(SignatureLink, ALoopIsAFileThatCannotBeWrittenAndStaysALink) {
  TTempDir dir;
  const std::string d = dir.Path.string();
  WriteSettings(d, 101);
  WriteData(d);
  fs::create_symlink("LOOP.TXT", dir.Path / "MYSIG.TXT");
  fs::create_symlink("MYSIG.TXT", dir.Path / "LOOP.TXT");

  const TRunResult r = RunProgram(Program, {"SILENT"}, d);

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Cant write to output file!"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("MYSIG.TXT: Too many levels of symbolic links"), std::string::npos) << r.Err;
  EXPECT_EQ(fs::read_symlink(dir.Path / "MYSIG.TXT"), "LOOP.TXT");
  EXPECT_EQ(fs::read_symlink(dir.Path / "LOOP.TXT"), "MYSIG.TXT");
}

// ---- a signature file its user may write, in a directory that user may add nothing to ----

// A directory where the unprivileged user may write MYSIG.TXT (holding `old`) but create
// nothing; the settings and data files are readable to that user.
void PrepareInPlace(const std::string& d, const std::string& old) {
  WriteSettings(d, 101);
  WriteData(d);
  WriteBytes(d + "/MYSIG.TXT", old);
  ASSERT_EQ(chown((d + "/MYSIG.TXT").c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
  chmod(d.c_str(), 0555);
}

TEST(InPlaceSave, WritesTheSignatureWhole) {
  TTempDir dir;
  const std::string d = dir.Path.string();
  PrepareInPlace(d, std::string(500, 'o') + "\r\n");

  const TReachableProgram program(Program);
  EXPECT_TRUE(RunUnprivileged([&] { return RunProgram(program.Path, {"SILENT"}, d).Status == 0; }));
  EXPECT_EQ(ReadBytes(d + "/MYSIG.TXT"), Box101);
  EXPECT_EQ(OwnTemporariesIn(d), 0);
}

// ---- what the signature file was, kept by a save its user makes ----

std::string AclOf(const std::string& path) {
  acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  char* text = acl ? acl_to_text(acl, nullptr) : nullptr;
  const std::string s = text ? text : "none";
  acl_free(text);
  acl_free(acl);
  return s;
}

TEST(SaveKeepsTheFile, ItsAclAttributesAndLinksWhenItsUserSaves) {
  TTempDir dir;
  const std::string d = dir.Path.string();
  WriteSettings(d, 101);
  WriteData(d);
  chmod(d.c_str(), 0755);
  ASSERT_EQ(chown(d.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
  const std::string sig = d + "/MYSIG.TXT";
  WriteBytes(sig, "old\r\n");
  ASSERT_EQ(chown(sig.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
  acl_t acl = acl_from_text("user::rw-,user:12345:rw-,group::r--,mask::rw-,other::---");
  if (acl_set_file(sig.c_str(), ACL_TYPE_ACCESS, acl) != 0) GTEST_SKIP() << "no ACLs on this file system";
  acl_free(acl);
  ASSERT_EQ(setxattr(sig.c_str(), "user.mailer", "mutt", 4, 0), 0);
  const std::string aclBefore = AclOf(sig);
  const TReachableProgram program(Program);
  const auto save = [&] { return RunUnprivileged([&] { return RunProgram(program.Path, {"SILENT"}, d).Status == 0; }); };

  ASSERT_TRUE(save());
  EXPECT_EQ(ReadBytes(sig), Box101);
  EXPECT_EQ(AclOf(sig), aclBefore);  // the group still only reads
  char value[16];
  EXPECT_EQ(getxattr(sig.c_str(), "user.mailer", value, sizeof value), 4);

  // A second name for the file: the save writes the file itself, so both names show it.
  WriteBytes(sig, std::string(400, 'o'));
  ASSERT_EQ(link(sig.c_str(), (d + "/SIGNATURE").c_str()), 0);
  ASSERT_TRUE(save());
  EXPECT_EQ(ReadBytes(sig), Box101);
  EXPECT_EQ(ReadBytes(d + "/SIGNATURE"), Box101);
  EXPECT_EQ(OwnTemporariesIn(d), 0);
}

TEST(InPlaceSave, AFullDiskRefusesItAndKeepsTheOldBytes) {
  TTempDir dir;
  fs::create_directory(dir.Path / "small");
  TSmallFileSystem small(dir / "small", 64);
  if (!small.Mounted()) GTEST_SKIP() << small.Reason;
  chmod(dir.Path.c_str(), 0755);
  std::string quote;
  for (int i = 0; i < 100; ++i) quote += "quote line " + std::to_string(i) + std::string(40, 'y') + "\n";
  const std::string old = std::string(490, 'o') + "\r\n";
  PrepareInPlace(small.Path, old);
  WriteData(small.Path, quote);
  small.Fill("filler");

  const TReachableProgram program(Program);
  EXPECT_TRUE(RunUnprivileged([&] {
    const TRunResult r = RunProgram(program.Path, {"SILENT"}, small.Path);
    return r.Status == 1 && r.Err.find("Cant write to output file!") != std::string::npos;
  }));
  EXPECT_EQ(ReadBytes(small.Path + "/MYSIG.TXT"), old);
}

TEST(FullDisk, ASaveThatDoesNotFitLeavesTheOldFileAndNoTemporary) {
  TTempDir dir;
  fs::create_directory(dir.Path / "small");
  TSmallFileSystem small(dir / "small", 64);
  if (!small.Mounted()) GTEST_SKIP() << small.Reason;
  std::string quote;
  for (int i = 0; i < 100; ++i) quote += "quote line " + std::to_string(i) + std::string(40, 'y') + "\n";
  WriteSettings(small.Path, 101);
  WriteData(small.Path, quote);
  const std::string old = "old signature\r\n";
  WriteBytes(small.Path + "/MYSIG.TXT", old);
  small.Fill("filler");

  const TRunResult r = RunProgram(Program, {"SILENT"}, small.Path);

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Cant write to output file!"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadBytes(small.Path + "/MYSIG.TXT"), old);
  EXPECT_EQ(OwnTemporariesIn(small.Path), 0);
}

// ---- a signature past 32 MiB stops where it passes the bound ----

// One address line of 250 columns frames every line in 256 bytes, CR LF included: 131,072
// lines are 32 MiB exactly. Run with files held to 32 MiB (a write past it kills the run), the
// signature at the bound is written, and one line more, or twice as many, is refused with its
// message as soon as the line past the bound is made: nothing is written past the bound, the old file stays and no temporary
// is left, whether the file is replaced or written in place.
struct TBoundCase {
  const char* Name;
  bool InPlace;
  std::size_t EmptyLines;  // beside three rules, the address line and the quote's first
};
void PrintTo(const TBoundCase& c, std::ostream* os) { *os << c.Name; }

constexpr std::size_t SignatureBound = std::size_t{32} << 20;
constexpr std::size_t LinesAtTheBound = SignatureBound / 256;

const TBoundCase BoundCases[] = {
    {"ReplacedAtTheBound", false, LinesAtTheBound - 5},
    {"ReplacedOneLinePast", false, LinesAtTheBound - 4},
    {"ReplacedTwiceTheBound", false, 2 * LinesAtTheBound},
    {"InPlaceTwiceTheBound", true, 2 * LinesAtTheBound},
};

class SignatureBound32MiB : public testing::TestWithParam<TBoundCase> {};

TEST_P(SignatureBound32MiB, NothingIsWrittenPastIt) {
  const TBoundCase& c = GetParam();
  TTempDir dir;
  const std::string d = dir.Path.string();
  const std::string old = "old signature\r\n";
  if (c.InPlace) PrepareInPlace(d, old);
  else WriteSettings(d, 101);
  WriteBytes(d + "/ZUBADR.TXT", std::string(250, 'w') + "\n");
  WriteBytes(d + "/ZUBDATA.TXT", "q\n" + std::string(c.EmptyLines, '\n'));
  if (!c.InPlace) WriteBytes(d + "/MYSIG.TXT", old);
  const bool fits = c.EmptyLines + 5 <= LinesAtTheBound;

  const TReachableProgram program(Program);
  const auto run = [&] {
    const std::string limit = "--fsize=" + std::to_string(SignatureBound);
    const TRunResult r = RunProgram("/usr/bin/prlimit", {limit, program.Path, "SILENT"}, d);
    if (r.Status == 1 && r.Err != "zub: MYSIG.TXT\nzub: Signature too large (more than 32 MiB)\n") return 125;
    return r.Status;
  };
  const int status = c.InPlace ? RunUnprivilegedFor(run) : run();

  EXPECT_EQ(status, fits ? 0 : 1) << "125: another message; 153: killed by a write past 32 MiB";
  if (fits) EXPECT_EQ(fs::file_size(d + "/MYSIG.TXT"), SignatureBound);
  else EXPECT_EQ(ReadBytes(d + "/MYSIG.TXT"), old);
  EXPECT_EQ(OwnTemporariesIn(d), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignatureBound32MiB, testing::ValuesIn(BoundCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// ---- paths are used whole or refused, never cut into another name ----

TEST(LongPath, ASignaturePathOfTheLongestLengthIsWrittenWhole) {
  TTempDir dir;
  const std::string d = dir.Path.string();
  TDeepPath deep(dir.Path, 4095);
  WriteSettings(d, 101, deep.Relative);
  WriteData(d);

  const TRunResult r = RunProgram(Program, {"SILENT"}, d);

  EXPECT_EQ(r.Status, 0) << r.Err.substr(0, 300);
  EXPECT_EQ(deep.Read(), Box101);
  EXPECT_EQ(deep.EntriesBesideFile(), 1);
}

TEST(LongPath, ALongerSignaturePathIsRefusedByNameAndNothingIsWritten) {
  TTempDir dir;
  const std::string d = dir.Path.string();
  const std::string longName = std::string(5000, 'a');
  WriteSettings(d, 101, longName);
  WriteData(d);

  const TRunResult r = RunProgram(Program, {"SILENT"}, d);

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Path too long (more than 4095 bytes)"), std::string::npos) << r.Err.substr(0, 300);
  EXPECT_NE(r.Err.find("SigFile=aaaa"), std::string::npos) << r.Err.substr(0, 300);
  EXPECT_NE(r.Err.find("Cant write to output file!"), std::string::npos) << r.Err.substr(0, 300);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path)) ++entries;
  EXPECT_EQ(entries, 3);  // ZUB.INI and the two data files: no signature under any name
}

// ---- a save after a start-up that found no data ----

TEST(SaveWithoutData, AnExistingSignatureStaysWholeInBothAutomaticModes) {
  for (const char* word : {"AUTO", "SILENT"}) {
    for (const char* missing : {"ZUBADR.TXT", "ZUBDATA.TXT"}) {
      SCOPED_TRACE(std::string(word) + " without " + missing);
      TTempDir dir;
      const std::string d = dir.Path.string();
      WriteSettings(d, 101);
      WriteData(d);
      fs::remove(dir.Path / missing);
      WriteBytes(d + "/MYSIG.TXT", "a whole old signature\r\n");

      const TRunResult r = RunProgram(Program, {word}, d);

      EXPECT_EQ(r.Status, 1);
      EXPECT_NE(r.Err.find(std::string(missing) == "ZUBADR.TXT" ? "Cant find address file," : "Cant find quote file,"),
                std::string::npos) << r.Err;
      EXPECT_EQ(ReadBytes(d + "/MYSIG.TXT"), "a whole old signature\r\n");
    }
  }
}

}  // namespace
