// The built program's two ways of saving, under a fault at each system call they make in
// turn: the call fails (a full disk, an I/O error) or the program is killed right there. A
// save that reports failure leaves the old signature byte for byte and no temporary; one that
// reports success leaves the new one whole; a killed one leaves the old or the new, except in
// the one moment an in-place save cannot cover, between its write and the cut to length.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Confinement.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
const std::string Program = ZUB_PROGRAM;
const std::string Shim = ZUB_FAULT_SHIM;

const std::string NewSignature =
    "+----------+\r\n| Elm Rd.  |\r\n| Bonn     |\r\n+----------+\r\n| Good day |\r\n+----------+\r\n";

// The calls a save makes on the signature's directory and files.
const char* const Calls[] = {"open",   "openat",    "read",     "write",  "pread",        "pwrite",
                             "fsync",  "ftruncate", "fallocate", "fchmod", "fchown",       "flock",
                             "fsetxattr", "fremovexattr", "fstat", "fstatat", "linkat", "renameat",
                             "unlinkat", "copy_file_range", "close"};
constexpr int MostOfOneCall = 30;

// Renamed into place; written in place because a second hard link leads to the file (a new
// file could not stand in for it); written in place because its user may add nothing to its
// directory (run as that user, with copies of the program and the shim it can reach).
enum class TWay { Rename, InPlaceLinked, InPlaceDirectory };

const TReachableProgram& ReachableProgram() {
  static const TReachableProgram program(Program);
  return program;
}
const TReachableProgram& ReachableShim() {
  static const TReachableProgram shim(Shim);
  return shim;
}

// A signature directory "out" beside the settings and data.
struct TScene {
  TTempDir Dir;
  TWay Way;
  std::string Out;
  std::string Old;

  TScene(TWay way, bool longerOld) : Way(way) {
    const std::string d = Dir.Path.string();
    WriteBytes(d + "/ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=out/MYSIG.TXT\r\n"
                               "BoxType=101\r\nLeadingNL=0\r\n");
    WriteBytes(d + "/ZUBADR.TXT", "Elm Rd.\nBonn\n");
    WriteBytes(d + "/ZUBDATA.TXT", "Good day\n");
    Out = fs::canonical(Dir.Path).string() + "/out";
    fs::create_directory(Out);
    Old = longerOld ? std::string(3000, 'o') + "\r\n" : "old\r\n";
    WriteBytes(Out + "/MYSIG.TXT", Old);
    fs::create_directory(Dir.Path / "report");
    chmod((Dir / "report").c_str(), 0777);
    if (way == TWay::InPlaceLinked) fs::create_hard_link(Out + "/MYSIG.TXT", d + "/LINK.TXT");
    if (way == TWay::InPlaceDirectory) {
      chmod(d.c_str(), 0755);
      EXPECT_EQ(chown((Out + "/MYSIG.TXT").c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
      chmod(Out.c_str(), 0555);
    }
  }

  // Runs "zub SILENT", with a fault when `call` is given: its exit status, and whether it
  // said it could not write the signature.
  std::pair<int, bool> Run(const std::string& call = "", int at = 0, const char* action = "fail") const {
    std::vector<std::string> env;
    const bool asUser = Way == TWay::InPlaceDirectory;
    if (!call.empty())
      env = {"LD_PRELOAD=" + (asUser ? ReachableShim().Path : Shim), "ZUB_FAULT_DIR=" + Out,
             "ZUB_FAULT_CALL=" + call, "ZUB_FAULT_AT=" + std::to_string(at), std::string("ZUB_FAULT_ACTION=") + action,
             "ZUB_FAULT_REPORT=" + Dir / "report/struck", "ASAN_OPTIONS=verify_asan_link_order=0"};
    // The copies are made here, by the test's own user, who can read the build tree.
    const std::string& program = asUser ? ReachableProgram().Path : Program;
    const auto run = [&] {
      const TRunResult r = RunProgram(program, {"SILENT"}, Dir.Path.string(), env);
      const bool said = r.Err.find("Cant write to output file!") != std::string::npos;
      return r.Status == 0 ? 0 : r.Status == 128 + 9 ? 9 : said ? 1 : 2;
    };
    const int code = asUser ? RunUnprivilegedFor(run) : run();
    return {code == 9 ? 128 + 9 : code, code == 1};
  }
  bool Struck() const { return fs::exists(Dir / "report/struck"); }
  std::string Now() const { return ReadBytes(Out + "/MYSIG.TXT"); }
  int Temporaries() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(Out)) n += e.path().filename().string().starts_with(".zub-tmp-");
    return n;
  }
  // The signature file is still the one both names lead to.
  bool StillLinked() const {
    struct stat a {}, b {};
    return stat((Out + "/MYSIG.TXT").c_str(), &a) == 0 && stat((Dir / "LINK.TXT").c_str(), &b) == 0 &&
           a.st_ino == b.st_ino;
  }
};

struct TCase {
  const char* Name;
  TWay Way;
  bool LongerOld;
};
const TCase Cases[] = {
    {"rename, shorter new", TWay::Rename, true},
    {"rename, longer new", TWay::Rename, false},
    {"in place (linked), shorter new", TWay::InPlaceLinked, true},
    {"in place (linked), longer new", TWay::InPlaceLinked, false},
    {"in place (directory), shorter new", TWay::InPlaceDirectory, true},
    {"in place (directory), longer new", TWay::InPlaceDirectory, false},
};

TEST(SaveFaults, EachFailedCallLeavesTheOldSignatureOrTheNewOneWhole) {
  int struck = 0, reported = 0;
  for (const TCase& c : Cases) {
    for (const char* call : Calls) {
      for (int at = 1; at <= MostOfOneCall; ++at) {
        SCOPED_TRACE(std::string(c.Name) + ": " + call + " #" + std::to_string(at) + " fails");
        const TScene scene(c.Way, c.LongerOld);
        const auto [status, said] = scene.Run(call, at, "fail");
        if (!scene.Struck()) {
          ASSERT_EQ(status, 0);
          ASSERT_EQ(scene.Now(), NewSignature);
          break;
        }
        ++struck;
        if (status != 0) {
          ++reported;
          EXPECT_TRUE(said) << "status " << status;
          EXPECT_EQ(scene.Now(), scene.Old);
        } else {
          EXPECT_EQ(scene.Now(), NewSignature);
        }
        EXPECT_EQ(scene.Temporaries(), 0);
        EXPECT_TRUE(c.Way != TWay::InPlaceLinked || scene.StillLinked());
      }
    }
  }
  RecordProperty("FaultsInjected", struck);
  RecordProperty("FailuresReported", reported);
  EXPECT_GE(struck, 60);  // the shim took hold: every way makes many calls
  EXPECT_GE(reported, 30);
}

TEST(SaveFaults, AKillAtEachCallLeavesTheOldSignatureOrTheNewOneAndTheNextSaveClearsUp) {
  int struck = 0;
  for (const TCase& c : Cases) {
    for (const char* call : Calls) {
      for (int at = 1; at <= MostOfOneCall; ++at) {
        SCOPED_TRACE(std::string(c.Name) + ": killed at " + call + " #" + std::to_string(at));
        const TScene scene(c.Way, c.LongerOld);
        const int status = scene.Run(call, at, "kill").first;
        if (!scene.Struck()) break;
        ++struck;
        EXPECT_EQ(status, 128 + 9);
        const std::string now = scene.Now();
        // Killed between writing in place and cutting to length: the new bytes, then the old tail.
        const bool cutShort = c.Way != TWay::Rename && c.LongerOld && std::string(call) == "ftruncate" &&
                              now == NewSignature + scene.Old.substr(NewSignature.size());
        EXPECT_TRUE(now == scene.Old || now == NewSignature || cutShort) << now.size() << " bytes";
        EXPECT_EQ(scene.Run().first, 0);
        EXPECT_EQ(scene.Now(), NewSignature);
        EXPECT_EQ(scene.Temporaries(), 0);
      }
    }
  }
  RecordProperty("KilledRuns", struck);
  EXPECT_GE(struck, 60);
}

}  // namespace
