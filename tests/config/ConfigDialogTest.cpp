// The options dialog on the real Qt widgets: what it reads when it opens, what OK checks,
// creates and writes, its four messages, and what Cancel leaves behind.
#include "resources/ZubIds.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/DeepPath.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

#include <sys/stat.h>

#include <vector>

namespace {

constexpr int LayoutIds[] = {BoxPlusMinus, BoxStar, BoxTilde, BoxRaw, BoxPlate, BoxTwoLines, BoxThreeLines};

std::string EditText(const TModalInfo& modal, int id) {
  QLineEdit* edit = ControlOf<QLineEdit>(modal, id);
  return edit ? edit->text().toStdString() : "<no edit " + std::to_string(id) + ">";
}

bool Checked(const TModalInfo& modal, int id) {
  QAbstractButton* button = ControlOf<QAbstractButton>(modal, id);
  return button && button->isChecked();
}

bool StillOpen(const TModalInfo& modal) { return NativeOf(modal)->isVisible(); }

using TConfigSetup = TConfigFixture;

// The fifteen control objects, in creation order, each bound to its number, and then the Text
// options button and the files' directory line; the path edits take a path of 4,095 bytes,
// the longest there is.
TEST_F(TConfigSetup, ControlsBoundByNumberInOrder) {
  TConfigDialog dialog(nullptr, "OPTDIALOG");
  std::vector<int> ids;
  for (TWindow* child : dialog.GetChildren()) ids.push_back(child->Attr.Id);
  EXPECT_EQ(ids, (std::vector<int>{IDC_BROWSEADDRESS, IDC_BROWSEQUOTES, IDC_BROWSESIGNATURE, IDC_OK, BoxPlusMinus, BoxStar, BoxTilde, BoxRaw,
                                BoxPlate, BoxTwoLines, BoxThreeLines, IDC_AUTOSPACE, IDC_ADDRESSEDIT, IDC_QUOTESEDIT, IDC_SIGNATUREEDIT,
                                IDC_TEXTOPTIONS, IDC_FILESDIR}));
  EXPECT_EQ(dialog.AddressEdit->GetTextLimit(), 4096u);
  EXPECT_EQ(dialog.QuotesEdit->GetTextLimit(), 4096u);
  EXPECT_EQ(dialog.SignatureEdit->GetTextLimit(), 4096u);
  EXPECT_EQ(dialog.RawChoice->Attr.Id, BoxRaw);
  EXPECT_EQ(dialog.PlateChoice->Attr.Id, BoxPlate);
}

struct TSetupCase {
  const char* Name;
  const char* Ini;  // null: no settings file
  int CheckedChoice;
  int BoxTypeAfter;
  bool AutoSpace;
  int LeadingNLAfter;
  std::vector<std::string> Paths;
};

// A stored path too long to be one, or holding a NUL that would end it early, is not put into
// its edit, cut: the edit and the entry stay empty, and a stop box names the key and the
// path's beginning as the dialog opens.
TEST_F(TConfigSetup, AStoredPathTooLongOrHoldingANulIsNamedAndLeftOut) {
  const struct {
    std::string Quote, Text, Title;
  } cases[] = {{std::string(5000, 'q'), StoredPathTooLongText, "QuoteData=" + std::string(40, 'q') + "..."},
               {std::string("Q\0UOTES.TXT", 11), StoredPathHoldsNulText, "QuoteData=Q\\0UOTES.TXT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    WriteIni("[Config]\r\nAdressData=adr.txt\r\nQuoteData=" + c.Quote + "\r\nSigFile=sig.txt\r\n");
    ModalScript script;
    script.Expect(TModalKind::MessageBox, StopBox(c.Text, c.Title)).PressOk();
    script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
      EXPECT_EQ(EditText(modal, IDC_ADDRESSEDIT), "adr.txt");
      EXPECT_EQ(EditText(modal, IDC_QUOTESEDIT), "");
      EXPECT_EQ(EditText(modal, IDC_SIGNATUREEDIT), "sig.txt");
      EXPECT_STREQ(DataPaths[QuotePath], "");
      Click(modal, IDCANCEL);
    });
    EXPECT_EQ(RunDialog(), IDCANCEL);
  }
}

// Opening fills the controls and BoxType, LeadingNL and DataPaths from the file, and Cancel
// writes nothing.
TEST_F(TConfigSetup, ControlsAndMemoryComeFromTheSettingsFile) {
  const std::vector<TSetupCase> cases = {
      {"no settings file", nullptr, BoxPlusMinus, BoxPlusMinus, true, 1, {"ZUBADR.TXT", "ZUBDATA.TXT", "MYSIG.TXT"}},
      {"plate, no blank line", "[Config]\r\nBoxType=105\r\nLeadingNL=0\r\n", BoxPlate, BoxPlate, false, 0,
       {"ZUBADR.TXT", "ZUBDATA.TXT", "MYSIG.TXT"}},
      {"3 lines", "[config]\r\nboxtype=107\r\n", BoxThreeLines, BoxThreeLines, true, 1, {"ZUBADR.TXT", "ZUBDATA.TXT", "MYSIG.TXT"}},
      {"code outside the seven", "[Config]\r\nBoxType=150\r\n", BoxPlusMinus, 150, true, 1,
       {"ZUBADR.TXT", "ZUBDATA.TXT", "MYSIG.TXT"}},
      {"LeadingNL 2", "[Config]\r\nLeadingNL=2\r\n", BoxPlusMinus, BoxPlusMinus, true, 2, {"ZUBADR.TXT", "ZUBDATA.TXT", "MYSIG.TXT"}},
      {"paths, one empty", "[Config]\r\nAdressData=\r\nQuoteData=q/quotes.txt\r\nSigFile=C:\\SIG\\MY.SIG\r\n", BoxPlusMinus,
       BoxPlusMinus, true, 1, {"", "q/quotes.txt", "C:\\SIG\\MY.SIG"}},
  };
  for (const TSetupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Dir / "ZUB.INI");
    if (c.Ini) WriteIni(c.Ini);
    BoxType = -1;
    LeadingNL = -1;
    {
      ModalScript script;
      script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
        EXPECT_EQ(modal.Kind, TModalKind::Dialog);
        EXPECT_EQ(modal.Title, "ZUB Configuration");
        for (int id : LayoutIds) {
          EXPECT_EQ(Checked(modal, id), id == c.CheckedChoice) << "choice " << id;
        }
        EXPECT_EQ(Checked(modal, IDC_AUTOSPACE), c.AutoSpace);
        EXPECT_EQ(BoxType, c.BoxTypeAfter);
        EXPECT_EQ(LeadingNL, c.LeadingNLAfter);
        for (int i = 0; i < 3; ++i) {
          EXPECT_EQ(EditText(modal, IDC_ADDRESSEDIT + i), c.Paths[i]);
          EXPECT_STREQ(DataPaths[i], c.Paths[i].c_str());
        }
        Click(modal, IDCANCEL);
      });
      EXPECT_EQ(RunDialog(), IDCANCEL);
    }
    EXPECT_EQ(std::filesystem::exists(Dir / "ZUB.INI"), c.Ini != nullptr) << "Cancel writes nothing";
    if (c.Ini) {
      EXPECT_EQ(IniBytes(), c.Ini);
    }
  }
}

using TConfigAccept = TConfigFixture;

// On a first run (no settings file) OK writes the five keys in their order, and creates the
// missing signature file, empty and writable, before any signature is written.
TEST_F(TConfigAccept, FirstRunWritesTheFiveKeysInOrderAndCreatesTheSignatureFile) {
  WriteBytes(Dir / "adr.txt", "Jo\r\n");
  WriteBytes(Dir / "quotes.txt", "Q\r\n");
  const std::string sig = Dir / "new.sig";
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    Paste(modal, IDC_ADDRESSEDIT, QString::fromStdString(Dir / "adr.txt"));
    Paste(modal, IDC_QUOTESEDIT, "quotes.txt");  // relative: the start-up directory's file
    Paste(modal, IDC_SIGNATUREEDIT, QString::fromStdString(sig));
    Click(modal, IDC_OK);
  });
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_EQ(IniBytes(), "[Config]\r\nAdressData=" + (Dir / "adr.txt") +
                            "\r\nQuoteData=quotes.txt\r\nSigFile=" + sig +
                            "\r\nBoxType=101\r\nLeadingNL=1\r\n");
  EXPECT_STREQ(DataPaths[AddressPath], (Dir / "adr.txt").c_str());
  EXPECT_STREQ(DataPaths[QuotePath], "quotes.txt");
  EXPECT_STREQ(DataPaths[SignaturePath], sig.c_str());
  ASSERT_TRUE(std::filesystem::is_regular_file(sig));
  EXPECT_EQ(std::filesystem::file_size(sig), 0u);
  struct stat st{};
  ASSERT_EQ(::stat(sig.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "created writable";
}

// A path of 4,095 bytes, the longest there is, typed key by key, is taken whole: the next key
// is refused, OK creates the file under that very name and writes it to the settings.
TEST_F(TConfigAccept, ATypedPathOfTheLongestLengthIsTakenWhole) {
  WriteValidSettings();
  TDeepPath deep(Dir.Path, 4095);
  ModalScript script;
  script.Expect(TModalKind::Dialog)
      .Do([](const TModalInfo& modal) { Paste(modal, IDC_SIGNATUREEDIT, ""); })
      .Type(IDC_SIGNATUREEDIT, deep.Relative + "z")
      .Do([&](const TModalInfo& modal) {
        EXPECT_EQ(EditText(modal, IDC_SIGNATUREEDIT), deep.Relative);
        Click(modal, IDC_OK);
      });
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_EQ(Key("SigFile"), deep.Relative);
  EXPECT_EQ(std::string(DataPaths[SignaturePath]), deep.Relative);
  EXPECT_EQ(deep.EntriesBesideFile(), 1);  // MYSIG.TXT, made empty by OK
}

struct TAcceptCase {
  const char* Name;
  std::string Extra;          // BoxType and LeadingNL lines of the settings file
  std::vector<int> Clicks;    // controls clicked before OK
  std::string BoxTypeKey, LeadingNLKey;  // written
  int BoxTypeAfter, LeadingNLAfter;      // in memory
};

// OK writes BoxType and LeadingNL as the dialog holds them: an untouched code outside the
// seven goes back as it was, an untouched LeadingNL 2 as "1"; a click sets its own number.
TEST_F(TConfigAccept, WritesTheLayoutAndAutoSpaceAsShown) {
  std::vector<TAcceptCase> cases = {
      {"150 kept, LeadingNL 2 written as 1", "BoxType=150\r\nLeadingNL=2\r\n", {}, "150", "1", 150, 2},
      {"LeadingNL 0 kept", "BoxType=106\r\nLeadingNL=0\r\n", {}, "106", "0", BoxTwoLines, 0},
      {"AutoSpace switched off", "LeadingNL=2\r\n", {IDC_AUTOSPACE}, "101", "0", BoxPlusMinus, 0},
      {"AutoSpace switched on", "LeadingNL=0\r\n", {IDC_AUTOSPACE}, "101", "1", BoxPlusMinus, 1},
      {"AutoSpace twice", "LeadingNL=1\r\n", {IDC_AUTOSPACE, IDC_AUTOSPACE}, "101", "1", BoxPlusMinus, 1},
      {"last choice counts", "BoxType=150\r\n", {BoxTilde, BoxThreeLines, BoxStar}, "102", "1", BoxStar, 1},
  };
  for (int id : LayoutIds)
    cases.push_back({"choice", "BoxType=150\r\n", {id}, std::to_string(id), "1", id, 1});
  for (const TAcceptCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + c.BoxTypeKey);
    WriteValidSettings(c.Extra);
    ModalScript script;
    script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
      for (int id : c.Clicks) Click(modal, id);
      // A clicked choice is the only one checked: the seven are one group.
      if (!c.Clicks.empty() && c.Clicks.back() != IDC_AUTOSPACE) {
        for (int id : LayoutIds) {
          EXPECT_EQ(Checked(modal, id), id == c.Clicks.back()) << "choice " << id;
        }
      }
      Click(modal, IDC_OK);
    });
    EXPECT_EQ(RunDialog(), IDOK);
    EXPECT_EQ(Key("BoxType"), c.BoxTypeKey);
    EXPECT_EQ(Key("LeadingNL"), c.LeadingNLKey);
    EXPECT_EQ(BoxType, c.BoxTypeAfter);
    EXPECT_EQ(LeadingNL, c.LeadingNLAfter);
  }
}

struct TArrowCase {
  const char* Name;
  int Start;                 // the choice clicked first
  std::vector<Qt::Key> Keys;
  int Landed;                // the choice checked, focused and in BoxType afterwards
};

// The arrow keys move through the layout group in template order ("Plate" before "Raw"),
// round from the last to the first, and check the choice they land on, as a click would.
TEST_F(TConfigAccept, ArrowKeysCheckTheNextLayoutChoice) {
  const std::vector<TArrowCase> cases = {
      {"down", BoxPlusMinus, {Qt::Key_Down}, BoxStar},
      {"right", BoxStar, {Qt::Key_Right}, BoxTilde},
      {"down past Tilde Box to Plate", BoxTilde, {Qt::Key_Down}, BoxPlate},
      {"down from Plate to Raw", BoxPlate, {Qt::Key_Down}, BoxRaw},
      {"up from Raw to Plate", BoxRaw, {Qt::Key_Up}, BoxPlate},
      {"down from the last, round to the first", BoxThreeLines, {Qt::Key_Down}, BoxPlusMinus},
      {"up from the first, round to the last", BoxPlusMinus, {Qt::Key_Left}, BoxThreeLines},
      {"three steps", BoxPlusMinus, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, BoxPlate},
  };
  for (const TArrowCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteValidSettings();
    ModalScript script;
    script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
      QApplication::setActiveWindow(NativeOf(modal));
      Click(modal, c.Start);
      ControlOf(modal, c.Start)->setFocus();
      for (Qt::Key key : c.Keys) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
      }
      EXPECT_EQ(QApplication::focusWidget(), ControlOf(modal, c.Landed));
      for (int id : LayoutIds) {
        EXPECT_EQ(Checked(modal, id), id == c.Landed) << "choice " << id;
      }
      EXPECT_EQ(BoxType, c.Landed);
      Click(modal, IDC_OK);
    });
    EXPECT_EQ(RunDialog(), IDOK);
    EXPECT_EQ(Key("BoxType"), std::to_string(c.Landed));
  }
}

// Directories exist and may be written: they pass all three checks.
TEST_F(TConfigAccept, DirectoriesPassTheChecks) {
  std::filesystem::create_directory(Dir / "sub");
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    Paste(modal, IDC_ADDRESSEDIT, QString::fromStdString(Dir / "sub"));
    Paste(modal, IDC_QUOTESEDIT, "sub");
    Paste(modal, IDC_SIGNATUREEDIT, QString::fromStdString(Dir.Path.string()));
    Click(modal, IDC_OK);
  });
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_EQ(Key("AdressData"), Dir / "sub");
  EXPECT_EQ(Key("QuoteData"), "sub");
  EXPECT_EQ(Key("SigFile"), Dir.Path.string());
  EXPECT_TRUE(std::filesystem::is_directory(Dir / "sub"));
}

// Paths are file-system bytes: a name in Windows-1252 (not valid UTF-8) or in UTF-8 goes from
// the settings file through the edits, the checks and back into the file unchanged.
TEST_F(TConfigAccept, PathBytesSurviveTheDialogUnchanged) {
  const std::vector<std::string> names = {"M\xFCller.adr", "Zitate-\xC3\xA4.txt", "caf\xE9 \x80.sig"};
  for (const std::string& name : names) WriteBytes(Dir / name, "x\r\n");
  const std::string adr = Dir / names[0], quotes = Dir / names[1], sig = Dir / names[2];
  WriteIni("[Config]\r\nAdressData=" + adr + "\r\nQuoteData=" + quotes + "\r\nSigFile=" + sig + "\r\n");
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) { Click(modal, IDC_OK); });
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_EQ(Key("AdressData"), adr);
  EXPECT_EQ(Key("QuoteData"), quotes);
  EXPECT_EQ(Key("SigFile"), sig);
  EXPECT_STREQ(DataPaths[AddressPath], adr.c_str());
  EXPECT_STREQ(DataPaths[SignaturePath], sig.c_str());
  EXPECT_EQ(ReadBytes(sig), "x\r\n") << "an existing signature file is left as it is";
}

// A read-only settings file: OK still closes with IDOK and nothing is reported; the file keeps
// its old content, memory holds what was accepted.
TEST_F(TConfigAccept, ReadOnlySettingsFileIsLeftAsItWas) {
  WriteValidSettings("BoxType=103\r\n");
  const std::string before = IniBytes();
  std::filesystem::permissions(Dir / "ZUB.INI", std::filesystem::perms::owner_read);
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    Click(modal, BoxTwoLines);
    Click(modal, IDC_OK);
  });
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_EQ(IniBytes(), before);
  EXPECT_EQ(BoxType, BoxTwoLines);
  EXPECT_STREQ(DataPaths[QuotePath], (Dir / "quotes.txt").c_str());
}

struct TFailCase {
  const char* Name;
  std::string Address, Quote, Signature;  // typed into the three edits
  std::string Text, Title;                 // the stop box
  bool AddressWritten, QuoteWritten;
  std::string Reason = "No such file or directory";  // after the text, beside the path
};

// A check's message: its own text, then the path and the system's reason.
std::string WithReason(const std::string& text, const std::string& path,
                       const std::string& reason = "No such file or directory") {
  return text + "\n" + (path.empty() ? "" : path + ": ") + reason;
}

// A failed check shows its stop box titled with the path, keeps the dialog open with its
// controls as they were, and leaves behind only the keys and DataPaths entries before it.
TEST_F(TConfigAccept, FailedChecksShowTheirMessageAndKeepTheDialogOpen) {
  const std::string adr = Dir / "adr.txt", quotes = Dir / "quotes.txt";
  const std::string readOnly = Dir / "ro.sig", noDir = (Dir.Path / "nodir" / "my.sig").string();
  const std::vector<TFailCase> cases = {
      {"empty address", "", quotes, "s.sig", "Adress File does not exist, please check!", "", false, false},
      {"missing address", "none.txt", quotes, "s.sig", "Adress File does not exist, please check!", "none.txt",
       false, false},
      {"missing quotes", adr, Dir / "none.q", "s.sig", "Quote File does not exist, please check!", Dir / "none.q",
       true, false},
      // The title is text: a name in UTF-8 is shown in the box as its characters.
      {"missing quotes named in UTF-8", adr, "J\xC3\xB6rg-Zitate.q", "s.sig", "Quote File does not exist, please check!",
       "J\xF6rg-Zitate.q", true, false},
      // A name with characters Windows-1252 lacks is shown in UTF-8.
      {"missing quotes named beyond 1252", adr, "日記-Zitate.q", "s.sig", "Quote File does not exist, please check!",
       "日記-Zitate.q", true, false},
      {"empty quotes", adr, "", "s.sig", "Quote File does not exist, please check!", "", true, false},
      {"signature directory missing", adr, quotes, noDir, "Cant create output file!", noDir, true, true},
      {"empty signature path", adr, quotes, "", "Cant create output file!", "", true, true},
      {"read-only signature file", adr, quotes, readOnly, "Cant write to output file!", readOnly, true, true,
       "Permission denied"},
  };
  for (const TFailCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(adr, "Jo\r\n");
    WriteBytes(quotes, "Q\r\n");
    std::filesystem::remove(readOnly);
    WriteBytes(readOnly, "old signature\r\n");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    const std::string before = "[Config]\r\nAdressData=old.adr\r\nQuoteData=old.q\r\nSigFile=old.sig\r\nBoxType=103\r\n";
    WriteIni(before);
    ModalScript script;
    script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
      Paste(modal, IDC_ADDRESSEDIT, QString::fromStdString(c.Address));
      Paste(modal, IDC_QUOTESEDIT, QString::fromStdString(c.Quote));
      Paste(modal, IDC_SIGNATUREEDIT, QString::fromStdString(c.Signature));
      Click(modal, IDC_OK);  // the stop box below opens and closes inside this click
      EXPECT_TRUE(StillOpen(modal));
      EXPECT_EQ(EditText(modal, IDC_ADDRESSEDIT), c.Address);
      EXPECT_EQ(EditText(modal, IDC_QUOTESEDIT), c.Quote);
      EXPECT_EQ(EditText(modal, IDC_SIGNATUREEDIT), c.Signature);
      EXPECT_TRUE(Checked(modal, BoxTilde));
      Click(modal, IDCANCEL);
    });
    script.Expect(TModalKind::MessageBox, StopBox(WithReason(c.Text, c.Title, c.Reason), c.Title)).PressOk();
    EXPECT_EQ(RunDialog(), IDCANCEL);
    EXPECT_EQ(script.Taken(), 2u);

    EXPECT_EQ(Key("AdressData"), c.AddressWritten ? c.Address : "old.adr");
    EXPECT_EQ(Key("QuoteData"), c.QuoteWritten ? c.Quote : "old.q");
    EXPECT_EQ(Key("SigFile"), "old.sig");
    EXPECT_EQ(Key("BoxType"), "103");
    EXPECT_EQ(Key("LeadingNL"), "<missing>");
    if (!c.AddressWritten) {
      EXPECT_EQ(IniBytes(), before);
    }
    EXPECT_STREQ(DataPaths[AddressPath], c.AddressWritten ? c.Address.c_str() : "");
    EXPECT_STREQ(DataPaths[QuotePath], c.QuoteWritten ? c.Quote.c_str() : "");
    EXPECT_STREQ(DataPaths[SignaturePath], "");
    EXPECT_EQ(ReadBytes(readOnly), "old signature\r\n");
    EXPECT_FALSE(std::filesystem::exists(Dir / "nodir"));
    EXPECT_FALSE(std::filesystem::exists(Dir / "s.sig")) << "no signature file made before its check";
  }
}

// An OK that fails is not the end: the user mends the path and the next OK succeeds and fills
// all three DataPaths entries again.
TEST_F(TConfigAccept, OkAfterAFailedCheckSucceedsOnceThePathIsMended) {
  WriteValidSettings();
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    Paste(modal, IDC_QUOTESEDIT, "missing.q");
    Click(modal, IDC_OK);
    EXPECT_STREQ(DataPaths[SignaturePath], "");
    Paste(modal, IDC_QUOTESEDIT, QString::fromStdString(Dir / "quotes.txt"));
    Click(modal, IDC_OK);
  });
  script.Expect(TModalKind::MessageBox, StopBox(WithReason("Quote File does not exist, please check!", "missing.q"), "missing.q")).PressOk();
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_STREQ(DataPaths[AddressPath], (Dir / "adr.txt").c_str());
  EXPECT_STREQ(DataPaths[QuotePath], (Dir / "quotes.txt").c_str());
  EXPECT_STREQ(DataPaths[SignaturePath], (Dir / "sig.txt").c_str());
}

// Enter in an edit presses the default button, OK (IDC_OK), which runs the checks; the stop box
// is owned by the options dialog.
TEST_F(TConfigAccept, EnterPressesOkAndItsMessageIsOwnedByTheDialog) {
  WriteValidSettings();
  TDialog* shown = nullptr;
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    shown = modal.Dialog;
    Paste(modal, IDC_ADDRESSEDIT, "nowhere.adr");
    QTest::keyClick(ControlOf(modal, IDC_ADDRESSEDIT), Qt::Key_Return);
    EXPECT_TRUE(StillOpen(modal));
    Paste(modal, IDC_ADDRESSEDIT, QString::fromStdString(Dir / "adr.txt"));
    QTest::keyClick(ControlOf(modal, IDC_SIGNATUREEDIT), Qt::Key_Enter);
  });
  script.Expect(TModalKind::MessageBox, [&](const TModalInfo& modal) {
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(modal.Owner, shown);
    StopBox(WithReason("Adress File does not exist, please check!", "nowhere.adr"), "nowhere.adr")(modal);
  }).PressOk();
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_EQ(Key("AdressData"), Dir / "adr.txt");
}

using TConfigCancel = TConfigFixture;

// A layout clicked and then cancelled stays in memory, the file keeps its layout, and the
// next opening reads the file's layout back.
TEST_F(TConfigCancel, RawThenCancelKeeps104InMemoryAndTheFileUnchanged) {
  WriteValidSettings("BoxType=103\r\nLeadingNL=1\r\n");
  const std::string before = IniBytes();
  {
    ModalScript script;
    script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
      Click(modal, BoxRaw);
      Click(modal, IDC_AUTOSPACE);
      EXPECT_EQ(BoxType, BoxRaw);
      EXPECT_EQ(LeadingNL, 0);
      Click(modal, IDCANCEL);
    });
    EXPECT_EQ(RunDialog(), IDCANCEL);
  }
  EXPECT_EQ(BoxType, BoxRaw);
  EXPECT_EQ(LeadingNL, 0);
  EXPECT_EQ(IniBytes(), before);
  {
    ModalScript script;
    script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
      EXPECT_TRUE(Checked(modal, BoxTilde));
      EXPECT_FALSE(Checked(modal, BoxRaw));
      EXPECT_TRUE(Checked(modal, IDC_AUTOSPACE));
      EXPECT_EQ(BoxType, BoxTilde);
      EXPECT_EQ(LeadingNL, 1);
      NativeOf(modal)->close();  // the system close: Cancel
    });
    EXPECT_EQ(RunDialog(), IDCANCEL);
  }
  EXPECT_EQ(IniBytes(), before);
}

// A failed quote check, then Cancel: the new address path stays in the file and in memory,
// the quote and signature entries stay empty.
TEST_F(TConfigCancel, FailedQuoteCheckThenCancelLeavesTheAddressBehind) {
  WriteValidSettings();
  WriteBytes(Dir / "other.adr", "Other\r\n");
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    Paste(modal, IDC_ADDRESSEDIT, "other.adr");
    Paste(modal, IDC_QUOTESEDIT, "gone.q");
    Click(modal, IDC_OK);
    QTest::keyClick(NativeOf(modal), Qt::Key_Escape);
  });
  script.Expect(TModalKind::MessageBox, StopBox(WithReason("Quote File does not exist, please check!", "gone.q"), "gone.q")).PressOk();
  EXPECT_EQ(RunDialog(), IDCANCEL);
  EXPECT_EQ(Key("AdressData"), "other.adr");
  EXPECT_EQ(Key("QuoteData"), Dir / "quotes.txt");
  EXPECT_STREQ(DataPaths[AddressPath], "other.adr");
  EXPECT_STREQ(DataPaths[QuotePath], "");
  EXPECT_STREQ(DataPaths[SignaturePath], "");
}

}  // namespace
