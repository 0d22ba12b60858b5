// The three Browse buttons: the shared file dialog record, each dialog starting from the last
// choice, the start-up directory made current again after every Browse, and paths too long
// for the settings refused instead of cut.
#include "resources/ZubIds.h"
#include "tests/config/ConfigFixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace {

std::string EditText(const TModalInfo& modal, int id) {
  return ControlOf<QLineEdit>(modal, id)->text().toStdString();
}

std::string CurrentDirectory() { return std::filesystem::current_path().string(); }

// What the file dialog of one Browse is asked to show.
ModalScript::TCheck FileDialog(std::string title, std::string startFile) {
  return [=](const TModalInfo& modal) {
    EXPECT_EQ(modal.Kind, TModalKind::FileOpen);
    EXPECT_EQ(modal.Title, title);
    EXPECT_EQ(modal.Text, startFile) << "starts from the last choice";
    EXPECT_EQ(modal.Flags, OFN_PATHMUSTEXIST);
    EXPECT_NE(dynamic_cast<TConfigDialog*>(modal.Owner), nullptr) << "owned by the options dialog";
    auto* dialog = qobject_cast<QFileDialog*>(NativeOf(modal));
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
      EXPECT_TRUE(dialog->selectedNameFilter().startsWith("All Files (*.*)"));
    }
  };
}

using TConfigBrowse = TConfigFixture;

TEST_F(TConfigBrowse, TheRecordIsSharedWithRoomForTheSettingsLongestPath) {
  EXPECT_EQ(FileDialogData.Flags, OFN_PATHMUSTEXIST);
  EXPECT_EQ(FileDialogData.MaxPath, 4096);
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(FileDialogData.FilterPairs(),
            (std::vector<P>{{"All Files (*.*)", "*.*"}, {"Text Files (*.txt)", "*.txt"}}));
  EXPECT_LE(FileDialogData.FilterIndex, 1) << "the first pair in force (0 at start, 1 after a choice with it)";
}

// Address, then signature (cancelled), then quotes, then signature again: each dialog starts
// from the file chosen last, the chosen full path lands in its own edit only, and after every
// Browse, chosen or not, the start-up directory is current again although the dialog moved it.
TEST_F(TConfigBrowse, EachBrowseStartsFromTheLastChoiceAndRestoresTheStartupDirectory) {
  WriteValidSettings();
  std::filesystem::create_directories(Dir / "data");
  WriteBytes(Dir / "data/home.adr", "Jo\r\n");
  WriteBytes(Dir / "data/more.quo", "Q\r\n");
  const std::string startup = CurrentDirectory();
  const std::string address = Dir / "data/home.adr", quotes = Dir / "data/more.quo";
  const std::string signature = Dir / "data/new.sig";  // not there yet: only its folder must be
  const std::string before = IniBytes();

  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    const std::string oldQuotes = EditText(modal, IDC_QUOTESEDIT), oldSignature = EditText(modal, IDC_SIGNATUREEDIT);
    Click(modal, IDC_BROWSEADDRESS);
    EXPECT_EQ(EditText(modal, IDC_ADDRESSEDIT), address);
    EXPECT_EQ(EditText(modal, IDC_QUOTESEDIT), oldQuotes);
    EXPECT_EQ(EditText(modal, IDC_SIGNATUREEDIT), oldSignature);
    EXPECT_EQ(CurrentDirectory(), startup);

    Click(modal, IDC_BROWSESIGNATURE);
    EXPECT_EQ(EditText(modal, IDC_SIGNATUREEDIT), oldSignature) << "a cancelled Browse changes nothing";
    EXPECT_EQ(CurrentDirectory(), startup);

    Click(modal, IDC_BROWSEQUOTES);
    EXPECT_EQ(EditText(modal, IDC_QUOTESEDIT), quotes);
    EXPECT_EQ(EditText(modal, IDC_ADDRESSEDIT), address);
    EXPECT_EQ(CurrentDirectory(), startup);
    EXPECT_STREQ(FileDialogData.FileName, quotes.c_str());

    Click(modal, IDC_BROWSESIGNATURE);
    EXPECT_EQ(EditText(modal, IDC_SIGNATUREEDIT), signature);
    EXPECT_EQ(EditText(modal, IDC_QUOTESEDIT), quotes);
    EXPECT_EQ(EditText(modal, IDC_ADDRESSEDIT), address);
    EXPECT_EQ(CurrentDirectory(), startup);
    Click(modal, IDCANCEL);
  });
  script.Expect(TModalKind::FileOpen, FileDialog("Select Address File", "")).ChooseFile(address);
  script.Expect(TModalKind::FileOpen, FileDialog("Select Signature File", address))
      .Do([&](const TModalInfo& m) {
        // The user wanders off to another folder and gives up.
        qobject_cast<QFileDialog*>(NativeOf(m))->setDirectory(QString::fromStdString(Dir / "data"));
      })
      .PressCancel();
  // Named relative to the folder the dialog opened in.
  script.Expect(TModalKind::FileOpen, FileDialog("Select Data File", address)).ChooseFile("more.quo");
  script.Expect(TModalKind::FileOpen, FileDialog("Select Signature File", quotes)).ChooseFile("new.sig");
  EXPECT_EQ(RunDialog(), IDCANCEL);
  EXPECT_EQ(CurrentDirectory(), startup);
  EXPECT_EQ(IniBytes(), before) << "Browse writes no settings";
  EXPECT_FALSE(std::filesystem::exists(signature)) << "choosing a signature file creates nothing";
}

// The folder button of a file dialog, or null.
QPushButton* FolderButton(const TModalInfo& modal) {
  for (QPushButton* button : NativeOf(modal)->findChildren<QPushButton*>())
    if (button->text() == "Choose Folder") return button;
  return nullptr;
}

// The quote file may be a directory of quote files: its Browse can choose a folder, the one
// shown or the one named in the name box; the other Browse buttons choose files only.
TEST_F(TConfigBrowse, QuotesBrowseChoosesAFolderToo) {
  WriteValidSettings();
  std::filesystem::create_directories(Dir / "collections/fortunes");
  WriteBytes(Dir / "collections/fortunes/wisdom", "A quote\n%\n");
  const std::string shown = Dir / "collections/fortunes", named = Dir / "collections/fortunes";

  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    Click(modal, IDC_BROWSEADDRESS);
    Click(modal, IDC_BROWSEQUOTES);
    EXPECT_EQ(EditText(modal, IDC_QUOTESEDIT), shown);
    Click(modal, IDC_BROWSEQUOTES);
    EXPECT_EQ(EditText(modal, IDC_QUOTESEDIT), named);
    Click(modal, IDC_OK);
  });
  script.Expect(TModalKind::FileOpen, FileDialog("Select Address File", ""))
      .Do([](const TModalInfo& m) { EXPECT_EQ(FolderButton(m), nullptr); })
      .PressCancel();
  script.Expect(TModalKind::FileOpen, FileDialog("Select Data File", ""))
      .Do([&](const TModalInfo& m) {
        qobject_cast<QFileDialog*>(NativeOf(m))->setDirectory(QString::fromStdString(shown));
        ASSERT_NE(FolderButton(m), nullptr);
        FolderButton(m)->click();
      });
  // From the collections folder, with the folder's name typed.
  script.Expect(TModalKind::FileOpen, FileDialog("Select Data File", shown)).Do([&](const TModalInfo& m) {
    auto* dialog = qobject_cast<QFileDialog*>(NativeOf(m));
    dialog->setDirectory(QString::fromStdString(Dir / "collections"));
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("fortunes");
    FolderButton(m)->click();
  });
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_EQ(Key("QuoteData"), named);
  EXPECT_STREQ(DataPaths[QuotePath], named.c_str());
  EXPECT_FALSE(FileDialogData.FoldersToo) << "only while the quotes Browse runs";
}

// A file whose full path has exactly `length` characters, under the temporary directory.
std::string MakeFileWithPathLength(const std::filesystem::path& base, std::size_t length) {
  std::string leaf = "f.txt";
  std::size_t remaining = length - base.string().size() - 1 - leaf.size();
  if (remaining == 1) {
    leaf = "ff.txt";
    remaining = 0;
  }
  // Directory names of at most 200 characters, each with its "/".
  std::filesystem::path dir = base;
  while (remaining > 0) {
    std::size_t name = remaining <= 201 ? remaining - 1 : std::min<std::size_t>(200, remaining - 3);
    dir /= std::string(name, 'd');
    remaining -= name + 1;
  }
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / leaf;
  WriteBytes(file.string(), "Jo\r\n");
  return file.string();
}

struct TLengthCase {
  std::size_t Length;
  bool Fits;
};

// Paths up to 4,095 bytes are taken whole into the control and, on OK, the settings;
// a longer one gets a stop box and leaves the control and the record as they were.
TEST_F(TConfigBrowse, PathsUpTo4095BytesAreTakenLongerOnesRefused) {
  const std::vector<TLengthCase> cases = {{79, true}, {80, true}, {255, true}, {256, true},
                                          {300, true}, {4095, true}, {4096, false}};
  for (const TLengthCase& c : cases) {
    SCOPED_TRACE("path of " + std::to_string(c.Length) + " characters");
    std::filesystem::path base = Dir.Path / ("len" + std::to_string(c.Length));
    ASSERT_LT(base.string().size() + 8, c.Length) << "temporary directory too deep for this case";
    const std::string path = MakeFileWithPathLength(base, c.Length);
    ASSERT_EQ(path.size(), c.Length);
    WriteValidSettings();
    std::strcpy(FileDialogData.FileName, (Dir / "adr.txt").c_str());

    ModalScript script;
    script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
      const std::string oldText = EditText(modal, IDC_ADDRESSEDIT);
      Click(modal, IDC_BROWSEADDRESS);
      if (c.Fits) {
        EXPECT_EQ(EditText(modal, IDC_ADDRESSEDIT), path);
        Click(modal, IDC_OK);
      } else {
        EXPECT_EQ(EditText(modal, IDC_ADDRESSEDIT), oldText) << "the control keeps its text";
        EXPECT_STREQ(FileDialogData.FileName, (Dir / "adr.txt").c_str());
        Click(modal, IDCANCEL);
      }
    });
    script.Expect(TModalKind::FileOpen, FileDialog("Select Address File", Dir / "adr.txt")).ChooseFile(path);
    if (!c.Fits) {
      script.Expect(TModalKind::MessageBox, StopBox(PathTooLongText, "Select Address File")).PressOk();
    }
    EXPECT_EQ(RunDialog(), c.Fits ? IDOK : IDCANCEL);
    if (c.Fits) {
      EXPECT_EQ(Key("AdressData"), path);
      EXPECT_STREQ(DataPaths[AddressPath], path.c_str());
    } else {
      EXPECT_EQ(Key("AdressData"), Dir / "adr.txt");
    }
    EXPECT_EQ(CurrentDirectory(), Dir.Path.string());
  }
}

}  // namespace
