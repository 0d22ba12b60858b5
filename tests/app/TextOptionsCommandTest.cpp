// The main window's File menu items of the text settings and the files' directory: the Text
// options dialog writes its keys and the preview shows them; Open Files Folder hands the
// directory to the desktop's opener as one argument, or names it when there is none.
#include "tests/app/AppHarness.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "owl/RecordingDC.h"
#include "settings/ConfigDialog.h"
#include "settings/SettingsFile.h"
#include "settings/TextOptionsDialog.h"
#include "settings/TextOptionsTemplate.h"
#include "tests/support/DialogSteps.h"

namespace {

int Interactive(std::function<void(TZUBWindow&)> steps) {
  return RunZub(RunInteractive, [steps](TZUBWindow& w) {
    w.PaintNow();
    steps(w);
  });
}

int ControlOfKey(const char* key, std::size_t choice = 0) {
  const TTextSetting* row = FindTextSetting(key);
  return TextSettingControl(static_cast<std::size_t>(row - TextSettings().data()), choice);
}

std::vector<std::string> Drawn(TZUBWindow& w) {
  TRecordingDC dc;
  TRect rect;
  w.Paint(dc, true, rect);
  std::vector<std::string> lines;
  for (const auto& call : dc.Calls) lines.push_back(call.Text);
  return lines;
}

// OK writes the keys and asks for a repaint that shows them; Cancel writes nothing and asks
// for none.
TEST(TextOptionsCommand, OkWritesTheKeysAndThePreviewShowsThemCancelChangesNothing) {
  TProgramDir dir;
  dir.WriteSettings(BoxRaw, 0);
  dir.WriteData({"one two three four five six"});
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([](const TModalInfo& m) { Paste(m, ControlOfKey("WrapWidth"), "5"); }).PressCancel();
  script.Expect(TModalKind::Dialog, [](const TModalInfo& m) {
    EXPECT_EQ(NativeOf(m)->windowTitle().toStdString(), TextOptionsCaption);
  }).Do([](const TModalInfo& m) {
    Paste(m, ControlOfKey("WrapWidth"), "9");
    Click(m, ControlOfKey("LineEnds", 1));
  }).Press(IDOK);
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              const std::string before = dir.Read("ZUB.INI");
              const std::vector<std::string> unwrapped = Drawn(w);
              w.SendCommand(CM_TEXTOPTIONS);
              EXPECT_FALSE(w.IsPaintPending());
              EXPECT_EQ(dir.Read("ZUB.INI"), before);
              EXPECT_EQ(Drawn(w), unwrapped);

              w.SendCommand(CM_TEXTOPTIONS);
              EXPECT_TRUE(w.IsPaintPending());
              const std::string ini = dir.Read("ZUB.INI");
              EXPECT_EQ(SettingLine(ini, "WrapWidth"), "WrapWidth=9");
              EXPECT_EQ(SettingLine(ini, "LineEnds"), "LineEnds=LF");
              const std::vector<std::string> wrapped = Drawn(w);
              EXPECT_GT(wrapped.size(), unwrapped.size());
              for (const std::string& line : wrapped) {
                if (line.find("one") != std::string::npos) {
                  EXPECT_LE(line.size(), 9u) << line;
                }
              }
              w.CloseWindow(0);
            }),
            0);
  EXPECT_TRUE(script.Finished());
}

// A stand-in for xdg-open on PATH that writes each argument it was given on a line of its own.
struct TFakeOpener {
  explicit TFakeOpener(const std::filesystem::path& bin) : Bin(bin), Saved(std::getenv("PATH") ? std::getenv("PATH") : "") {
    std::filesystem::create_directories(bin);
    WriteBytes(bin / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"$0.args.new\"\nmv \"$0.args.new\" \"$0.args\"\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + Saved).c_str(), 1);
  }
  ~TFakeOpener() { setenv("PATH", Saved.c_str(), 1); }
  // What the opener was given, once it has run (it runs on its own, unwaited for).
  std::string Arguments() const {
    const auto file = Bin / "xdg-open.args";
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(file) ? ReadBytes(file) : "<not run>";
  }
  std::filesystem::path Bin;
  std::string Saved;
};

TEST(OpenFilesFolder, HandsTheDirectoryToTheOpenerAsOneArgument) {
  TProgramDir dir;
  // Blanks, quotes and a shell's special characters: a shell would split or expand them.
  const std::filesystem::path odd = dir.Path / "my files 'n' $HOME;`x` *";
  std::filesystem::create_directories(odd);
  WriteBytes(odd / "ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\n");
  WriteBytes(odd / "ZUBADR.TXT", "Elm Rd.\n");
  WriteBytes(odd / "ZUBDATA.TXT", "Good day\n");
  TFakeOpener opener(dir.Path / "bin");
  std::filesystem::current_path(odd);  // the start-up directory; the TProgramDir puts back the one before
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              w.SendCommand(CM_OPENFOLDER);
              w.CloseWindow(0);
            }),
            0);
  EXPECT_EQ(std::string(StartupDirectory.Path), odd.string());
  EXPECT_EQ(opener.Arguments(), odd.string() + "\n");
}

// An opener that cannot be started, or that ends with a failure (xdg-open on a bare window
// manager has no program for directories and ends with status 3), gets a box naming the
// directory, with the reason; one still running when the wait ends has opened a file manager
// and waits for it: no box, and the window goes on.
TEST(OpenFilesFolder, AnOpenerThatFailsGetsABoxNamingTheDirectory) {
  const struct {
    const char* Name;
    const char* Script;  // the stand-in on PATH; null: none there
    const char* Reason;  // null: no box
  } cases[] = {
      {"still running", "#!/bin/sh\nexec /bin/sleep 3\n", nullptr},
      {"not installed", nullptr, "xdg-open: not installed"},
      {"no method", "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n",
       "xdg-open: ended with status 3 (no program to open a directory with was found)"},
      {"killed", "#!/bin/sh\nkill -9 $$\n", "xdg-open: ended with status 137 (ended by a signal)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TProgramDir dir;
    dir.WriteSettings();
    dir.WriteData();
    const std::filesystem::path bin = dir.Path / "bin";
    std::filesystem::create_directories(bin);
    if (c.Script) {
      WriteBytes(bin / "xdg-open", c.Script);
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    ModalScript script;
    if (c.Reason)
      script.Expect(TModalKind::MessageBox, [&](const TModalInfo& m) {
        EXPECT_EQ(m.Text, FilesDirectoryText() + "\n\n" + c.Reason);
        EXPECT_EQ(m.Title, "ZUB Files");
        EXPECT_EQ(m.Flags, static_cast<UINT>(MB_OK));
      }).PressOk();
    EXPECT_EQ(Interactive([&](TZUBWindow& w) {
                w.SendCommand(CM_OPENFOLDER);
                w.CloseWindow(0);
              }),
              0);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(script.Finished());
    EXPECT_NE(FilesDirectoryText().find(std::string(StartupDirectory.Path)), std::string::npos);
  }
}

}  // namespace
