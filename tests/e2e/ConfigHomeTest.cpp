// The desktop start: ZUB works in $XDG_CONFIG_HOME/zub, made when missing and given a quote
// file and an address file on a first start, and never scatters files at the top of $HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;
const std::string Examples = ZUB_EXAMPLES_DIR;

std::string FullName() {
  const passwd* pw = getpwuid(getuid());
  std::string name = pw && pw->pw_gecos ? pw->pw_gecos : "";
  name = name.substr(0, name.find(','));
  return name.empty() && pw ? pw->pw_name : name;
}

std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct THomeCase {
  const char* Name;
  bool XdgSet;          // XDG_CONFIG_HOME names an absolute directory
  const char* XdgValue; // when not set: "" (unset) or a relative value, which is ignored
};

void PrintTo(const THomeCase& c, std::ostream* os) { *os << c.Name; }

class DesktopStart : public testing::TestWithParam<THomeCase> {};

TEST_P(DesktopStart, FirstStartMakesAWorkingHome) {
  const THomeCase& c = GetParam();
  TTempDir home, elsewhere;
  const std::string xdg = home / "xdg";
  std::vector<std::string> env = {"HOME=" + home.Path.string()};
  env.push_back(c.XdgSet ? "XDG_CONFIG_HOME=" + xdg : *c.XdgValue ? std::string("XDG_CONFIG_HOME=") + c.XdgValue
                                                                    : std::string("XDG_CONFIG_HOME"));
  const std::filesystem::path zubHome = c.XdgSet ? xdg + "/zub" : home / ".config/zub";

  TRunResult r = RunProgram(Program, {"--desktop", "SILENT"}, elsewhere.Path.string(), env);

  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("WELCOME TO ZUB"), std::string::npos) << r.Err;
  ASSERT_TRUE(std::filesystem::is_directory(zubHome));
  struct stat st {};
  ASSERT_EQ(stat(zubHome.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);  // private, as the settings home should be
  EXPECT_EQ(ReadBytes(zubHome / "ZUBDATA.TXT"), ReadBytes(Examples + "/ZUBDATA.TXT"));
  EXPECT_EQ(ReadBytes(zubHome / "ZUBADR.TXT"), FullName() + "\n");
  // The signature with the defaults: the name, one of the example quotes.
  const std::string sig = ReadBytes(zubHome / "MYSIG.TXT");
  EXPECT_NE(sig.find("| " + FullName() + " "), std::string::npos) << sig;
  EXPECT_EQ(Entries(zubHome), (std::vector<std::string>{"MYSIG.TXT", "ZUB.INI", "ZUBADR.TXT", "ZUBDATA.TXT"}));
  // Nothing at the top of the home, nothing where ZUB was started.
  EXPECT_EQ(Entries(home.Path), (std::vector<std::string>{c.XdgSet ? "xdg" : ".config"}));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path));
}

INSTANTIATE_TEST_SUITE_P(Homes, DesktopStart,
                         testing::Values(THomeCase{"XdgConfigHome", true, ""},
                                         THomeCase{"DefaultConfigHome", false, ""},
                                         THomeCase{"RelativeXdgIsIgnored", false, "relative/cfg"}),
                         [](const auto& p) { return std::string(p.param.Name); });

// An automatic run that finds the desktop's home without settings writes the first start's
// there, as the welcome confirmed as it opens would (the font for 96 dots per inch), and says
// so in one line (PRINT in none); every later run is quiet. A plain directory is not a home
// ZUB made: its first-run notice comes at every run.
TEST(DesktopStart, AutomaticRunsSayTheFirstStartOnce) {
  const std::string firstSettings =
      "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\nBoxType=101\r\n"
      "LeadingNL=1\r\nFontName=Courier\r\nFontSize=13\r\n";
  for (const char* mode : {"SILENT", "AUTO", "PRINT"}) {
    SCOPED_TRACE(mode);
    TTempDir home;
    const std::vector<std::string> env = {"HOME=" + home.Path.string(), "XDG_CONFIG_HOME"};
    const std::filesystem::path zubHome = home.Path / ".config/zub";
    const TRunResult first = RunProgram(Program, {"--desktop", mode}, "/", env);
    EXPECT_EQ(first.Status, 0) << first.Err;
    EXPECT_EQ(ReadBytes(zubHome / "ZUB.INI"), firstSettings);
    if (std::string(mode) == "PRINT")
      EXPECT_EQ(first.Err, "");
    else
      EXPECT_EQ(first.Err, "zub: WELCOME TO ZUB: Please configure ZUB ... (ZUB.INI was written in " +
                               zubHome.string() + " with the default settings; zub --desktop opens the options dialog)\n");
    for (int run = 2; run <= 3; ++run) {
      const TRunResult later = RunProgram(Program, {"--desktop", mode}, "/", env);
      EXPECT_EQ(later.Status, 0) << later.Err;
      EXPECT_EQ(later.Err, "") << "run " << run;
    }
    EXPECT_EQ(ReadBytes(zubHome / "ZUB.INI"), firstSettings);
  }

  TTempDir plain;
  for (const char* name : {"ZUBADR.TXT", "ZUBDATA.TXT"})
    WriteBytes(plain / name, ReadBytes(Examples + "/" + name));
  for (int run = 1; run <= 2; ++run) {
    const TRunResult r = RunProgram(Program, {"-C", plain.Path.string(), "SILENT"}, "/");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Err.find("WELCOME TO ZUB"), std::string::npos) << "run " << run << ": " << r.Err;
    EXPECT_FALSE(std::filesystem::exists(plain / "ZUB.INI"));
  }
}

// Files that are there are the user's: a later start, or a first start beside the user's own
// data files, changes none of them.
TEST(DesktopStart, KeepsWhatIsThere) {
  TTempDir home;
  const std::filesystem::path zubHome = home.Path / ".config/zub";
  std::filesystem::create_directories(zubHome);
  WriteBytes(zubHome / "ZUBADR.TXT", "Ada Quill\n");
  WriteBytes(zubHome / "ZUBDATA.TXT", "Mine\n");
  const std::vector<std::string> env = {"HOME=" + home.Path.string(), "XDG_CONFIG_HOME"};

  TRunResult first = RunProgram(Program, {"--desktop", "PRINT"}, "/", env);

  EXPECT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(first.Out, "\n+-----------+\n| Ada Quill |\n+-----------+\n| Mine      |\n+-----------+\n");
  EXPECT_EQ(ReadBytes(zubHome / "ZUBADR.TXT"), "Ada Quill\n");
  EXPECT_EQ(ReadBytes(zubHome / "ZUBDATA.TXT"), "Mine\n");

  // With settings there, no file is added even where a data file is missing.
  WriteBytes(zubHome / "ZUB.INI", "[Config]\r\nQuoteData=QUOTES.TXT\r\n");
  std::filesystem::remove(zubHome / "ZUBDATA.TXT");
  TRunResult later = RunProgram(Program, {"--desktop", "SILENT"}, "/", env);
  EXPECT_EQ(later.Status, 1);
  EXPECT_NE(later.Err.find("Cant find quote file,"), std::string::npos) << later.Err;
  EXPECT_FALSE(std::filesystem::exists(zubHome / "ZUBDATA.TXT"));
  EXPECT_FALSE(std::filesystem::exists(zubHome / "QUOTES.TXT"));
}

TEST(DesktopStart, AHomeThatCannotBeMadeIsSaid) {
  TTempDir home;
  WriteBytes(home / ".config", "a file where the folder belongs\n");

  TRunResult r = RunProgram(Program, {"--desktop", "SILENT"}, "/", {"HOME=" + home.Path.string(), "XDG_CONFIG_HOME"});

  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("zub: cannot work in the settings home: " + (home / ".config/zub")), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
}

}  // namespace
