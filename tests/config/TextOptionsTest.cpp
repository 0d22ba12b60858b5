// The Text Options dialog on the real Qt widgets: its template made from the rows of the text
// settings, what it shows, what OK checks and writes, and that Cancel changes nothing.
#include "owl/Module.h"
#include "resources/ZubIds.h"
#include "settings/TextOptionsDialog.h"
#include "settings/TextOptionsTemplate.h"
#include "tests/config/ConfigFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRect>

#include <vector>

namespace {

// The row of the table by its key.
std::size_t RowOf(const char* name) {
  const TTextSetting* row = FindTextSetting(name);
  EXPECT_NE(row, nullptr) << name;
  return static_cast<std::size_t>(row - TextSettings().data());
}

class TTextOptions : public TConfigFixture {
protected:
  void SetUp() override {
    TConfigFixture::SetUp();
    for (const TTextSetting& row : TextSettings()) {
      row.Set(row.Kind == TTextSetting::TKind::Number ? row.Default : 0);
      if (row.SetText) row.SetText("");
    }
  }
  std::vector<int> Memory() const {
    std::vector<int> values;
    for (const TTextSetting& row : TextSettings()) values.push_back(row.Get());
    return values;
  }
  int Run(bool* dataChanged = nullptr) {
    TTextOptionsDialog dialog(nullptr);
    const int result = dialog.Execute();
    if (dataChanged) *dataChanged = dialog.DataChanged();
    return result;
  }
};

bool Checked(const TModalInfo& modal, int id) {
  auto* button = ControlOf<QAbstractButton>(modal, id);
  return button && button->isChecked();
}

std::string EditText(const TModalInfo& modal, int id) {
  auto* edit = ControlOf<QLineEdit>(modal, id);
  return edit ? edit->text().toStdString() : "<no edit>";
}

// Each row is its label and then its edit, or one radio button per choice in a group of its
// own; OK and Cancel follow. Labels start groups, edits are tab stops, the choices are reached
// as a group; nothing overlaps and everything stands inside the dialog.
TEST(TextOptionsTemplate, EveryRowIsALabelAndItsControls) {
  const TDialogTemplate& dlg = TextOptionsTemplate();
  EXPECT_EQ(TModule::Program().FindDialog("TEXTDIALOG"), &dlg);
  EXPECT_STREQ(dlg.Caption, "Text Options");
  std::size_t at = 0;
  const auto rows = TextSettings();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(rows[r].Name);
    ASSERT_LT(at, dlg.Items.size());
    const TDialogItem& label = dlg.Items[at++];
    EXPECT_EQ(label.Kind, TDialogItemKind::LeftText);
    EXPECT_STREQ(label.Text, rows[r].Label);
    EXPECT_NE(label.Style & WS_GROUP, 0u);
    if (rows[r].Kind != TTextSetting::TKind::Choice) {  // a number or a text: its edit
      const TDialogItem& edit = dlg.Items[at++];
      EXPECT_EQ(edit.Kind, TDialogItemKind::Edit);
      EXPECT_EQ(edit.Id, TextSettingControl(r));
      EXPECT_EQ(edit.Style & (WS_TABSTOP | WS_BORDER), WS_TABSTOP | WS_BORDER);
      continue;
    }
    for (std::size_t c = 0; c < rows[r].Choices.size(); ++c) {
      const TDialogItem& radio = dlg.Items[at++];
      EXPECT_EQ(radio.Kind, TDialogItemKind::AutoRadioButton);
      EXPECT_EQ(radio.Id, TextSettingControl(r, c));
      EXPECT_STREQ(radio.Text, rows[r].Choices[c].Label);
      EXPECT_EQ((radio.Style & WS_GROUP) != 0, c == 0);
      EXPECT_EQ(radio.Style & WS_TABSTOP, 0u);
    }
  }
  ASSERT_EQ(dlg.Items.size(), at + 2);
  EXPECT_EQ(dlg.Items[at].Kind, TDialogItemKind::DefPushButton);
  EXPECT_EQ(dlg.Items[at].Id, IDOK);
  EXPECT_EQ(dlg.Items[at + 1].Id, IDCANCEL);
  EXPECT_STREQ(dlg.Items[at + 1].Text, "Cancel");
  for (std::size_t i = 0; i < dlg.Items.size(); ++i) {
    const TDialogItem& a = dlg.Items[i];
    const QRect ra(a.X, a.Y, a.W, a.H);
    EXPECT_TRUE(QRect(0, 0, dlg.W, dlg.H).contains(ra)) << a.Text;
    for (std::size_t j = i + 1; j < dlg.Items.size(); ++j) {
      const TDialogItem& b = dlg.Items[j];
      EXPECT_FALSE(ra.intersects(QRect(b.X, b.Y, b.W, b.H))) << a.Text << " and " << b.Text;
    }
  }
}

// The dialog opens on the settings in memory; whatever is changed in it, Cancel leaves memory
// and the settings file as they were.
TEST_F(TTextOptions, ShowsTheSettingsInMemoryAndCancelChangesNothing) {
  WriteValidSettings("Charset=UTF-8\r\nWrapWidth=72\r\n");
  const std::string before = IniBytes();
  const std::size_t charset = RowOf("Charset"), lineEnds = RowOf("LineEnds"), wrap = RowOf("WrapWidth");
  TextSettings()[charset].Set(2);  // Windows-1252, not what the file says: memory is shown
  TextSettings()[lineEnds].Set(1);
  TextSettings()[wrap].Set(64);
  const std::vector<int> memory = Memory();
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    EXPECT_FALSE(Checked(modal, TextSettingControl(charset, 0)));
    EXPECT_TRUE(Checked(modal, TextSettingControl(charset, 2)));
    EXPECT_TRUE(Checked(modal, TextSettingControl(lineEnds, 1)));
    EXPECT_EQ(EditText(modal, TextSettingControl(wrap)), "64");
    EXPECT_EQ(EditText(modal, TextSettingControl(RowOf("MaxLines"))), "0");
    Click(modal, TextSettingControl(charset, 1));
    Click(modal, TextSettingControl(lineEnds, 0));
    Paste(modal, TextSettingControl(wrap), "5");
  }).PressCancel();
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(Memory(), memory);
  EXPECT_EQ(IniBytes(), before);
}

struct TAcceptCase {
  const char* Name;
  std::vector<std::pair<const char*, int>> Clicks;         // row, choice
  std::vector<std::pair<const char*, const char*>> Typed;  // row, text
  std::vector<std::pair<const char*, const char*>> Keys;   // key, stored value afterwards
  bool DataChanged;
};

// OK sets every row in memory and writes its key; whether the data are to be read again
// follows the rows that changed.
TEST_F(TTextOptions, OkWritesEveryKeyAsShown) {
  const std::vector<TAcceptCase> cases = {
      {"nothing changed", {}, {}, {{"Charset", "auto"}, {"LineEnds", "CRLF"}, {"WrapWidth", "0"}, {"Controls", "clean"},
                                   {"MaxLines", "0"}, {"MaxColumns", "0"}, {"NoRepeat", "0"}, {"Match", ""}}, false},
      {"wrap and line ends show at the next paint", {{"LineEnds", 1}}, {{"WrapWidth", " 72 "}},
       {{"LineEnds", "LF"}, {"WrapWidth", "72"}}, false},
      {"the character set is read with the data", {{"Charset", 2}}, {}, {{"Charset", "CP1252"}}, true},
      {"limits on the quotes drawn", {{"Controls", 1}}, {{"MaxLines", "1000"}, {"MaxColumns", "80"}, {"NoRepeat", "3"}},
       {{"Controls", "keep"}, {"MaxLines", "1000"}, {"MaxColumns", "80"}, {"NoRepeat", "3"}}, true},
      {"the words to match are drawn with", {}, {{"Match", "Cat d\xC3\xB6g"}}, {{"Match", "Cat d\xC3\xB6g"}}, true},
  };
  for (const TAcceptCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    WriteValidSettings();
    ModalScript script;
    script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
      for (auto [row, choice] : c.Clicks) Click(modal, TextSettingControl(RowOf(row), static_cast<std::size_t>(choice)));
      for (auto [row, text] : c.Typed) Paste(modal, TextSettingControl(RowOf(row)), text);
    }).Press(IDOK);
    bool dataChanged = !c.DataChanged;
    EXPECT_EQ(Run(&dataChanged), IDOK);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(dataChanged, c.DataChanged);
    for (auto [key, value] : c.Keys) {
      EXPECT_EQ(Key(key), value) << key;
      const TTextSetting& row = TextSettings()[RowOf(key)];
      EXPECT_EQ(row.Get(), TextSettingValue(row, value)) << key << " in memory";
      if (row.GetText) {
        EXPECT_EQ(row.GetText(), value) << key << " in memory";
      }
    }
    EXPECT_EQ(Key("AdressData"), (Dir / "adr.txt")) << "the other keys stay";
  }
}

// A number outside its row's range, or no number at all, gets a stop box naming the range; the
// dialog stays open with nothing set or written, and the mended number is taken.
TEST_F(TTextOptions, ANumberOutOfRangeGetsABoxNamingTheRange) {
  const std::size_t wrap = RowOf("WrapWidth");
  const TTextSetting& row = TextSettings()[wrap];
  EXPECT_EQ(NumberRangeText(row), "Wrap width: a number from 0 to 1000, please check!");
  for (const char* typed : {"1001", "-1", "", "7x", "99999999999", "0x10"}) {
    SCOPED_TRACE(std::string("typed \"") + typed + "\"");
    WriteValidSettings();
    const std::string before = IniBytes();
    ModalScript script;
    script.Expect(TModalKind::Dialog)
        .Do([&](const TModalInfo& modal) {
          Click(modal, TextSettingControl(RowOf("LineEnds"), 1));
          Paste(modal, TextSettingControl(wrap), typed);
          Click(modal, IDOK);  // the stop box below opens and closes inside this click
          EXPECT_TRUE(NativeOf(modal)->isVisible());
          EXPECT_EQ(IniBytes(), before);
          EXPECT_EQ(row.Get(), 0);
          EXPECT_EQ(TextSettings()[RowOf("LineEnds")].Get(), 0) << "nothing set before every number passed";
        })
        .PressCancel();
    script.Expect(TModalKind::MessageBox, StopBox(NumberRangeText(row), "Text Options")).PressOk();
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(IniBytes(), before);
  }
  // The edges of the range are in it.
  WriteValidSettings();
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) { Paste(modal, TextSettingControl(wrap), "1000"); }).Press(IDOK);
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(Key("WrapWidth"), "1000");
}

// The options dialog's Text Options button runs it; what its OK wrote stands when the options
// dialog is then cancelled, and the window is told so.
TEST_F(TTextOptions, ReachedFromTheOptionsDialog) {
  WriteValidSettings();
  ModalScript script;
  script.Expect(TModalKind::Dialog).Press(IDC_TEXTOPTIONS).PressCancel();
  script.Expect(TModalKind::Dialog, [](const TModalInfo& modal) {
    EXPECT_EQ(NativeOf(modal)->windowTitle().toStdString(), "Text Options");
  }).Do([&](const TModalInfo& modal) { Click(modal, TextSettingControl(RowOf("Charset"), 1)); }).Press(IDOK);
  TConfigDialog dialog(nullptr, "OPTDIALOG");
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(dialog.TextOptionsAccepted);
  EXPECT_TRUE(dialog.TextOptionsDataChanged);
  EXPECT_EQ(Key("Charset"), "UTF-8");
}

}  // namespace
