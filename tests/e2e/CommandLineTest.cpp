// The built program's options and its PRINT word, as a shell user, cron or a mail client
// meets them: exit statuses, what reaches standard output and standard error, the files left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;

void WriteSetup(const TTempDir& dir, int boxType, const std::string& address, const std::string& quotes,
                int leadingNL = 1, const std::string& moreKeys = "") {
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nBoxType=" + std::to_string(boxType) + "\r\nLeadingNL=" +
                                  std::to_string(leadingNL) + "\r\n" + moreKeys);
  WriteBytes(dir / "ZUBADR.TXT", address);
  WriteBytes(dir / "ZUBDATA.TXT", quotes);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// ---- help, version, misuse ----

struct TOptionCase {
  const char* Name;
  std::vector<std::string> Args;
  int Status;
  const char* Out;  // a text standard output must hold ("" : must be empty)
  const char* Err;  // a text standard error must hold ("" : must be empty)
};

void PrintTo(const TOptionCase& c, std::ostream* os) { *os << c.Name; }

class Options : public testing::TestWithParam<TOptionCase> {};

TEST_P(Options, AnswerWithoutStartingTheProgram) {
  const TOptionCase& c = GetParam();
  TTempDir dir;
  WriteSetup(dir, 101, "Bonn\n", "Good day\n");

  // A display that is there: none of these may open a window or reach the toolkit.
  TRunResult r = RunProgram(Program, c.Args, dir.Path.string(), {"QT_QPA_PLATFORM=offscreen", "ZUB_BACKEND_DIR=/nonexistent"});

  EXPECT_EQ(r.Status, c.Status) << r.Err;
  for (const auto& [got, want] : {std::pair{&r.Out, c.Out}, std::pair{&r.Err, c.Err}}) {
    if (*want) {
      EXPECT_NE(got->find(want), std::string::npos) << *got;
    } else {
      EXPECT_EQ(*got, "");
    }
  }
  EXPECT_FALSE(Exists(dir / "MYSIG.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Words, Options,
    testing::Values(TOptionCase{"help", {"--help"}, 0, "Usage: zub", ""},
                    TOptionCase{"h", {"-h"}, 0, "Usage: zub", ""},
                    TOptionCase{"help_before_word", {"--help", "SILENT"}, 0, "PRINT", ""},
                    TOptionCase{"version", {"--version"}, 0, "zub " ZUB_VERSION "\n", ""},
                    TOptionCase{"unknown_short", {"-x"}, 2, "", "zub: unknown option -x\nUsage: zub"},
                    TOptionCase{"unknown_long", {"--silent"}, 2, "", "unknown option --silent"},
                    TOptionCase{"unknown_after_C", {"-C", ".", "-q"}, 2, "", "unknown option -q"},
                    TOptionCase{"C_without_directory", {"-C"}, 2, "", "-C needs a directory"},
                    TOptionCase{"match_without_words", {"--match"}, 2, "", "--match needs its words\nUsage: zub"},
                    TOptionCase{"help_names_match", {"--help"}, 0, "--match WORDS", ""},
                    TOptionCase{"C_missing_directory", {"-C", "no/such/dir", "SILENT"}, 2, "",
                                "zub: -C no/such/dir: No such file or directory"},
                    TOptionCase{"C_on_a_file", {"-C", "ZUBADR.TXT", "SILENT"}, 2, "", "Not a directory"}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(Options, VersionIsTheWholeLine) {
  TTempDir dir;
  TRunResult r = RunProgram(Program, {"--version"}, dir.Path.string());
  EXPECT_EQ(r.Out, "zub " ZUB_VERSION "\n");
}

// ---- -C DIR: the directory to work in, as make -C and git -C take it ----

TEST(WorkDirectory, DashCWorksThereAndLeavesTheCurrentDirectoryAlone) {
  TTempDir here, there;  // siblings in the temporary directory
  WriteSetup(there, 104, "Bonn\n", "Good day\n", 0);

  // An absolute DIR, and a relative one taken from the directory ZUB was started in.
  for (const std::string& dirArg : {there.Path.string(), "../" + there.Path.filename().string()}) {
    SCOPED_TRACE(dirArg);
    std::filesystem::remove(there / "MYSIG.TXT");
    TRunResult r = RunProgram(Program, {"-C", dirArg, "SILENT"}, here.Path.string());
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(ReadBytes(there / "MYSIG.TXT"), " \r\nBonn\r\n \r\nGood day\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(here.Path));
  }
}

// ---- PRINT: the signature on standard output, LF line ends, the locale's character set ----

struct TPrintCase {
  const char* Name;
  int BoxType;
  std::string Address, Quotes;
  const char* Locale;  // LC_ALL for the run
  std::string Expected;
  std::string MoreKeys = "";  // further lines of [Config]
};

void PrintTo(const TPrintCase& c, std::ostream* os) { *os << c.Name; }

const TPrintCase PrintCases[] = {
    {"AsciiBox", 101, "Elm Rd.\nBonn\n", "Good day\n", "C.UTF-8",
     "\n+----------+\n| Elm Rd.  |\n| Bonn     |\n+----------+\n| Good day |\n+----------+\n"},
    {"AsciiCLocale", 106, "Elm Rd.\r\nBonn\r\n", "Good day\r\n~\r\n", "C",
     "\n--------\nElm Rd.\nBonn\n \nGood day\n--------\n"},
    // Windows-1252 text in a UTF-8 locale: converted, the Tilde Box's corners as "´".
    {"Cp1252InUtf8Locale", 103, "K\xF6ln\n", "Caf\xE9 \x80" "5\n", "C.UTF-8",
     "\n\xC2\xB4~~~~~~~~~`\n| K\xC3\xB6ln    |\n|~~~~~~~~~|\n| Caf\xC3\xA9 \xE2\x82\xAC" "5 |\n`~~~~~~~~~\xC2\xB4\n"},
    // In a locale that is not UTF-8: the bytes the file would hold, but for the line ends.
    {"Cp1252InCLocale", 103, "K\xF6ln\n", "Caf\xE9\n", "C",
     "\n\xB4~~~~~~`\n| K\xF6ln |\n|~~~~~~|\n| Caf\xE9 |\n`~~~~~~\xB4\n"},
    // Text already in UTF-8 passes unchanged.
    {"Utf8InUtf8Locale", 104, "J\xC3\xB6rg\n", "\xE2\x80\x9CHi\xE2\x80\x9D\n", "C.UTF-8",
     "\n \nJ\xC3\xB6rg\n \n\xE2\x80\x9CHi\xE2\x80\x9D\n"},
    // A UTF-8 quote beside a Windows-1252 address: a UTF-8 signature, in either locale.
    {"MixedInUtf8Locale", 103, "K\xF6ln\n", "Caf\xC3\xA9\n", "C.UTF-8",
     "\n\xC2\xB4~~~~~~`\n| K\xC3\xB6ln |\n|~~~~~~|\n| Caf\xC3\xA9 |\n`~~~~~~\xC2\xB4\n"},
    {"MixedInCLocale", 103, "K\xF6ln\n", "Caf\xC3\xA9\n", "C",
     "\n\xC2\xB4~~~~~~`\n| K\xC3\xB6ln |\n|~~~~~~|\n| Caf\xC3\xA9 |\n`~~~~~~\xC2\xB4\n"},
    // Charset=CP1252 holds bytes that look like UTF-8 to their Windows-1252 meaning.
    {"ForcedCp1252InUtf8Locale", 104, "\xC3\xA9\n", "x\n", "C.UTF-8", "\n \n\xC3\x83\xC2\xA9\n \nx\n",
     "Charset=CP1252\r\n"},
    // Charset=UTF-8 makes even an ASCII signature UTF-8: the corners as "´" in any locale.
    {"ForcedUtf8InCLocale", 103, "ab\n", "cd\n", "C", "\n\xC2\xB4~~~~`\n| ab |\n|~~~~|\n| cd |\n`~~~~\xC2\xB4\n",
     "Charset=UTF-8\r\n"},
};

class Print : public testing::TestWithParam<TPrintCase> {};

TEST_P(Print, WritesTheSignatureToStandardOutputAndNoFile) {
  const TPrintCase& c = GetParam();
  TTempDir dir;
  WriteSetup(dir, c.BoxType, c.Address, c.Quotes, 1, c.MoreKeys);

  TRunResult r = RunProgram(Program, {"PRINT"}, dir.Path.string(), {std::string("LC_ALL=") + c.Locale});

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, c.Expected);
  EXPECT_EQ(r.Err, "");
  EXPECT_FALSE(Exists(dir / "MYSIG.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Print, testing::ValuesIn(PrintCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(Print, LeavesAnExistingSignatureFileAsItWas) {
  TTempDir dir;
  WriteSetup(dir, 101, "Bonn\n", "Good day\n");
  WriteBytes(dir / "MYSIG.TXT", "old\r\n");

  TRunResult r = RunProgram(Program, {"-C", dir.Path.string(), "print"}, "/");

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("| Good day |\n"), std::string::npos) << r.Out;
  EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), "old\r\n");
}

// With a display at hand PRINT still shows nothing and never loads the toolkit: a backend
// that cannot be found would otherwise end the run.
TEST(Print, NeverReachesForTheDisplay) {
  TTempDir dir;
  WriteSetup(dir, 101, "Bonn\n", "Good day\n");

  TRunResult r = RunProgram(Program, {"PRINT"}, dir.Path.string(),
                            {"QT_QPA_PLATFORM=offscreen", "DISPLAY=:31999", "ZUB_BACKEND_DIR=/nonexistent"});

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_NE(r.Out.find("| Good day |\n"), std::string::npos) << r.Out;
}

// A first run prints the default settings' signature and says nothing: PRINT runs from mail
// clients' hooks, where every line on standard error reaches the user's terminal.
TEST(Print, FirstRunIsQuiet) {
  TTempDir dir;
  WriteBytes(dir / "ZUBADR.TXT", "Bonn\n");
  WriteBytes(dir / "ZUBDATA.TXT", "Good day\n");

  TRunResult r = RunProgram(Program, {"PRINT"}, dir.Path.string());

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "\n+----------+\n| Bonn     |\n+----------+\n| Good day |\n+----------+\n");
  EXPECT_EQ(r.Err, "");
  EXPECT_FALSE(Exists(dir / "ZUB.INI"));
  EXPECT_FALSE(Exists(dir / "MYSIG.TXT"));
}

// Standard output that cannot take the signature: said on standard error, status 1.
TEST(Print, FailedWriteIsReported) {
  TTempDir dir;
  WriteSetup(dir, 101, "Bonn\n", "Good day\n");

  for (const char* redirect : {">/dev/full", ">&-"}) {
    SCOPED_TRACE(redirect);
    TRunResult r = RunProgram("/bin/sh", {"-c", "exec \"$0\" PRINT " + std::string(redirect), Program},
                              dir.Path.string());
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("zub: cannot write the signature to standard output"), std::string::npos) << r.Err;
  }
}

}  // namespace

// ---- quotes on a topic ----

// --match draws on its words for the run, in place of the Match key, and writes nothing; with
// no quote holding them every mode goes on with a quote from all, PRINT and SILENT quietly.
TEST(Match, TheOptionStandsInPlaceOfTheKeyForOneRun) {
  TTempDir dir;
  WriteSetup(dir, 104, "Bonn\n", "An apple.\n~\nA pear.\n~\nA plum.\n", 0, "Match=PEAR\r\n");
  const std::string settings = ReadBytes(dir / "ZUB.INI");
  const std::string head = " \nBonn\n \n";
  struct TCase {
    std::vector<std::string> Args;
    const char* Quote;
  };
  for (const TCase& c : {TCase{{"PRINT"}, "A pear.\n"}, TCase{{"--match", "apple", "PRINT"}, "An apple.\n"},
                         TCase{{"--match=pLUm", "PRINT"}, "A plum.\n"}, TCase{{"-C", ".", "--match", "a  PLUM", "print"}, "A plum.\n"}}) {
    const TRunResult r = RunProgram(Program, c.Args, dir.Path.string());
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, head + c.Quote) << c.Args.front();
    EXPECT_EQ(r.Err, "");
  }
  const TRunResult any = RunProgram(Program, {"--match", "", "PRINT"}, dir.Path.string());
  EXPECT_EQ(any.Status, 0) << any.Err;
  EXPECT_TRUE(any.Out == head + "An apple.\n" || any.Out == head + "A pear.\n" || any.Out == head + "A plum.\n") << any.Out;

  const TRunResult print = RunProgram(Program, {"--match", "zebra", "PRINT"}, dir.Path.string());
  EXPECT_EQ(print.Status, 0);
  EXPECT_EQ(print.Err, "");
  EXPECT_EQ(print.Out.substr(0, head.size()), head);
  const TRunResult silent = RunProgram(Program, {"--match", "zebra", "SILENT"}, dir.Path.string());
  EXPECT_EQ(silent.Status, 0);
  EXPECT_EQ(silent.Out + silent.Err, "");
  const TRunResult aut = RunProgram(Program, {"--match", "zebra", "AUTO"}, dir.Path.string());
  EXPECT_EQ(aut.Status, 0) << aut.Err;
  EXPECT_NE(aut.Out.find("\nNo quote matches \"zebra\": drawn from all records\n"), std::string::npos) << aut.Out;
  EXPECT_EQ(ReadBytes(dir / "ZUB.INI"), settings) << "the words of the option are never written";
}
