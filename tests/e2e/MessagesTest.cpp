// What the automatic modes say on standard error when they cannot do their work, line by line:
// the message as ever, then the file and the reason, each line marked "zub: "; and their
// status. Nothing reaches standard output, and the signature file is left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;
const std::string OldSignature = "old signature\r\n";

constexpr uid_t Nobody = 65534;

void WriteReadyDir(const TTempDir& dir) {
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\n"
                              "BoxType=101\r\nLeadingNL=0\r\n");
  WriteBytes(dir / "ZUBADR.TXT", "Elm Rd.\n");
  WriteBytes(dir / "ZUBDATA.TXT", "Good day\n");
  WriteBytes(dir / "MYSIG.TXT", OldSignature);
}

// A file nobody but its owner may read: mode 000 and, as root, a run as nobody (root reads
// every file whatever its mode).
void MakeUnreadable(const TTempDir& dir, const std::string& name) {
  ::chmod((dir / name).c_str(), 0);
  if (::geteuid() == 0) ::chmod(dir.Path.c_str(), 0777);
}

struct TMessageCase {
  const char* Name;
  std::function<void(const TTempDir&)> Make;  // from a ready directory
  std::string Err;                             // standard error, whole
  bool PrintFails = true;                      // PRINT writes no file: some cases concern only saves
  bool Unreadable = false;                     // needs a user who cannot read a file
  std::string PrintErr = "";                   // PRINT's, where it differs: it names no signature file
};
void PrintTo(const TMessageCase& c, std::ostream* os) { *os << c.Name; }

std::string Startup(const std::string& text, const std::string& reasonLine) {
  return "zub: ZUB Startup\nzub: " + text + ",\nzub: Please check configuration\nzub: " + reasonLine + "\n";
}

const TMessageCase MessageCases[] = {
    {"MissingAddressFile", [](const TTempDir& d) { std::filesystem::remove(d / "ZUBADR.TXT"); },
     Startup("Cant find address file", "ZUBADR.TXT: No such file or directory")},
    {"MissingQuoteFile", [](const TTempDir& d) { std::filesystem::remove(d / "ZUBDATA.TXT"); },
     Startup("Cant find quote file", "ZUBDATA.TXT: No such file or directory")},
    {"UnreadableAddressFile", [](const TTempDir& d) { MakeUnreadable(d, "ZUBADR.TXT"); },
     Startup("Cant find address file", "ZUBADR.TXT: Permission denied"), true, true},
    {"UnreadableQuoteFile", [](const TTempDir& d) { MakeUnreadable(d, "ZUBDATA.TXT"); },
     Startup("Cant find quote file", "ZUBDATA.TXT: Permission denied"), true, true},
    {"AddressFileIsADirectory",
     [](const TTempDir& d) {
       std::filesystem::remove(d / "ZUBADR.TXT");
       std::filesystem::create_directory(d / "ZUBADR.TXT");
     },
     Startup("Cant find address file", "ZUBADR.TXT: Is a directory")},
    {"EmptyAddressFile", [](const TTempDir& d) { WriteBytes(d / "ZUBADR.TXT", ""); },
     Startup("Cant find address file", "ZUBADR.TXT: holds no lines")},
    {"EmptyQuoteRecord", [](const TTempDir& d) { WriteBytes(d / "ZUBDATA.TXT", "~\n"); },
     Startup("Cant find quote file", "ZUBDATA.TXT: the record drawn holds no lines")},
    // A settings file that is there but cannot be read is no first run: nothing is taken from
    // it, and nothing written.
    {"SettingsFileIsADirectory",
     [](const TTempDir& d) {
       std::filesystem::remove(d / "ZUB.INI");
       std::filesystem::create_directory(d / "ZUB.INI");
     },
     "zub: ZUB Startup\nzub: Settings file cannot be read\nzub: ZUB.INI: Is a directory\n"},
    {"UnreadableSettingsFile", [](const TTempDir& d) { MakeUnreadable(d, "ZUB.INI"); },
     "zub: ZUB Startup\nzub: Settings file cannot be read\nzub: ZUB.INI: Permission denied\n", true, true},
    {"ReadOnlySignatureFile", [](const TTempDir& d) { ::chmod((d / "MYSIG.TXT").c_str(), 0444); },
     "zub: MYSIG.TXT\nzub: Cant write to output file!\nzub: MYSIG.TXT: Permission denied\n", false},
    {"SignatureDirectoryMissing",
     [](const TTempDir& d) {
       WriteBytes(d / "ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\n"
                                 "SigFile=gone/MYSIG.TXT\r\nBoxType=101\r\nLeadingNL=0\r\n");
     },
     "zub: gone/MYSIG.TXT\nzub: Cant write to output file!\nzub: gone/MYSIG.TXT: No such file or directory\n", false},
    // One line of 200 columns beside 164,000 empty ones frames to 33.8 MB, and PRINT's LF
    // line ends to 33.6 MB: over 32 MiB either way.
    {"SignatureOver32MiB",
     [](const TTempDir& d) {
       WriteBytes(d / "ZUBADR.TXT", std::string(200, 'w') + "\n");
       WriteBytes(d / "ZUBDATA.TXT", "q\n" + std::string(164000, '\n'));
     },
     "zub: MYSIG.TXT\nzub: Signature too large (more than 32 MiB)\n", true, false,
     "zub: Signature too large (more than 32 MiB)\n"},
};

class Messages : public testing::TestWithParam<std::tuple<TMessageCase, const char*>> {};

TEST_P(Messages, NameTheFileAndTheReasonAndEndWithStatusOne) {
  const auto& [c, mode] = GetParam();
  TTempDir dir;
  WriteReadyDir(dir);
  c.Make(dir);
  std::string program = Program;
  std::vector<std::string> args{mode};
  if (c.Unreadable && ::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as another user";
    program = "/usr/bin/setpriv";
    args = {"--reuid=" + std::to_string(Nobody), "--regid=" + std::to_string(Nobody), "--clear-groups", Program, mode};
  }
  const TRunResult r = RunProgram(program, args, dir.Path.string());
  const bool fails = c.PrintFails || std::string(mode) != "PRINT";
  if (fails) {
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, std::string(mode) == "PRINT" && !c.PrintErr.empty() ? c.PrintErr : c.Err);
    EXPECT_EQ(r.Out, "");
  } else {
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
  }
  ::chmod((dir / "MYSIG.TXT").c_str(), 0644);
  if (std::filesystem::exists(dir / "MYSIG.TXT")) {
    EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), OldSignature);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Messages,
                         testing::Combine(testing::ValuesIn(MessageCases), testing::Values("AUTO", "SILENT", "PRINT")),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).Name) + "_" + std::get<1>(p.param);
                         });

}  // namespace
