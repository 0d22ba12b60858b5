// The settings operations on a real ".\ZUB.INI" in a temporary current directory.
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/LayoutCodes.h"
#include "engine/SharedState.h"
#include "settings/FontStyle.h"
#include "settings/TextSettings.h"
#include "tests/support/Confinement.h"
#include "tests/support/TempDir.h"
#include "win/FileReason.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh temporary directory, made current, with the settings in memory
// scribbled over so that a read that does nothing shows.
class SettingsFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    Before = fs::current_path();
    fs::current_path(Dir.Path);
    for (auto& path : DataPaths) std::strcpy(path, "stale");
    BoxType = -1;
    LeadingNL = -1;
  }
  void TearDown() override { fs::current_path(Before); }

  std::string Ini() const { return Dir / "ZUB.INI"; }

  TTempDir Dir;
  fs::path Before;
};

TEST_F(SettingsFileTest, NoFileGivesEveryDefault) {
  EXPECT_FALSE(SettingsFileExists());
  LoadSettings();
  EXPECT_STREQ(DataPaths[AddressPath], "ZUBADR.TXT");
  EXPECT_STREQ(DataPaths[QuotePath], "ZUBDATA.TXT");
  EXPECT_STREQ(DataPaths[SignaturePath], "MYSIG.TXT");
  EXPECT_EQ(BoxType, BoxPlusMinus);
  EXPECT_EQ(LeadingNL, 1);
  char face[64] = "stale";
  EXPECT_EQ(LoadFontSettings(face), 10);
  EXPECT_STREQ(face, "Courier");
  EXPECT_FALSE(fs::exists(Ini()));  // reading creates nothing
}

// The text and line-end keys: absent or unknown values keep today's behaviour.
TEST_F(SettingsFileTest, TextKeysReadInAnyCaseAndFallBackToTodaysBehaviour) {
  struct TCase {
    const char* Lines;
    TCharset Charset;
    int WrapWidth;
    TLineEnds LineEnds;
  };
  const TCase cases[] = {
      {"", TCharset::Auto, 0, TLineEnds::CrLf},
      {"Charset=UTF-8\r\nWrapWidth=72\r\nLineEnds=LF\r\n", TCharset::Utf8, 72, TLineEnds::Lf},
      {"charset = utf-8\r\nlineends=lf\r\n", TCharset::Utf8, 0, TLineEnds::Lf},
      {"Charset=cp1252\r\nLineEnds=CRLF\r\n", TCharset::Cp1252, 0, TLineEnds::CrLf},
      {"Charset=AUTO\r\nWrapWidth=-5\r\n", TCharset::Auto, 0, TLineEnds::CrLf},
      {"Charset=latin1\r\nWrapWidth=abc\r\nLineEnds=CR\r\n", TCharset::Auto, 0, TLineEnds::CrLf},
      {"Charset=\"UTF-8\"\r\nLineEnds=\r\n", TCharset::Utf8, 0, TLineEnds::CrLf},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    Charset = TCharset::Cp1252;
    WrapWidth = 99;
    LineEnds = TLineEnds::Lf;
    WriteBytes("ZUB.INI", std::string("[Config]\r\n") + c.Lines);
    LoadSettings();
    EXPECT_EQ(Charset, c.Charset);
    EXPECT_EQ(WrapWidth, c.WrapWidth);
    EXPECT_EQ(LineEnds, c.LineEnds);
  }
}

// The keys added since: numbers outside their range, and unknown words, read as the default
// (or the largest the range admits); every row writes what it reads back.
TEST_F(SettingsFileTest, TextSettingsRowsReadInRangeAndWriteBackWhatTheyRead) {
  struct TCase {
    const char* Lines;
    TControls Controls;
    int MaxLines, MaxColumns, NoRepeat;
  };
  const TCase cases[] = {
      {"", TControls::Clean, 0, 0, 0},
      {"Controls=keep\r\nMaxLines=4\r\nMaxColumns=80\r\nNoRepeat=10\r\n", TControls::Keep, 4, 80, 10},
      {"controls = KEEP\r\nmaxlines=0x10\r\n", TControls::Keep, 16, 0, 0},
      {"Controls=strip\r\nMaxLines=-3\r\nMaxColumns=abc\r\nNoRepeat=99999\r\n", TControls::Clean, 0, 0, 1000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    Controls = TControls::Keep == c.Controls ? TControls::Clean : TControls::Keep;
    MaxLines = MaxColumns = NoRepeat = 7;
    WriteBytes("ZUB.INI", std::string("[Config]\r\n") + c.Lines);
    LoadSettings();
    EXPECT_EQ(Controls, c.Controls);
    EXPECT_EQ(MaxLines, c.MaxLines);
    EXPECT_EQ(MaxColumns, c.MaxColumns);
    EXPECT_EQ(NoRepeat, c.NoRepeat);
  }

  std::vector<int> read;
  TSettingsWrites writes;
  for (const TTextSetting& row : TextSettings()) {
    row.Set(row.Kind == TTextSetting::TKind::Choice ? static_cast<int>(row.Choices.size()) - 1 : row.Max);
    read.push_back(row.Get());
    AddTextSetting(writes, row);
  }
  ASSERT_TRUE(writes.Write());
  for (const TTextSetting& row : TextSettings()) row.Set(0);
  LoadSettings();
  std::size_t i = 0;
  for (const TTextSetting& row : TextSettings()) EXPECT_EQ(row.Get(), read[i++]) << row.Name;
  EXPECT_EQ(FindTextSetting("maxlines"), &TextSettings()[4]);
  EXPECT_EQ(FindTextSetting("Nothing"), nullptr);
}

TEST_F(SettingsFileTest, FileWithoutConfigSectionExistsAndGivesDefaults) {
  for (const char* content : {"", "[Other]\r\nBoxType=105\r\nFontName=Arial\r\n", "garbage\0\x01"}) {
    SCOPED_TRACE(content);
    WriteBytes("zub.ini", content);  // lower case: both spellings name it
    EXPECT_TRUE(SettingsFileExists());
    LoadSettings();
    EXPECT_STREQ(DataPaths[AddressPath], "ZUBADR.TXT");
    EXPECT_EQ(BoxType, BoxPlusMinus);
    char face[64];
    EXPECT_EQ(LoadFontSettings(face), 10);
    EXPECT_STREQ(face, "Courier");
  }
}

TEST_F(SettingsFileTest, StoredValuesAreHeldAsRead) {
  const std::string longPath(300, 'p');
  const std::string longFace(100, 'f');
  WriteBytes("ZUB.INI", "[Config]\r\nAdressData=\r\nQuoteData=" + longPath + "\r\nSigFile=C:\\OUT\\SIG.TXT\r\n"
                        "BoxType=150\r\nLeadingNL=2\r\nFontName=" + longFace + "\r\nFontSize=-13\r\n");
  LoadSettings();
  EXPECT_STREQ(DataPaths[AddressPath], "");  // present but empty: not the default
  EXPECT_EQ(std::string(DataPaths[QuotePath]), longPath);  // whole: far below the longest path
  EXPECT_STREQ(DataPaths[SignaturePath], "C:\\OUT\\SIG.TXT");
  EXPECT_EQ(BoxType, 150);   // not limited to the layout codes
  EXPECT_EQ(LeadingNL, 2);   // held as read
  char face[64];
  EXPECT_EQ(LoadFontSettings(face), -13);
  EXPECT_EQ(std::string(face), longFace.substr(0, 63));
}

// A path is read whole up to the longest there is; a longer one, or one holding a NUL, is
// refused, never cut into another name: its entry stays empty and the key is reported.
TEST_F(SettingsFileTest, PathsAreReadWholeOrRefusedNeverCut) {
  const std::string longest(4095, 'l');
  const std::string longer = "/home/ada/" + std::string(4086, 'x');  // 4,096 bytes
  WriteBytes("ZUB.INI", "[Config]\r\nAdressData=" + longest + "\r\nQuoteData=" + longer + "\r\nSigFile=" +
                            std::string(5000, 's') + "\r\nFontName=" + std::string(100, 'f') + "\r\n");
  const std::vector<TRefusedPath> refused = LoadSettings();
  EXPECT_EQ(std::string(DataPaths[AddressPath]), longest);
  EXPECT_STREQ(DataPaths[QuotePath], "");
  EXPECT_STREQ(DataPaths[SignaturePath], "");
  EXPECT_EQ(refused, (std::vector<TRefusedPath>{{&QuoteDataKey, TStoredPath::TooLong}, {&SigFileKey, TStoredPath::TooLong}}));
  EXPECT_EQ(StoredPathTitle(QuoteDataKey), "QuoteData=/home/ada/" + std::string(30, 'x') + "...");
  EXPECT_STREQ(StoredPathText(TStoredPath::TooLong), StoredPathTooLongText);

  char path[DataPathSize];
  EXPECT_EQ(ReadSettingPath(AdressDataKey, path), TStoredPath::Whole);
  EXPECT_EQ(std::string(path), longest);
  EXPECT_EQ(ReadSettingPath(SigFileKey, path), TStoredPath::TooLong);
  EXPECT_STREQ(path, "");
  fs::remove("ZUB.INI");
  EXPECT_EQ(ReadSettingPath(SigFileKey, path), TStoredPath::Whole);  // the default
  EXPECT_STREQ(path, "MYSIG.TXT");
  EXPECT_TRUE(LoadSettings().empty());
}

// A NUL inside a stored path (a hand-edited file) would end the name early: "MY" for
// "MY\0SIG.TXT". The path is refused and its title shows the NUL.
TEST_F(SettingsFileTest, APathHoldingANulIsRefusedAndShownWithIt) {
  const char ini[] = "[Config]\r\nSigFile=MY\0SIG.TXT\r\nQuoteData=\0\r\nAdressData=A.TXT\r\n";
  WriteBytes("ZUB.INI", std::string(ini, sizeof ini - 1));
  const std::vector<TRefusedPath> refused = LoadSettings();
  EXPECT_EQ(refused, (std::vector<TRefusedPath>{{&QuoteDataKey, TStoredPath::HoldsNul}, {&SigFileKey, TStoredPath::HoldsNul}}));
  EXPECT_STREQ(DataPaths[AddressPath], "A.TXT");
  EXPECT_STREQ(DataPaths[QuotePath], "");
  EXPECT_STREQ(DataPaths[SignaturePath], "");
  EXPECT_EQ(StoredPathTitle(SigFileKey), "SigFile=MY\\0SIG.TXT");
  EXPECT_EQ(StoredPathTitle(QuoteDataKey), "QuoteData=\\0");
  EXPECT_STREQ(StoredPathText(TStoredPath::HoldsNul), StoredPathHoldsNulText);
}

// ---- a settings file that is there but cannot be used ----

// The problem as its stop box says it: the text, then the line naming the file and why.
std::string Said(const TSettingsProblem& problem) {
  return problem.Text ? WithFileReason(problem.Text, problem.Name, problem.Reason) : "";
}

TEST_F(SettingsFileTest, ASettingsFileThatCannotBeUsedIsNamedWithItsReason) {
  const std::string settings = "[Config]\r\nBoxType=105\r\n";
  struct TCase {
    const char* Name;
    std::function<void()> Make;
    std::string Problem;
  } cases[] = {
      {"none", [] {}, ""},
      {"a directory", [] { fs::create_directory("ZUB.INI"); }, "Settings file cannot be read\nZUB.INI: Is a directory"},
      {"a named pipe", [] { mkfifo("ZUB.INI", 0644); }, "Settings file cannot be read\nZUB.INI: not a plain file"},
      {"exactly 1 MiB", [&] { WriteBytes("ZUB.INI", settings + std::string((1u << 20) - settings.size(), ';')); }, ""},
      {"one byte more", [&] { WriteBytes("ZUB.INI", settings + std::string((1u << 20) + 1 - settings.size(), ';')); },
       "Settings file too large (more than 1 MiB)\nZUB.INI: File too large"},
      {"spelled in small letters", [] { fs::create_directory("zub.ini"); }, "Settings file cannot be read\nzub.ini: Is a directory"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make();
    EXPECT_EQ(Said(SettingsFileProblem()), c.Problem);
    fs::remove("ZUB.INI");
    fs::remove("zub.ini");
  }
}

// Mode 000 keeps the file from every user but root: read as nobody, it is named with the
// system's reason, and the settings come from nowhere else.
TEST_F(SettingsFileTest, ASettingsFileWithoutReadPermissionIsNamedWithItsReason) {
  WriteBytes("ZUB.INI", "[Config]\r\nBoxType=105\r\n");
  chmod("ZUB.INI", 0);
  fs::permissions(Dir.Path, fs::perms::all);
  EXPECT_TRUE(RunUnprivileged([] { return Said(SettingsFileProblem()) == "Settings file cannot be read\nZUB.INI: Permission denied"; }));
  EXPECT_TRUE(RunUnprivileged([] { return !WriteSettingInt(BoxTypeKey, BoxPlate); }));
  chmod("ZUB.INI", 0644);
  EXPECT_EQ(ReadBytes(Ini()), "[Config]\r\nBoxType=105\r\n");
}

// A file over the limit is never held, and never written: a write that would take a file
// over it fails too, and both leave the file as it was.
TEST_F(SettingsFileTest, AFileOverTheLimitIsNeitherReadNorWritten) {
  const std::string over = "[Config]\r\nBoxType=105\r\n;" + std::string(1u << 20, 'c');
  WriteBytes("ZUB.INI", over);
  LoadSettings();
  EXPECT_EQ(BoxType, BoxPlusMinus);
  EXPECT_FALSE(WriteSettingInt(BoxTypeKey, BoxPlate));
  EXPECT_TRUE(ReadBytes(Ini()) == over);

  const std::string full = "[Config]\r\nBoxType=105\r\n;" + std::string((1u << 20) - 30, 'c');
  WriteBytes("ZUB.INI", full);
  LoadSettings();
  EXPECT_EQ(BoxType, BoxPlate);
  EXPECT_FALSE(WriteSettingText(FontNameKey, "Liberation Mono"));
  EXPECT_TRUE(ReadBytes(Ini()) == full);
}

TEST_F(SettingsFileTest, IntegersWrapToSixteenBits) {
  WriteBytes("ZUB.INI", "[Config]\r\nBoxType=65637\r\nLeadingNL=-1\r\n");
  LoadSettings();
  EXPECT_EQ(BoxType, BoxPlusMinus);  // 65637 - 65536
  EXPECT_EQ(LeadingNL, -1);
}

TEST_F(SettingsFileTest, FontSettingsWriteAndReadBack) {
  SaveFontSettings("Courier New", -13);
  EXPECT_EQ(ReadBytes(Ini()), "[Config]\r\nFontName=Courier New\r\nFontSize=-13\r\n");
  EXPECT_TRUE(SettingsFileExists());
  char face[64];
  EXPECT_EQ(LoadFontSettings(face), -13);
  EXPECT_STREQ(face, "Courier New");

  SaveFontSettings("Liberation Mono", 16);
  EXPECT_EQ(ReadBytes(Ini()), "[Config]\r\nFontName=Liberation Mono\r\nFontSize=16\r\n");
  EXPECT_EQ(LoadFontStyle(), TFontStyle{});  // no style kept: regular

  // The style, in words, goes beside them and reads back as it was.
  const TFontStyle boldItalic{700, true, false, false};
  SaveFontSettings("Liberation Mono", 16, &boldItalic);
  EXPECT_EQ(ReadBytes(Ini()), "[Config]\r\nFontName=Liberation Mono\r\nFontSize=16\r\nFontStyle=Bold Italic\r\n");
  EXPECT_EQ(LoadFontStyle(), boldItalic);
}

// The style's words both ways: every weight by its nearest name, the effects in their order,
// and hand-written words in any case, unknown ones passed over.
TEST(FontStyle, WordsNameTheStyleBothWays) {
  const struct {
    TFontStyle Style;
    const char* Text;
  } cases[] = {
      {{}, "Regular"},
      {{700, false, false, false}, "Bold"},
      {{400, true, false, false}, "Italic"},
      {{300, true, true, true}, "Light Italic Underline StrikeOut"},
      {{900, false, false, true}, "Black StrikeOut"},
      {{100, false, false, false}, "Thin"},
      {{600, false, true, false}, "SemiBold Underline"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontStyleText(c.Style), c.Text);
    EXPECT_EQ(FontStyleFromText(c.Text), c.Style) << c.Text;
  }
  EXPECT_EQ(FontStyleText({650, false, false, false}), "SemiBold");  // a weight between names: the nearer
  EXPECT_EQ(FontStyleFromText("  bold   OBLIQUE wide"), (TFontStyle{700, true, false, false}));
  EXPECT_EQ(FontStyleFromText(""), TFontStyle{});
}

TEST_F(SettingsFileTest, EveryKeyWrittenReadsBackIntoMemory) {
  ASSERT_TRUE(WriteSettingText(AdressDataKey, "adr file.txt"));
  ASSERT_TRUE(WriteSettingText(QuoteDataKey, "..\\quotes\\ZUBDATA.TXT"));
  ASSERT_TRUE(WriteSettingText(SigFileKey, "/home/u/.signature"));
  ASSERT_TRUE(WriteSettingInt(BoxTypeKey, BoxThreeLines));
  ASSERT_TRUE(WriteSettingText(LeadingNLKey, "0"));
  EXPECT_EQ(ReadBytes(Ini()),
            "[Config]\r\nAdressData=adr file.txt\r\nQuoteData=..\\quotes\\ZUBDATA.TXT\r\n"
            "SigFile=/home/u/.signature\r\nBoxType=107\r\nLeadingNL=0\r\n");
  LoadSettings();
  EXPECT_STREQ(DataPaths[AddressPath], "adr file.txt");
  EXPECT_STREQ(DataPaths[QuotePath], "..\\quotes\\ZUBDATA.TXT");
  EXPECT_STREQ(DataPaths[SignaturePath], "/home/u/.signature");
  EXPECT_EQ(BoxType, BoxThreeLines);
  EXPECT_EQ(LeadingNL, 0);

  char buf[256];
  EXPECT_EQ(ReadSettingText(SigFileKey, buf), 18);
  EXPECT_STREQ(buf, "/home/u/.signature");
  EXPECT_EQ(ReadSettingInt(BoxTypeKey), BoxThreeLines);
}

TEST_F(SettingsFileTest, HandEditedFileKeepsItsOtherBytes) {
  const std::string before = "\xEF\xBB\xBF; my settings\n[config]\nadressdata = a.txt\nFontSize=9\n; end\n[Other]\nX=1\n";
  WriteBytes("ZUB.INI", before);
  SaveFontSettings("Courier", 12);
  EXPECT_EQ(ReadBytes(Ini()),
            "\xEF\xBB\xBF; my settings\n[config]\nadressdata = a.txt\nFontSize=12\nFontName=Courier\r\n; end\n"
            "[Other]\nX=1\n");
  LoadSettings();
  EXPECT_STREQ(DataPaths[AddressPath], "a.txt");
}

TEST_F(SettingsFileTest, ReadOnlySettingsFileStaysUnchanged) {
  const std::string content = "[Config]\r\nFontName=Courier\r\nFontSize=10\r\n";
  WriteBytes("ZUB.INI", content);
  chmod("ZUB.INI", 0444);
  EXPECT_FALSE(WriteSettingText(AdressDataKey, "new.txt"));
  EXPECT_FALSE(WriteSettingInt(FontSizeKey, 20));
  SaveFontSettings("Arial", 20);  // fails silently, as the window expects
  EXPECT_EQ(ReadBytes(Ini()), content);
  char face[64];
  EXPECT_EQ(LoadFontSettings(face), 10);
  EXPECT_STREQ(face, "Courier");
}

TEST_F(SettingsFileTest, SymlinkedSettingsFileWrittenThrough) {
  fs::create_directory("conf");
  WriteBytes("conf/zub.ini", "[Config]\r\nFontSize=10\r\n");
  fs::create_symlink("conf/zub.ini", "ZUB.INI");
  SaveFontSettings("Courier", 11);
  EXPECT_TRUE(fs::is_symlink("ZUB.INI"));
  EXPECT_EQ(ReadBytes("conf/zub.ini"), "[Config]\r\nFontSize=11\r\nFontName=Courier\r\n");
}

TEST_F(SettingsFileTest, DirectoryNamedLikeTheSettingsFile) {
  // Something of that name exists, so this is no first run; reads fall back to the defaults
  // and writes fail without touching it.
  fs::create_directory("ZUB.INI");
  EXPECT_TRUE(SettingsFileExists());
  LoadSettings();
  EXPECT_EQ(BoxType, BoxPlusMinus);
  EXPECT_FALSE(WriteSettingInt(BoxTypeKey, BoxPlate));
  EXPECT_TRUE(fs::is_directory("ZUB.INI"));
}

TEST_F(SettingsFileTest, RestoreStartupDirectoryAfterMovingAway) {
  fs::create_directory("elsewhere");
  WriteBytes("MYSIG.TXT", "");
  SaveStartupDirectory();
  EXPECT_EQ(StartupDirectory.Drive, 3);
  EXPECT_EQ(fs::path(StartupDirectory.Path), fs::canonical(Dir.Path));

  fs::current_path("elsewhere");  // as a file dialog leaves it
  RestoreStartupDirectory();
  EXPECT_EQ(fs::current_path(), fs::canonical(Dir.Path));
  // The next write goes to the start-up directory's file; relative paths name files there.
  ASSERT_TRUE(WriteSettingText(SigFileKey, "MYSIG.TXT"));
  EXPECT_TRUE(fs::exists(Dir / "ZUB.INI"));
  EXPECT_FALSE(fs::exists(Dir / "elsewhere/ZUB.INI"));
  EXPECT_TRUE(fs::exists("MYSIG.TXT"));

  // From a directory that has gone away in the meantime, too.
  fs::current_path("elsewhere");
  fs::remove(Dir / "elsewhere");
  RestoreStartupDirectory();
  EXPECT_EQ(fs::current_path(), fs::canonical(Dir.Path));
}

TEST_F(SettingsFileTest, StartupDirectoryTooLongForItsBufferIsStillRestored) {
  std::string deep = Dir.Path.string();
  while (deep.size() < 400) {
    deep += "/a-rather-long-directory-name";
    fs::create_directory(deep);
  }
  fs::current_path(deep);
  SaveStartupDirectory();
  fs::current_path(Dir.Path);
  RestoreStartupDirectory();
  EXPECT_EQ(fs::current_path(), fs::canonical(deep));
}

// ---- the settings file read once per load, not once per key ----

// Bytes this process has read through read() and its kind so far.
std::size_t BytesRead() {
  std::string io = ReadBytes("/proc/self/io");
  const auto at = io.find("rchar: ");
  return at == std::string::npos ? 0 : std::stoul(io.substr(at + 7));
}

class SettingsReadOnce : public SettingsFileTest {
protected:
  // A settings file of some 512 KB (a large section of something else after "Config").
  void WriteLargeIni(const std::string& sigFile) {
    WriteBytes(Ini(), "[Config]\r\nAdressData=A.TXT\r\nQuoteData=Q.TXT\r\nSigFile=" + sigFile +
                          "\r\nBoxType=105\r\nLeadingNL=0\r\nFontName=Arial\r\nFontSize=-13\r\n[Other]\r\nPad=" +
                          std::string(Size, 'p') + "\r\n");
  }
  static constexpr std::size_t Size = 512u << 10;
};

TEST_F(SettingsReadOnce, LoadingEveryKeyReadsTheFileOnce) {
  if (BytesRead() == 0) GTEST_SKIP() << "no /proc/self/io here";
  WriteLargeIni("S.TXT");
  char face[64];
  const std::size_t before = BytesRead();
  {
    TSettingsReadOnce once;
    LoadSettings();
    EXPECT_EQ(LoadFontSettings(face), -13);
  }
  EXPECT_LT(BytesRead() - before, Size * 3 / 2) << "seven keys, one reading";
  EXPECT_STREQ(DataPaths[SignaturePath], "S.TXT");
  EXPECT_EQ(BoxType, 105);
  EXPECT_STREQ(face, "Arial");

  // On its own each load reads the file once too.
  const std::size_t alone = BytesRead();
  LoadSettings();
  EXPECT_LT(BytesRead() - alone, Size * 3 / 2) << "five keys, one reading";
}

// What is written within a scope, or changed by someone else, is what the next read gives.
TEST_F(SettingsReadOnce, ReadsAfterAChangeSeeTheChange) {
  WriteLargeIni("FIRST.TXT");
  TSettingsReadOnce once;
  LoadSettings();
  EXPECT_STREQ(DataPaths[SignaturePath], "FIRST.TXT");
  ASSERT_TRUE(WriteSettingText(SigFileKey, "SECOND.TXT"));
  LoadSettings();
  EXPECT_STREQ(DataPaths[SignaturePath], "SECOND.TXT");
  WriteLargeIni("THIRD.TXT");  // the same size, by another hand
  LoadSettings();
  EXPECT_STREQ(DataPaths[SignaturePath], "THIRD.TXT");
  fs::remove(Ini());
  LoadSettings();
  EXPECT_STREQ(DataPaths[SignaturePath], "MYSIG.TXT");
}

}  // namespace
