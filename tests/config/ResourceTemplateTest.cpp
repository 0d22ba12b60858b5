// The resources as the program needs them: the options dialog's template by its rules, every
// control of the About box (kind, number, text, place, size, style, order), the menu's exact
// texts and commands, the accelerators, the icon, and their registration with the program's
// module.
#include "owl/Module.h"
#include "resources/ZubResources.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using K = TDialogItemKind;

struct TExpectedItem {
  K Kind;
  int Id;
  std::string Text;
  int X, Y, W, H;
  bool TabStop, Group, Border;
};

void ExpectItems(const TDialogTemplate& dlg, const std::vector<TExpectedItem>& want) {
  ASSERT_EQ(dlg.Items.size(), want.size()) << dlg.Name;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const TDialogItem& got = dlg.Items[i];
    const TExpectedItem& w = want[i];
    SCOPED_TRACE(std::string(dlg.Name) + " item " + std::to_string(i + 1) + " (" + w.Text + ")");
    EXPECT_EQ(got.Kind, w.Kind);
    EXPECT_EQ(got.Id, w.Id);
    EXPECT_EQ(std::string(got.Text), w.Text);
    EXPECT_EQ(got.X, w.X);
    EXPECT_EQ(got.Y, w.Y);
    EXPECT_EQ(got.W, w.W);
    EXPECT_EQ(got.H, w.H);
    EXPECT_EQ((got.Style & WS_TABSTOP) != 0, w.TabStop);
    EXPECT_EQ((got.Style & WS_GROUP) != 0, w.Group);
    EXPECT_EQ((got.Style & WS_BORDER) != 0, w.Border);
    EXPECT_EQ(got.Style & ES_AUTOHSCROLL, 0u) << "no control scrolls horizontally";
    EXPECT_NE(got.Style & WS_VISIBLE, 0u);
  }
}

// A template's name, caption, place and size (dialog units), and its font: 8-point "MS Sans
// Serif", as both of the program's dialogs have it.
void ExpectFrame(const TDialogTemplate& dlg, const char* name, const char* caption, const int (&xywh)[4]) {
  EXPECT_STREQ(dlg.Name, name);
  EXPECT_STREQ(dlg.Caption, caption);
  EXPECT_EQ(dlg.X, xywh[0]);
  EXPECT_EQ(dlg.Y, xywh[1]);
  EXPECT_EQ(dlg.W, xywh[2]);
  EXPECT_EQ(dlg.H, xywh[3]);
  EXPECT_STREQ(dlg.FontFace, "MS Sans Serif");
  EXPECT_EQ(dlg.FontPoints, 8);
}

// The options dialog's template by its rules rather than as a copy of its rows: what each
// control is and says, the tab order, groups and tab stops, and where the controls stand
// towards each other.
class OptionsTemplate : public ::testing::Test {
protected:
  const TDialogTemplate& Dlg = ZubDialogs[0];
  const TDialogItem& Item(int id) const {
    for (const TDialogItem& item : Dlg.Items)
      if (item.Id == id) return item;
    ADD_FAILURE() << "no control " << id;
    return Dlg.Items[0];
  }
  // The unnumbered static text just before control `id` in template order.
  const TDialogItem& LabelOf(int id) const {
    for (std::size_t i = 1; i < Dlg.Items.size(); ++i)
      if (Dlg.Items[i].Id == id) return Dlg.Items[i - 1];
    ADD_FAILURE() << "no control " << id;
    return Dlg.Items[0];
  }
};

constexpr int LayoutChoices[] = {BoxPlusMinus, BoxStar, BoxTilde, BoxPlate, BoxRaw, BoxTwoLines, BoxThreeLines};
constexpr int PathEdits[] = {IDC_ADDRESSEDIT, IDC_QUOTESEDIT, IDC_SIGNATUREEDIT};
constexpr int BrowseButtons[] = {IDC_BROWSEADDRESS, IDC_BROWSEQUOTES, IDC_BROWSESIGNATURE};

TEST_F(OptionsTemplate, IsTheModalFrameOfTheOptionsDialog) {
  // 16 units taller than the original 166, for the line that names the files' directory.
  ExpectFrame(Dlg, "OPTDIALOG", "ZUB Configuration", {13, 24, 208, 182});
  EXPECT_EQ(Dlg.Style, 0x90C800C0u);
}

// Template order is the tab order: the layout group (Plate before Raw), then each path under
// its label, the three Browse buttons, OK, Cancel, the frame round the group, AutoSpace.
TEST_F(OptionsTemplate, ControlsInTabOrderWithTheirKindsAndTexts) {
  const std::vector<std::tuple<K, int, std::string>> want = {
      {K::AutoRadioButton, BoxPlusMinus, "PlusMinus Box"}, {K::AutoRadioButton, BoxStar, "Star Box"},
      {K::AutoRadioButton, BoxTilde, "Tilde Box"},         {K::AutoRadioButton, BoxPlate, "Plate"},
      {K::AutoRadioButton, BoxRaw, "Raw"},                 {K::AutoRadioButton, BoxTwoLines, "2 Lines"},
      {K::AutoRadioButton, BoxThreeLines, "3 Lines"},      {K::LeftText, -1, "Address File"},
      {K::Edit, IDC_ADDRESSEDIT, ""},                      {K::LeftText, -1, "Quotes File"},
      {K::Edit, IDC_QUOTESEDIT, ""},                       {K::LeftText, -1, "Signature File"},
      {K::Edit, IDC_SIGNATUREEDIT, ""},                    {K::PushButton, IDC_BROWSEADDRESS, "Browse"},
      {K::PushButton, IDC_BROWSEQUOTES, "Browse"},         {K::PushButton, IDC_BROWSESIGNATURE, "Browse"},
      {K::DefPushButton, IDC_OK, "OK"},                    {K::PushButton, IDCANCEL, "Cancel"},
      {K::BlackFrame, -1, ""},                             {K::AutoCheckBox, IDC_AUTOSPACE, "AutoSpace"},
      // Added after the original twenty, so that their tab order stays.
      {K::PushButton, IDC_TEXTOPTIONS, "Text Options ..."}, {K::LeftText, IDC_FILESDIR, ""},
  };
  ASSERT_EQ(Dlg.Items.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i + 1) + " (" + std::get<2>(want[i]) + ")");
    EXPECT_EQ(Dlg.Items[i].Kind, std::get<0>(want[i]));
    EXPECT_EQ(Dlg.Items[i].Id, std::get<1>(want[i]));
    EXPECT_EQ(std::string(Dlg.Items[i].Text), std::get<2>(want[i]));
  }
}

// Tab stops on what takes input by keyboard but the choices (the group is one stop, reached
// at its checked choice); a group starts at the first choice and at each label, so the seven
// choices are one group; only the path edits have a border; nothing scrolls sideways.
TEST_F(OptionsTemplate, TabStopsGroupsAndBorders) {
  for (const TDialogItem& item : Dlg.Items) {
    SCOPED_TRACE(std::string(item.Text) + " " + std::to_string(item.Id));
    const bool edit = item.Kind == TDialogItemKind::Edit;
    const bool takesInput = edit || item.Kind == TDialogItemKind::PushButton ||
                            item.Kind == TDialogItemKind::DefPushButton ||
                            item.Kind == TDialogItemKind::AutoCheckBox;
    const bool label = item.Kind == TDialogItemKind::LeftText;
    EXPECT_EQ((item.Style & WS_TABSTOP) != 0, takesInput);
    EXPECT_EQ((item.Style & WS_GROUP) != 0, label || item.Id == BoxPlusMinus);
    EXPECT_EQ((item.Style & WS_BORDER) != 0, edit);
    EXPECT_EQ(item.Style & ES_AUTOHSCROLL, 0u) << "no control scrolls horizontally";
    EXPECT_EQ(item.Style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    if (label) {
      EXPECT_EQ(item.Style & SS_LEFT, SS_LEFT);
    }
  }
}

// Every control inside the dialog; the choices in two columns of rows 12 units apart inside
// the frame, five and two; AutoSpace right of the frame, under Cancel.
TEST_F(OptionsTemplate, LayoutChoicesStandInTheirFrame) {
  for (const TDialogItem& item : Dlg.Items) {
    EXPECT_GE(item.X, 0) << item.Text;
    EXPECT_GE(item.Y, 0) << item.Text;
    EXPECT_LE(item.X + item.W, Dlg.W) << item.Text;
    EXPECT_LE(item.Y + item.H, Dlg.H) << item.Text;
  }
  const TDialogItem& frame = Dlg.Items[18];
  ASSERT_EQ(frame.Kind, TDialogItemKind::BlackFrame);
  EXPECT_EQ(frame.X, 8);
  EXPECT_EQ(frame.Y, 10);
  for (std::size_t i = 0; i < std::size(LayoutChoices); ++i) {
    const TDialogItem& choice = Item(LayoutChoices[i]);
    SCOPED_TRACE(choice.Text);
    const int column = i < 5 ? 0 : 1, row = i < 5 ? static_cast<int>(i) : static_cast<int>(i) - 5;
    EXPECT_EQ(choice.X, column == 0 ? 12 : 83);
    EXPECT_EQ(choice.Y, 13 + 12 * row);
    EXPECT_EQ(choice.H, 12);
    EXPECT_GE(choice.W, 38);
    EXPECT_GT(choice.X, frame.X);
    EXPECT_LE(choice.X + choice.W, frame.X + frame.W);
    EXPECT_LE(choice.Y + choice.H, frame.Y + frame.H);
  }
  const TDialogItem& autoSpace = Item(IDC_AUTOSPACE);
  EXPECT_GE(autoSpace.X, frame.X + frame.W);
  EXPECT_GE(autoSpace.Y, Item(IDCANCEL).Y + Item(IDCANCEL).H);
  EXPECT_EQ(autoSpace.H, 12);
}

// Each path edit under its label, the three alike and 26 units apart; its Browse button on
// the same row, right of it; OK above Cancel on the right, both alike.
TEST_F(OptionsTemplate, EachPathStandsWithItsLabelAndBrowseButton) {
  for (std::size_t i = 0; i < std::size(PathEdits); ++i) {
    const TDialogItem& edit = Item(PathEdits[i]);
    const TDialogItem& label = LabelOf(PathEdits[i]);
    const TDialogItem& browse = Item(BrowseButtons[i]);
    SCOPED_TRACE(label.Text);
    EXPECT_EQ(edit.X, 8);
    EXPECT_EQ(edit.Y, 93 + 26 * static_cast<int>(i));
    EXPECT_EQ(edit.W, 147);
    EXPECT_EQ(edit.H, 12);
    EXPECT_EQ(label.X, edit.X);
    EXPECT_EQ(label.H, 8);
    EXPECT_LE(label.Y + label.H, edit.Y);
    EXPECT_GE(label.Y + label.H, edit.Y - 1);
    EXPECT_GE(label.W, 58);
    EXPECT_GT(browse.X, edit.X + edit.W);
    EXPECT_EQ(browse.X, 162);
    EXPECT_EQ(browse.Y, edit.Y - 1);
    EXPECT_EQ(browse.W, 35);
    EXPECT_EQ(browse.H, 14);
  }
  const TDialogItem& ok = Item(IDC_OK);
  const TDialogItem& cancel = Item(IDCANCEL);
  EXPECT_EQ(ok.X, 148);
  EXPECT_EQ(ok.Y, 10);
  EXPECT_EQ(ok.W, 50);
  EXPECT_EQ(ok.H, 14);
  EXPECT_EQ(cancel.X, ok.X);
  EXPECT_EQ(cancel.Y, ok.Y + 18);
  EXPECT_EQ(cancel.W, ok.W);
  EXPECT_EQ(cancel.H, ok.H);
}

TEST(ConfigResources, AboutTemplateHoldsButtonIconAndTexts) {
  const TDialogTemplate& dlg = ZubDialogs[1];
  ExpectFrame(dlg, "ABOUTDLG", "About ZUB ...", {11, 23, 164, 98});
  EXPECT_EQ(dlg.Style & (WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME),
            WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);
  EXPECT_EQ(dlg.Style & WS_SYSMENU, 0u) << "the About box has no system menu";
  ExpectItems(dlg, {
      {K::DefPushButton, IDOK, "OK", 105, 76, 50, 14, true, false, false},
      {K::Icon, -1, "ZUBICON", 9, 10, 18, 20, false, false, false},
      {K::CenterText, -1, "Quillmate", 37, 13, 114, 8, false, false, false},
      {K::CenterText, -1, "Version 0.9", 37, 22, 114, 8, false, false, false},
      {K::CenterText, -1, "(quotes and bugs welcome)", 37, 30, 114, 8, false, false, false},
  });
}

// The menu flattened in display order: depth, text (trailing blanks are part of it), command.
struct TExpectedMenuItem {
  int Depth;
  TMenuItemKind Kind;
  std::string Text;
  int Command;
};

void Flatten(std::span<const TMenuItem> items, int depth, std::vector<TExpectedMenuItem>& out) {
  for (const TMenuItem& item : items) {
    out.push_back({depth, item.Kind, item.Kind == TMenuItemKind::Separator ? "" : item.Text,
                   item.Command});
    if (item.Kind == TMenuItemKind::Popup) Flatten(item.Children, depth + 1, out);
    else EXPECT_TRUE(item.Children.empty()) << item.Text;
  }
}

TEST(ConfigResources, MenuTextsAreExactWithTheirTrailingBlanks) {
  EXPECT_STREQ(ZubMenus[0].Name, "COMMANDS");
  std::vector<TExpectedMenuItem> got;
  Flatten(ZubMenus[0].Bar, 0, got);
  const std::vector<TExpectedMenuItem> want = {
      {0, TMenuItemKind::Popup, "&File   ", 0},
      {1, TMenuItemKind::Command, "&Save SigFile ", CM_SAVESIGFILE},
      {1, TMenuItemKind::Separator, "", 0},
      {1, TMenuItemKind::Command, "&Get new quote ", CM_GETNEWQUOTE},
      {1, TMenuItemKind::Separator, "", 0},
      {1, TMenuItemKind::Command, "&Preview Font ...", CM_PREVIEWFONT},
      {1, TMenuItemKind::Command, "&Text Options ...", CM_TEXTOPTIONS},
      {1, TMenuItemKind::Separator, "", 0},
      {1, TMenuItemKind::Command, "&Open Files Folder", CM_OPENFOLDER},
      {1, TMenuItemKind::Separator, "", 0},
      {1, TMenuItemKind::Command, "&Exit  ", CM_EXIT},
      {0, TMenuItemKind::Command, "&Configure   ", CM_CONFIGURE},
      {0, TMenuItemKind::Command, "&About   ", CM_ABOUT},
  };
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("menu item " + std::to_string(i) + " \"" + want[i].Text + "\"");
    EXPECT_EQ(got[i].Depth, want[i].Depth);
    EXPECT_EQ(got[i].Kind, want[i].Kind);
    EXPECT_EQ(got[i].Text, want[i].Text);
    EXPECT_EQ(got[i].Command, want[i].Command);
  }
}

TEST(ConfigResources, AcceleratorsAreCharacterCodesForSaveAndNewQuote) {
  EXPECT_STREQ(ZubAccelerators[0].Name, "COMMANDS");
  ASSERT_EQ(ZubAccelerators[0].Entries.size(), 2u);
  EXPECT_EQ(ZubAccelerators[0].Entries[0].CharCode, 19);  // Ctrl+S
  EXPECT_EQ(ZubAccelerators[0].Entries[0].Command, CM_SAVESIGFILE);
  EXPECT_EQ(ZubAccelerators[0].Entries[1].CharCode, 7);   // Ctrl+G
  EXPECT_EQ(ZubAccelerators[0].Entries[1].Command, CM_GETNEWQUOTE);
}

TEST(ConfigResources, IconIsAThirtyTwoSquareSixteenColourPicture) {
  const TIconResource& icon = ZubIcons[0];
  EXPECT_STREQ(icon.Name, "ZUBICON");
  ASSERT_NE(icon.Pixels, nullptr);
  int used[16] = {};
  for (int i = 0; i < TIconResource::Size * TIconResource::Size; ++i) {
    ASSERT_LT(icon.Pixels[i], 16) << "pixel " << i;
    ++used[icon.Pixels[i]];
  }
  ASSERT_GE(icon.TransparentIndex, 0);
  ASSERT_LT(icon.TransparentIndex, 16);
  // A picture, not a blank: a transparent surround and several colours inside it.
  EXPECT_EQ(icon.Pixels[0], icon.TransparentIndex);
  int colours = 0;
  for (int c = 0; c < 16; ++c) colours += (used[c] > 0 && c != icon.TransparentIndex);
  EXPECT_GE(colours, 4);
  EXPECT_GT(used[icon.TransparentIndex], 0);
  EXPECT_LT(used[icon.TransparentIndex], 32 * 32 / 2);
}

// Linking zub_resources is what makes the resources known, by name, to the program's module.
TEST(ConfigResources, RegisteredWithTheProgramsModuleByName) {
  TModule& module = TModule::Program();
  EXPECT_EQ(module.FindDialog("OPTDIALOG"), &ZubDialogs[0]);
  EXPECT_EQ(module.FindDialog("ABOUTDLG"), &ZubDialogs[1]);
  EXPECT_EQ(module.FindMenu("COMMANDS"), &ZubMenus[0]);
  EXPECT_EQ(module.FindAccelerators("COMMANDS"), &ZubAccelerators[0]);
  EXPECT_EQ(module.FindIcon("ZUBICON"), &ZubIcons[0]);
}

}  // namespace
