// Start-up on the real Qt backend (offscreen): the order of its messages and dialogs on a
// first run, the data and font steps, and what the automatic modes do with a display.
#include "settings/ConfigDialog.h"
#include "tests/app/AppHarness.h"

#include <cstring>

#include "engine/LineList.h"
#include "engine/SharedState.h"
#include "engine/TextCharset.h"
#include "resources/ZubIds.h"
#include "settings/TextOptionsTemplate.h"
#include "settings/TextSettings.h"
#include "tests/support/DialogSteps.h"

namespace {

// The welcome, and the line after it naming the directory the files live in.
void ExpectWelcome(ModalScript& script) {
  script.Expect(TModalKind::MessageBox, [](const TModalInfo& m) {
    EXPECT_EQ(m.Text, "Please configure ZUB ...\n\nFiles in " + std::string(StartupDirectory.Path));
    EXPECT_EQ(m.Title, "WELCOME TO ZUB");
    EXPECT_EQ(m.Flags, static_cast<UINT>(MB_OK));
  }).PressOk();
}
constexpr const char* Warning = "Sorry, you dont have created\na valid configuration!";
// The start-up's messages, each followed by the file and the reason its load found.
constexpr const char* NoAddress = "Cant find address file,\nPlease check configuration\nZUBADR.TXT: No such file or directory";
constexpr const char* NoQuotes = "Cant find quote file,\nPlease check configuration\nZUBDATA.TXT: No such file or directory";

void ExpectOptionsDialog(ModalScript& script, int button) {
  script.Expect(TModalKind::Dialog).Do([button](const TModalInfo& m) {
    ASSERT_NE(m.Dialog, nullptr);
    EXPECT_STREQ(m.Dialog->GetResId(), "OPTDIALOG");
    EXPECT_EQ(m.Title, "ZUB Configuration");
    m.Dialog->SendCommand(button);  // IDC_OK: the dialog's OK; IDCANCEL: Cancel
  });
}

TEST(Startup, FirstRunCancelledWarnsThenStopsAtTheMissingAddressFile) {
  TProgramDir dir;
  ModalScript script;
  ExpectWelcome(script);
  ExpectOptionsDialog(script, IDCANCEL);
  script.ExpectBox(Warning, "WARNING", MB_ICONSTOP);
  script.ExpectBox(NoAddress, "ZUB Startup", MB_ICONSTOP);

  bool shown = false;
  const int status = RunZub(RunInteractive, [&](TZUBWindow& w) {
    shown = true;
    EXPECT_TRUE(w.IsWindow());       // a start-up that ended early leaves the window open
    // The display font is made all the same, so the preview is in it once the files exist.
    ASSERT_NE(w.DisplayFont, nullptr);
    EXPECT_STREQ(w.DisplayFont->GetLogFont().lfFaceName, "Courier");
    EXPECT_EQ(FontData.Flags, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FORCEFONTEXIST);
    w.CloseWindow(0);
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(dir.Exists("ZUB.INI"));
}

// The first start's preview font: a 13-pixel cell at 96 dots per inch, scaled with the screen.
TEST(Startup, FirstFontCellScalesWithTheScreen) {
  for (auto [dpi, cell] : {std::pair{96, 13}, {120, 16}, {144, 20}, {192, 26}, {72, 10}}) {
    EXPECT_EQ(FirstFontCellHeight(dpi), cell) << dpi << " dpi";
  }
}

TEST(Startup, FirstRunConfirmedGoesOnWithTheSettingsJustWritten) {
  TProgramDir dir;
  dir.WriteData();
  ModalScript script;
  ExpectWelcome(script);
  ExpectOptionsDialog(script, IDC_OK);

  const int status = RunZub(RunInteractive, [&](TZUBWindow& w) {
    EXPECT_TRUE(dir.Exists("ZUB.INI"));
    ASSERT_NE(w.DisplayFont, nullptr);
    // A readable preview font: a cell of 13 pixels on the offscreen platform's 96 dots per inch.
    EXPECT_EQ(w.DisplayFont->GetLogFont().lfHeight, 13);
    const std::string ini = dir.Read("ZUB.INI");
    EXPECT_EQ(SettingLine(ini, "FontName"), "FontName=Courier");
    EXPECT_EQ(SettingLine(ini, "FontSize"), "FontSize=13");
    ASSERT_NE(AddressLines, nullptr);
    EXPECT_STREQ(AddressLines->text(), "Elm Rd.");
    ASSERT_NE(QuoteLines, nullptr);
    EXPECT_STREQ(QuoteLines->text(), "Good day");
    w.CloseWindow(0);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(script.Taken(), 2u);  // no warning
}

// A first start is configured whole or not at all: the Text Options dialog's OK, reached from
// the first start's options dialog, writes nothing by itself, nor does a failed check of OK;
// a Cancel then leaves no settings file, and the next start welcomes the user again, where the
// options dialog's OK writes the Text Options' rows with the five keys and the readable font.
TEST(Startup, FirstRunIsConfiguredWholeByTheOptionsDialogsOk) {
  TProgramDir dir;
  dir.WriteData();
  const std::size_t charset = static_cast<std::size_t>(FindTextSetting("Charset") - TextSettings().data());
  const auto textOptionsUtf8 = [&](ModalScript& script) {
    script.Expect(TModalKind::Dialog, [](const TModalInfo& m) { EXPECT_STREQ(m.Dialog->GetResId(), TextOptionsName); })
        .Do([&](const TModalInfo& m) {
          Click(m, TextSettingControl(charset, 1));  // UTF-8
          EXPECT_FALSE(dir.Exists("ZUB.INI"));
        })
        .Press(IDOK);
  };
  {
    ModalScript script;
    ExpectWelcome(script);
    script.Expect(TModalKind::Dialog)
        .Press(IDC_TEXTOPTIONS)
        .Do([&](const TModalInfo& m) {
          EXPECT_FALSE(dir.Exists("ZUB.INI")) << "written by the Text Options dialog's OK";
          Paste(m, IDC_QUOTESEDIT, "none.q");
        })
        .Press(IDC_OK)
        .Do([&](const TModalInfo&) { EXPECT_FALSE(dir.Exists("ZUB.INI")) << "written by a failed check"; })
        .PressCancel();
    textOptionsUtf8(script);
    script.ExpectBox("Quote File does not exist, please check!\nnone.q: No such file or directory", "none.q",
                     MB_ICONSTOP);
    script.ExpectBox(Warning, "WARNING", MB_ICONSTOP);
    EXPECT_EQ(RunZub(RunInteractive, [&](TZUBWindow& w) {
                EXPECT_EQ(Charset, TCharset::Auto);  // the defaults, as the warning says
                EXPECT_FALSE(dir.Exists("ZUB.INI"));
                // Configured later from the menu, the settings file gets the readable font too,
                // and the preview is in it at once.
                ModalScript later;
                later.Expect(TModalKind::Dialog).Press(IDC_OK);
                w.SendCommand(CM_CONFIGURE);
                EXPECT_TRUE(later.Finished());
                EXPECT_EQ(SettingLine(dir.Read("ZUB.INI"), "FontSize"), "FontSize=13");
                ASSERT_NE(w.DisplayFont, nullptr);
                EXPECT_EQ(w.DisplayFont->GetLogFont().lfHeight, 13);
                w.CloseWindow(0);
              }),
              0);
    EXPECT_TRUE(script.Finished());
    std::filesystem::remove(dir / "ZUB.INI");
  }
  // The next start is a first start again.
  ModalScript script;
  ExpectWelcome(script);
  script.Expect(TModalKind::Dialog).Press(IDC_TEXTOPTIONS).Press(IDC_OK);
  textOptionsUtf8(script);
  EXPECT_EQ(RunZub(RunInteractive, [](TZUBWindow& w) {
              EXPECT_EQ(Charset, TCharset::Utf8);
              w.CloseWindow(0);
            }),
            0);
  EXPECT_EQ(script.Taken(), 3u);  // no warning
  const std::string ini = dir.Read("ZUB.INI");
  EXPECT_EQ(SettingLine(ini, "AdressData"), "AdressData=ZUBADR.TXT");
  EXPECT_EQ(SettingLine(ini, "Charset"), "Charset=UTF-8");
  EXPECT_EQ(SettingLine(ini, "FontSize"), "FontSize=13");
}

TEST(Startup, MissingQuoteFileStopsEvenSilentAndLeavesTheWindowOpen) {
  TProgramDir dir;
  dir.WriteSettings();
  dir.Write("ZUBADR.TXT", "Bonn\n");
  ModalScript script;
  script.ExpectBox(NoQuotes, "ZUB Startup", MB_ICONSTOP);

  bool shown = false;
  const int status = RunZub(RunSilent, [&](TZUBWindow& w) {
    shown = true;
    EXPECT_NE(w.DisplayFont, nullptr);
    // No WM_CLOSE was posted: the window is still there once the loop would run.
    w.PaintNow();
    EXPECT_TRUE(w.IsWindow());
    w.CloseWindow(0);
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(dir.Exists("MYSIG.TXT"));
}

// The display font: the stored face and height as they stand, and FontData filled from it.
struct TFontCase {
  const char* Name;
  std::string Keys;
  const char* Face;
  int Height;
};

void PrintTo(const TFontCase& c, std::ostream* os) { *os << c.Name; }

const char* ModeName(std::int16_t mode) {
  return mode == RunAuto ? "AUTO" : mode == RunSilent ? "SILENT" : "Interactive";
}

// One program run per process: each case is a test of its own.
class StartupFont : public testing::TestWithParam<std::tuple<TFontCase, std::int16_t>> {};

TEST_P(StartupFont, MadeFromTheSettingsInEveryMode) {
  const auto& [font, mode] = GetParam();
  {
    TProgramDir dir;
    dir.WriteSettings(BoxPlusMinus, 1, font.Keys);
    dir.WriteData();
    ModalScript script;
    if (mode == RunAuto) script.ExpectBox("Good day\n", "Todays Signature File:", MB_OK);

    const int status = RunZub(mode, [&](TZUBWindow& w) {
      ASSERT_NE(w.DisplayFont, nullptr);
      const LOGFONT& lf = w.DisplayFont->GetLogFont();
      EXPECT_STREQ(lf.lfFaceName, font.Face);
      EXPECT_EQ(lf.lfHeight, font.Height);
      EXPECT_EQ(lf.lfWeight, FW_NORMAL);
      EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
      EXPECT_EQ(std::memcmp(&FontData.LogFont, &lf, sizeof lf), 0);
      EXPECT_EQ(FontData.Flags, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FORCEFONTEXIST);
      EXPECT_EQ(FontData.Flags, 0x10141u);
      EXPECT_EQ(FontData.FontType, SCREEN_FONTTYPE);
      EXPECT_EQ(FontData.DC, nullptr);
      EXPECT_EQ(FontData.Style, nullptr);
      EXPECT_EQ(FontData.SizeMin, 0);
      EXPECT_EQ(FontData.SizeMax, 0);
      if (mode == RunInteractive) w.CloseWindow(0);
    });
    EXPECT_EQ(status, 0);
    // The automatic modes made the font before composing, and wrote the file.
    EXPECT_EQ(dir.Exists("MYSIG.TXT"), mode != RunInteractive);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StartupFont,
    testing::Combine(
        testing::Values(TFontCase{"Defaults", "", "Courier", 10},
                        TFontCase{"NegativeHeight", "FontName=Liberation Mono\r\nFontSize=-13\r\n", "Liberation Mono", -13},
                        TFontCase{"PositiveHeight", "FontSize=24\r\n", "Courier", 24}),
        testing::Values(RunInteractive, RunAuto, RunSilent)),
    [](const auto& p) {
      return std::string(std::get<0>(p.param).Name) + "_" + ModeName(std::get<1>(p.param));
    });

TEST(Startup, FontThatCannotBeMadeLeavesNoDisplayFontAndGoesOn) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0, "FontSize=99999\r\n");
  dir.WriteData();
  ModalScript script;
  script.ExpectBox("Font Error", "", MB_OK);

  const int status = RunZub(RunSilent, [&](TZUBWindow& w) { EXPECT_EQ(w.DisplayFont, nullptr); });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(dir.Exists("MYSIG.TXT"));
}

// The automatic modes with a display: the file is written before the report, the report is
// the whole record, and a failed save replaces the report with its own stop box.
TEST(Startup, AutoReportsTheRecordAfterWritingTheFile) {
  TProgramDir dir;
  dir.WriteSettings(BoxRaw, 0);
  dir.WriteData({"Well begun\nis half done.\n  -- Aristotle"});
  ModalScript script;
  script.Expect(TModalKind::MessageBox).Do([&](const TModalInfo& m) {
    EXPECT_EQ(m.Title, "Todays Signature File:");
    EXPECT_EQ(m.Text, "Well begun\nis half done.\n  -- Aristotle\n");
    EXPECT_EQ(m.Flags, MB_OK);
    EXPECT_EQ(dir.Read("MYSIG.TXT"), " \r\nElm Rd.\r\nBonn\r\n \r\nWell begun\r\nis half done.\r\n  -- Aristotle\r\n");
    ModalScript::Accept(m);
  });
  bool shown = false;
  const int status = RunZub(RunAuto, [&](TZUBWindow&) { shown = true; });
  EXPECT_TRUE(shown);  // shown, then closed by the posted WM_CLOSE
  EXPECT_EQ(status, 0);
}

class StartupSaveFailure : public testing::TestWithParam<std::int16_t> {};

TEST_P(StartupSaveFailure, StopBoxTitledWithThePathAndStatusOne) {
  TProgramDir dir;
  dir.WriteSettings();
  dir.WriteData();
  dir.Write("MYSIG.TXT", "old\r\n");
  std::filesystem::permissions(dir / "MYSIG.TXT", std::filesystem::perms(0444));
  ModalScript script;
  script.ExpectBox(std::string(CantWriteOutputText) + "\nMYSIG.TXT: Permission denied", "MYSIG.TXT", MB_ICONSTOP);

  const int status = RunZub(GetParam(), nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(dir.Read("MYSIG.TXT"), "old\r\n");
  EXPECT_EQ(script.Taken(), 1u);  // no report
}

INSTANTIATE_TEST_SUITE_P(Modes, StartupSaveFailure, testing::Values(RunAuto, RunSilent),
                         [](const auto& p) { return std::string(p.param == RunAuto ? "AUTO" : "SILENT"); });

TEST(Startup, MainWindowHasItsTitleMenuIconAndAccelerators) {
  TProgramDir dir;
  dir.WriteSettings();
  dir.WriteData();
  const int status = RunZub(RunInteractive, [](TZUBWindow& w) {
    EXPECT_EQ(w.GetTitle(), "ZUB - Quillmate");
    ASSERT_NE(w.GetMenu(), nullptr);
    EXPECT_STREQ(w.GetMenu()->Name, "COMMANDS");
    ASSERT_NE(w.GetIcon(), nullptr);
    EXPECT_STREQ(w.GetIcon()->Name, "ZUBICON");
    ASSERT_NE(w.GetAccelerators(), nullptr);
    EXPECT_STREQ(w.GetAccelerators()->Name, "COMMANDS");
    EXPECT_EQ(SaveRequested, 0);
    EXPECT_TRUE(w.CanClose());
    w.CloseWindow(0);
  });
  EXPECT_EQ(status, 0);
}

// A block beyond 4 MiB: a stop box titled with its file. Interactive use keeps the window
// open for the user to configure another file; SILENT ends with status 1, writing nothing.
class StartupTooLarge : public testing::TestWithParam<std::tuple<std::int16_t, bool>> {};

TEST_P(StartupTooLarge, IsSaidAndEndsOnlyTheAutomaticModes) {
  const auto& [mode, address] = GetParam();
  TProgramDir dir;
  dir.WriteSettings();
  dir.WriteData();
  dir.Write(address ? "ZUBADR.TXT" : "ZUBDATA.TXT", std::string(std::size_t{5} << 20, '\n'));
  ModalScript script;
  script.ExpectBox(address ? AddressTooLargeText : QuoteTooLargeText, address ? "ZUBADR.TXT" : "ZUBDATA.TXT",
                   MB_ICONSTOP);
  bool open = false;
  const int status = RunZub(mode, [&](TZUBWindow& w) {
    EXPECT_EQ(address ? AddressLines : QuoteLines, nullptr);
    open = w.IsWindow();
    if (mode == RunInteractive) w.CloseWindow(0);
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(status, mode == RunInteractive ? 0 : 1);
  EXPECT_FALSE(dir.Exists("MYSIG.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupTooLarge,
                         testing::Combine(testing::Values(RunInteractive, RunSilent), testing::Bool()),
                         [](const auto& p) {
                           return std::string(ModeName(std::get<0>(p.param))) +
                                  (std::get<1>(p.param) ? "_Address" : "_Quote");
                         });

// A settings file that cannot be used is said in a stop box before anything else. The
// automatic modes end with status 1; interactive use keeps the window, and closing it (which
// writes the window's place) leaves the file as it was.
class StartupUnusableSettings : public testing::TestWithParam<std::tuple<std::int16_t, bool>> {};

TEST_P(StartupUnusableSettings, IsSaidAndTheFileIsNeverWrittenOver) {
  const auto& [mode, directory] = GetParam();
  TProgramDir dir;
  dir.WriteData();
  const std::string large = "[Config]\r\nBoxType=105\r\n;" + std::string(std::size_t{1} << 20, 'c');
  if (directory) std::filesystem::create_directory(dir.Path / "ZUB.INI");
  else dir.Write("ZUB.INI", large);
  ModalScript script;
  script.ExpectBox(directory ? "Settings file cannot be read\nZUB.INI: Is a directory"
                             : "Settings file too large (more than 1 MiB)\nZUB.INI: File too large",
                   "ZUB Startup", MB_ICONSTOP);
  bool open = false;
  const int status = RunZub(mode, [&](TZUBWindow& w) {
    EXPECT_EQ(AddressLines, nullptr);
    EXPECT_NE(w.DisplayFont, nullptr);
    open = w.IsWindow();
    if (mode == RunInteractive) w.CloseWindow(0);
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(status, mode == RunInteractive ? 0 : 1);
  EXPECT_EQ(script.Taken(), 1u);
  EXPECT_FALSE(dir.Exists("MYSIG.TXT"));
  if (directory) {
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path / "ZUB.INI"));
  } else {
    EXPECT_TRUE(dir.Read("ZUB.INI") == large) << "the settings file was written over";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupUnusableSettings,
                         testing::Combine(testing::Values(RunInteractive, RunSilent), testing::Bool()),
                         [](const auto& p) {
                           return std::string(ModeName(std::get<0>(p.param))) +
                                  (std::get<1>(p.param) ? "_Directory" : "_TooLarge");
                         });

}  // namespace
