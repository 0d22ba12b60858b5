// The built program run as users run it without a display (cron, ssh, a mail client's hook):
// the automatic modes on every layout, first runs, missing data, unwritable signature files,
// the command-line word, exit statuses and what reaches standard output and standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/LayoutCodes.h"
#include "tests/support/Layouts.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;

struct TFixtureFiles {
  int BoxType = BoxPlusMinus;
  int LeadingNL = 1;
  std::string Address = "Elm Rd.\nBonn\n";
  std::string Quotes = "Good day\n";
  bool WithIni = true;
  bool WithAddress = true;
  bool WithQuotes = true;
  std::string SigFile = "MYSIG.TXT";
};

void WriteFixture(const TTempDir& dir, const TFixtureFiles& f) {
  if (f.WithIni)
    WriteBytes(dir / "ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\n"
                                "SigFile=" + f.SigFile + "\r\nBoxType=" + std::to_string(f.BoxType) +
                                "\r\nLeadingNL=" + std::to_string(f.LeadingNL) + "\r\n");
  if (f.WithAddress) WriteBytes(dir / "ZUBADR.TXT", f.Address);
  if (f.WithQuotes) WriteBytes(dir / "ZUBDATA.TXT", f.Quotes);
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// ---- every layout, both automatic modes, with and without the leading empty line ----

// The seven layouts of tests/support/Layouts.h, and a code outside 101..107: no lines at all.
std::vector<TExpectedLayout> LayoutCases() {
  std::vector<TExpectedLayout> cases = ExpectedLayouts;
  cases.push_back({150, {}});
  return cases;
}

struct TModeCase {
  const char* Word;
  bool Report;
};
const TModeCase ModeCases[] = {{"AUTO", true}, {"SILENT", false}};

// Cases print as what they are, so that the test names stay readable.
void PrintTo(const TModeCase& c, std::ostream* os) { *os << c.Word; }

class AutomaticLayouts
    : public testing::TestWithParam<std::tuple<TExpectedLayout, TModeCase, int>> {};

TEST_P(AutomaticLayouts, WritesExactBytesAndExitsZero) {
  const auto& [layout, mode, leading] = GetParam();
  TTempDir dir;
  TFixtureFiles f;
  f.BoxType = layout.BoxType;
  f.LeadingNL = leading;
  WriteFixture(dir, f);

  TRunResult r = RunProgram(Program, {mode.Word}, dir.Path.string());

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), (leading ? "\r\n" : "") + CrLfLines(layout.Lines));
  EXPECT_EQ(r.Err, "");
  if (mode.Report) {
    EXPECT_NE(r.Out.find("Todays Signature File:"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Good day\n"), std::string::npos) << r.Out;
  } else {
    EXPECT_EQ(r.Out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, AutomaticLayouts,
                         testing::Combine(testing::ValuesIn(LayoutCases()), testing::ValuesIn(ModeCases),
                                          testing::Values(0, 1)),
                         [](const auto& p) {
                           return "Box" + std::to_string(std::get<0>(p.param).BoxType) + "_" +
                                  std::get<1>(p.param).Word + "_LeadingNL" + std::to_string(std::get<2>(p.param));
                         });

// ---- the report of "AUTO": every line of the record, each followed by a line feed ----

struct TReportCase {
  const char* Name;
  std::vector<std::string> Record;
};

std::vector<std::string> LongRecord() {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("line " + std::to_string(i) + " " + std::string(200, 'a' + i));
  return lines;  // more than 4,000 characters: far beyond a 2,048-character buffer
}

void PrintTo(const TReportCase& c, std::ostream* os) { *os << c.Name; }

class AutoReport : public testing::TestWithParam<TReportCase> {};

TEST_P(AutoReport, ShowsTheWholeRecord) {
  TTempDir dir;
  TFixtureFiles f;
  std::string quotes, report;
  for (const auto& l : GetParam().Record) {
    quotes += l + "\n";
    report += l + "\n";
  }
  f.Quotes = quotes + "~\n";
  WriteFixture(dir, f);

  TRunResult r = RunProgram(Program, {"AUTO"}, dir.Path.string());

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find(report), std::string::npos) << r.Out;
  EXPECT_TRUE(Exists(dir / "MYSIG.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Records, AutoReport,
    testing::Values(TReportCase{"ThreeLines", {"Well begun", "is half done.", "  -- Aristotle"}},
                    TReportCase{"LongerThanTheBuffer", LongRecord()}),
    [](const auto& p) { return std::string(p.param.Name); });

// ---- the first command-line word decides the mode ----

enum class TMode { Auto, Silent, Print, Interactive, Misuse };

struct TWordCase {
  const char* Name;
  std::vector<std::string> Args;
  TMode Mode;
};

void PrintTo(const TWordCase& c, std::ostream* os) { *os << c.Name; }

class CommandLine : public testing::TestWithParam<TWordCase> {};

TEST_P(CommandLine, FirstWordChoosesTheMode) {
  TTempDir dir;
  WriteFixture(dir, {});

  TRunResult r = RunProgram(Program, GetParam().Args, dir.Path.string());

  switch (GetParam().Mode) {
    case TMode::Auto:
      EXPECT_EQ(r.Status, 0) << r.Err;
      EXPECT_TRUE(Exists(dir / "MYSIG.TXT"));
      EXPECT_NE(r.Out.find("Good day"), std::string::npos) << r.Out;
      break;
    case TMode::Silent:
      EXPECT_EQ(r.Status, 0) << r.Err;
      EXPECT_TRUE(Exists(dir / "MYSIG.TXT"));
      EXPECT_EQ(r.Out, "");
      break;
    case TMode::Print:
      EXPECT_EQ(r.Status, 0) << r.Err;
      EXPECT_FALSE(Exists(dir / "MYSIG.TXT"));
      EXPECT_NE(r.Out.find("| Good day |\n"), std::string::npos) << r.Out;
      break;
    case TMode::Misuse:
      // A word that looks like an option but is none: how to use the program, status 2.
      EXPECT_EQ(r.Status, 2);
      EXPECT_NE(r.Err.find("Usage: zub"), std::string::npos) << r.Err;
      EXPECT_EQ(r.Out, "");
      EXPECT_FALSE(Exists(dir / "MYSIG.TXT"));
      break;
    case TMode::Interactive:
      // Interactive use needs a display: it says so and fails instead of waiting for nobody.
      EXPECT_EQ(r.Status, 1);
      EXPECT_NE(r.Err.find("display"), std::string::npos) << r.Err;
      EXPECT_FALSE(Exists(dir / "MYSIG.TXT"));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    testing::Values(TWordCase{"auto", {"auto"}, TMode::Auto}, TWordCase{"Auto", {"Auto"}, TMode::Auto},
                    TWordCase{"AUTO", {"AUTO"}, TMode::Auto}, TWordCase{"silent", {"silent"}, TMode::Silent},
                    TWordCase{"SiLeNt", {"SiLeNt"}, TMode::Silent},
                    TWordCase{"SILENT_AUTO", {"SILENT", "AUTO"}, TMode::Silent},
                    TWordCase{"AUTO_SILENT", {"AUTO", "SILENT"}, TMode::Auto},
                    TWordCase{"AUTOMATIC", {"AUTOMATIC"}, TMode::Interactive},
                    TWordCase{"print", {"print"}, TMode::Print},
                    TWordCase{"PRINT_SILENT", {"PRINT", "SILENT"}, TMode::Print},
                    TWordCase{"SILENT_PRINT", {"SILENT", "PRINT"}, TMode::Silent},
                    TWordCase{"dash_silent", {"-silent"}, TMode::Misuse},
                    TWordCase{"dash_x_after_word", {"AUTO", "-x"}, TMode::Auto},
                    TWordCase{"empty_word", {""}, TMode::Interactive},
                    TWordCase{"no_word", {}, TMode::Interactive},
                    TWordCase{"long_word", {"AUTO" + std::string(40, ' ')}, TMode::Interactive}),
    [](const auto& p) { return std::string(p.param.Name); });

// ---- a start-up that cannot load its data ends with its message and status 1 ----

struct TStartupCase {
  const char* Name;
  TFixtureFiles Files;
  const char* Message;  // first line of the stop box, on standard error
};

TFixtureFiles Without(bool ini, bool address, bool quotes) {
  TFixtureFiles f;
  f.WithIni = ini;
  f.WithAddress = address;
  f.WithQuotes = quotes;
  return f;
}
TFixtureFiles WithData(std::string address, std::string quotes) {
  TFixtureFiles f;
  f.Address = std::move(address);
  f.Quotes = std::move(quotes);
  return f;
}

void PrintTo(const TStartupCase& c, std::ostream* os) { *os << c.Name; }

class StartupFailure : public testing::TestWithParam<std::tuple<TStartupCase, std::string>> {};

TEST_P(StartupFailure, ReportsOnStandardErrorAndWritesNothing) {
  const auto& [c, word] = GetParam();
  TTempDir dir;
  WriteFixture(dir, c.Files);

  TRunResult r = RunProgram(Program, {word}, dir.Path.string());

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("ZUB Startup"), std::string::npos) << r.Err;
  // The missing file is the whole story: nobody was to be waited for.
  EXPECT_EQ(r.Err.find("needs a display"), std::string::npos) << r.Err;
  EXPECT_FALSE(Exists(dir / "MYSIG.TXT"));
  EXPECT_EQ(r.Out.find("Todays Signature File:"), std::string::npos) << r.Out;
  if (word != "AUTO") {
    EXPECT_EQ(r.Out, "");
  }
}

const TStartupCase StartupCases[] = {
    {"MissingAddressFile", Without(true, false, true), "Cant find address file,"},
    {"MissingQuoteFile", Without(true, true, false), "Cant find quote file,"},
    {"EmptyAddressFile", WithData("", "Good day\n"), "Cant find address file,"},
    {"EmptyQuoteRecord", WithData("Bonn\n", "~\n"), "Cant find quote file,"},
    {"NoDataFilesAtAll", Without(true, false, false), "Cant find address file,"},
};

INSTANTIATE_TEST_SUITE_P(Data, StartupFailure,
                         testing::Combine(testing::ValuesIn(StartupCases),
                                          testing::Values(std::string("AUTO"), std::string("SILENT"), std::string("PRINT"))),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).Name) + "_" + std::get<1>(p.param);
                         });

TEST(StartupFailure, DirectoryNamedAsAddressFile) {
  TTempDir dir;
  WriteFixture(dir, Without(true, false, true));
  std::filesystem::create_directory(dir / "ZUBADR.TXT");

  TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string());

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Cant find address file,"), std::string::npos) << r.Err;
  EXPECT_FALSE(Exists(dir / "MYSIG.TXT"));
}

// ---- first run without ZUB.INI: the notices, then the defaults ----

// AUTO greets, says the dialog cannot be shown and warns, box by box; SILENT says it in one
// line on standard error. Both go on with the defaults.
TEST(FirstRun, WithoutSettingsGoesOnWithTheDefaults) {
  for (const char* word : {"AUTO", "SILENT"}) {
    SCOPED_TRACE(word);
    const bool silent = std::string(word) == "SILENT";
    TTempDir dir;
    WriteFixture(dir, Without(false, true, true));

    TRunResult r = RunProgram(Program, {word}, dir.Path.string());

    EXPECT_EQ(r.Status, 0) << r.Err;
    // SILENT says nothing on standard output, ever: its notice goes to standard error.
    const std::string& notices = silent ? r.Err : r.Out;
    if (silent) {
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    } else {
      EXPECT_NE(r.Err.find("display"), std::string::npos) << r.Err;  // the dialog cannot be shown
      EXPECT_NE(r.Err.find("WARNING"), std::string::npos) << r.Err;
      EXPECT_NE(r.Err.find("Sorry, you dont have created"), std::string::npos) << r.Err;
      EXPECT_LT(r.Err.find("display"), r.Err.find("WARNING")) << r.Err;
    }
    EXPECT_NE(notices.find("WELCOME TO ZUB"), std::string::npos) << notices;
    EXPECT_NE(notices.find("Please configure ZUB ..."), std::string::npos) << notices;
    // Defaults: box 101 with the leading empty line, into MYSIG.TXT; no settings file made.
    EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), "\r\n" + CrLfLines(ExpectedLayouts[0].Lines));
    EXPECT_FALSE(Exists(dir / "ZUB.INI"));
  }
}

TEST(FirstRun, WithoutSettingsOrDataEndsWithStatusOne) {
  TTempDir dir;
  WriteFixture(dir, Without(false, false, false));

  TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string());

  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  const auto notice = r.Err.find("Please configure ZUB ...");
  const auto missing = r.Err.find("Cant find address file,");
  ASSERT_NE(notice, std::string::npos) << r.Err;
  ASSERT_NE(missing, std::string::npos) << r.Err;
  EXPECT_LT(notice, missing);
  EXPECT_FALSE(Exists(dir / "MYSIG.TXT"));
}

// ---- a signature file that cannot be written: a stop box titled with its path, status 1 ----

struct TSaveFailCase {
  const char* Name;
  const char* SigFile;
  bool ReadOnlyFile;
};

void PrintTo(const TSaveFailCase& c, std::ostream* os) { *os << c.Name; }

class SaveFailure : public testing::TestWithParam<std::tuple<TSaveFailCase, TModeCase>> {};

TEST_P(SaveFailure, SaysSoAndLeavesTheFileAlone) {
  const auto& [c, mode] = GetParam();
  TTempDir dir;
  TFixtureFiles f;
  f.SigFile = c.SigFile;
  WriteFixture(dir, f);
  const std::string old = "old signature\r\n";
  if (c.ReadOnlyFile) {
    WriteBytes(dir / c.SigFile, old);
    chmod((dir / c.SigFile).c_str(), 0444);
  }

  TRunResult r = RunProgram(Program, {mode.Word}, dir.Path.string());

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Cant write to output file!"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(c.SigFile), std::string::npos) << r.Err;  // the title is the path
  EXPECT_EQ(r.Out.find("Todays Signature File:"), std::string::npos) << r.Out;
  if (c.ReadOnlyFile) {
    EXPECT_EQ(ReadBytes(dir / c.SigFile), old);
  } else if (*c.SigFile) {
    EXPECT_FALSE(Exists(dir / c.SigFile));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveFailure,
    testing::Combine(testing::Values(TSaveFailCase{"ReadOnly", "MYSIG.TXT", true},
                                     TSaveFailCase{"ReadOnlyNamedInUtf8", "Signatur-J\xC3\xB6rg.txt", true},
                                     TSaveFailCase{"MissingDirectory", "nodir/MYSIG.TXT", false},
                                     TSaveFailCase{"EmptyPath", "", false}),
                     testing::ValuesIn(ModeCases)),
    [](const auto& p) {
      return std::string(std::get<0>(p.param).Name) + "_" + std::get<1>(p.param).Word;
    });

// ---- the signature file is replaced as users keep it: through links, permissions kept ----

TEST(SignatureFile, WrittenThroughASymbolicLinkKeepingItsPermissions) {
  TTempDir dir;
  WriteFixture(dir, {});
  std::filesystem::create_directory(dir / "mail");
  WriteBytes(dir / "mail/signature", "old\r\n");
  chmod((dir / "mail/signature").c_str(), 0640);
  std::filesystem::create_symlink("mail/signature", dir / "MYSIG.TXT");

  TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string());

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "MYSIG.TXT"));
  EXPECT_EQ(ReadBytes(dir / "mail/signature"), "\r\n" + CrLfLines(ExpectedLayouts[0].Lines));
  struct stat st {};
  ASSERT_EQ(stat((dir / "mail/signature").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// ---- a DISPLAY inherited from a session that is gone counts as no display ----

TEST(NoDisplay, UnreachableDisplayIsLikeNone) {
  TTempDir dir;
  WriteFixture(dir, {});

  TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string(), {"DISPLAY=:31999"});

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), "\r\n" + CrLfLines(ExpectedLayouts[0].Lines));
}

}  // namespace
