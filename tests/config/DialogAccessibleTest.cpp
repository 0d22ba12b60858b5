// What a screen reader reads of the options dialog: every control of its accessibility tree
// in template order with its role, its name and its state, the path edits labelled by their
// texts, while what is shown stays as it was (the buttons read "Browse", the labels gain no
// mnemonic: a shown text that differs from the name would appear in the table).
#include "engine/LayoutCodes.h"
#include "resources/ZubIds.h"
#include "settings/TextOptionsDialog.h"
#include "settings/TextOptionsTemplate.h"
#include "tests/config/ConfigFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>

#include <string>
#include <vector>

namespace {

struct TReadControl {
  QAccessible::Role Role;
  std::string Name;
  bool Checked = false;
  std::string LabelledBy = "";  // the name of the label it is labelled by, "" for none
  std::string Shown = "";       // the text shown on a button or a label, "" when it is the name
  std::string Description = ""; // what it is for, read as its description and shown as its tooltip

  bool operator==(const TReadControl&) const = default;
};

void PrintTo(const TReadControl& c, std::ostream* os) {
  *os << "{role " << c.Role << ", \"" << c.Name << "\"" << (c.Checked ? ", checked" : "")
      << (c.LabelledBy.empty() ? "" : ", labelled by \"" + c.LabelledBy + "\"")
      << (c.Shown.empty() ? "" : ", shows \"" + c.Shown + "\"")
      << (c.Description.empty() ? "" : ", described \"" + c.Description + "\"") << "}";
}

TReadControl Read(QAccessibleInterface& iface) {
  TReadControl read{iface.role(), iface.text(QAccessible::Name).toStdString()};
  read.Checked = iface.state().checked;
  for (const auto& [label, relation] : iface.relations(QAccessible::Label))
    read.LabelledBy = label->text(QAccessible::Name).toStdString();
  QString shown;
  if (auto* button = qobject_cast<QAbstractButton*>(iface.object())) shown = button->text();
  if (auto* label = qobject_cast<QLabel*>(iface.object())) shown = label->text();
  if (shown.toStdString() != read.Name) read.Shown = shown.toStdString();
  read.Description = iface.text(QAccessible::Description).toStdString();
  // The tooltip shows the same words; one that differs reads as its own description.
  if (auto* widget = qobject_cast<QWidget*>(iface.object()); widget && widget->toolTip().toStdString() != read.Description)
    read.Description += " | tooltip: " + widget->toolTip().toStdString();
  return read;
}

using TDialogAccessible = TConfigFixture;

TEST_F(TDialogAccessible, OptionsDialogReadsAsRadioButtonsAndNamedFields) {
  WriteValidSettings("BoxType=105\r\n");
  std::vector<TReadControl> tree;
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(NativeOf(modal));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name).toStdString(), "ZUB Configuration");
    for (int i = 0; i < dialog->childCount(); ++i) tree.push_back(Read(*dialog->child(i)));
    Click(modal, IDCANCEL);
  });
  EXPECT_EQ(RunDialog(), IDCANCEL);
  using Q = QAccessible;
  const std::vector<TReadControl> want = {
      {Q::Border, ""},  // the frame round the layout choices, drawn beneath them
      {Q::RadioButton, "PlusMinus Box"},
      {Q::RadioButton, "Star Box"},
      {Q::RadioButton, "Tilde Box"},
      {Q::RadioButton, "Plate", true},
      {Q::RadioButton, "Raw"},
      {Q::RadioButton, "2 Lines"},
      {Q::RadioButton, "3 Lines"},
      {Q::StaticText, "Address File"},
      {Q::EditableText, "Address File", false, "Address File"},
      {Q::StaticText, "Quotes File"},
      {Q::EditableText, "Quotes File", false, "Quotes File"},
      {Q::StaticText, "Signature File"},
      {Q::EditableText, "Signature File", false, "Signature File"},
      {Q::Button, "Browse for the address file", false, "", "Browse"},
      {Q::Button, "Browse for the quotes file", false, "", "Browse"},
      {Q::Button, "Browse for the signature file", false, "", "Browse"},
      {Q::Button, "OK"},
      {Q::Button, "Cancel"},
      {Q::CheckBox, "AutoSpace", true},
      {Q::Button, "Text Options ..."},
      {Q::StaticText, FilesDirectoryText()},
  };
  EXPECT_EQ(tree, want);
}

// A directory too long for the dialog's last line is shortened in its middle, on one line within
// the dialog, while its tooltip and a screen reader have the whole of it.
TEST_F(TDialogAccessible, ALongFilesDirectoryFitsItsLineAndIsReadWhole) {
  WriteValidSettings();
  const std::filesystem::path deep = Dir.Path / (std::string(60, 'n') + "-a-folder-name-that-never-breaks-at-all") / ".config";
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  SaveStartupDirectory();
  const std::string whole = FilesDirectoryText();
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    auto* line = ControlOf<QLabel>(modal, IDC_FILESDIR);
    ASSERT_NE(line, nullptr);
    const QString shown = line->text();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->width()) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Files in /")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("never-breaks-at-all/.config")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();  // shortened in the middle
    EXPECT_LE(line->fontMetrics().height(), line->height());
    EXPECT_LE(line->geometry().bottom(), NativeOf(modal)->height());
    EXPECT_EQ(line->toolTip().toStdString(), whole);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), whole);
  }).PressCancel();
  EXPECT_EQ(RunDialog(), IDCANCEL);
  EXPECT_TRUE(script.Finished());
  std::filesystem::current_path(Dir.Path);
  SaveStartupDirectory();
}

// The Text Options dialog by the same rules: each number's edit is labelled by its text, and
// each choice says the row it belongs to, while showing its own text alone; every control of a
// row is described by what the row does ("Most quote lines": 0 means no limit).
TEST_F(TDialogAccessible, TextOptionsNameEveryField) {
  std::vector<TReadControl> tree;
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(NativeOf(modal));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(QAccessible::Name).toStdString(), "Text Options");
    for (int i = 0; i < dialog->childCount(); ++i) tree.push_back(Read(*dialog->child(i)));
  }).PressCancel();
  TTextOptionsDialog dialog(nullptr);
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  using Q = QAccessible;
  std::vector<TReadControl> want;
  for (const TTextSetting& row : TextSettings()) {
    // Each row explains itself on its label and its controls, a number with its range.
    const std::string about = TextSettingDescription(row);
    EXPECT_NE(about.find(row.About), std::string::npos);
    want.push_back({Q::StaticText, row.Label, false, "", "", about});
    if (row.Kind != TTextSetting::TKind::Choice) {  // a number or a text: its edit
      want.push_back({Q::EditableText, row.Label, false, row.Label, "", about});
      continue;
    }
    for (std::size_t c = 0; c < row.Choices.size(); ++c)
      want.push_back({Q::RadioButton, std::string(row.Label) + ": " + row.Choices[c].Label,
                      static_cast<int>(c) == row.Get(), "", row.Choices[c].Label, about});
  }
  want.push_back({Q::Button, "OK"});
  want.push_back({Q::Button, "Cancel"});
  EXPECT_EQ(tree, want);
}

}  // namespace
