// The resources as the program needs them: every control of the two dialog templates (kind,
// number, text, place, size, style, order), the menu's exact texts and commands, the
// accelerators, the icon, and their registration with the program's module.
#include "owl/Module.h"
#include "resources/ZubResources.h"

#include <gtest/gtest.h>

#include <string>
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

TEST(ConfigResources, OptionsTemplateHoldsEveryControlInTabOrder) {
  const TDialogTemplate& dlg = ZubDialogs[0];
  EXPECT_STREQ(dlg.Name, "OPTDIALOG");
  EXPECT_STREQ(dlg.Caption, "ZUB Configuration");
  EXPECT_EQ(dlg.X, 13);
  EXPECT_EQ(dlg.Y, 24);
  EXPECT_EQ(dlg.W, 208);
  EXPECT_EQ(dlg.H, 166);
  EXPECT_EQ(dlg.Style, 0x90C800C0u);
  EXPECT_STREQ(dlg.FontFace, "MS Sans Serif");
  EXPECT_EQ(dlg.FontPoints, 8);
  ExpectItems(dlg, {
      {K::AutoRadioButton, BoxPlusMinus, "PlusMinus Box", 12, 13, 66, 12, false, true, false},
      {K::AutoRadioButton, BoxStar, "Star Box", 12, 25, 66, 12, false, false, false},
      {K::AutoRadioButton, BoxTilde, "Tilde Box", 12, 37, 53, 12, false, false, false},
      {K::AutoRadioButton, BoxPlate, "Plate", 12, 49, 38, 12, false, false, false},
      {K::AutoRadioButton, BoxRaw, "Raw", 12, 61, 38, 12, false, false, false},
      {K::AutoRadioButton, BoxTwoLines, "2 Lines", 83, 13, 40, 12, false, false, false},
      {K::AutoRadioButton, BoxThreeLines, "3 Lines", 83, 25, 40, 12, false, false, false},
      {K::LeftText, -1, "Address File", 8, 84, 58, 8, false, true, false},
      {K::Edit, IDC_ADDRESSEDIT, "", 8, 93, 147, 12, true, false, true},
      {K::LeftText, -1, "Quotes File", 8, 110, 60, 8, false, true, false},
      {K::Edit, IDC_QUOTESEDIT, "", 8, 119, 147, 12, true, false, true},
      {K::LeftText, -1, "Signature File", 8, 136, 60, 8, false, true, false},
      {K::Edit, IDC_SIGNATUREEDIT, "", 8, 145, 147, 12, true, false, true},
      {K::PushButton, IDC_BROWSEADDRESS, "Browse", 162, 92, 35, 14, true, false, false},
      {K::PushButton, IDC_BROWSEQUOTES, "Browse", 162, 118, 35, 14, true, false, false},
      {K::PushButton, IDC_BROWSESIGNATURE, "Browse", 162, 144, 35, 14, true, false, false},
      {K::DefPushButton, IDC_OK, "OK", 148, 10, 50, 14, true, false, false},
      {K::PushButton, 2, "Cancel", 148, 28, 50, 14, true, false, false},
      {K::BlackFrame, -1, "", 8, 10, 129, 67, false, false, false},
      {K::AutoCheckBox, IDC_AUTOSPACE, "AutoSpace", 151, 67, 51, 12, true, false, false},
  });
}

TEST(ConfigResources, AboutTemplateHoldsButtonIconAndTexts) {
  const TDialogTemplate& dlg = ZubDialogs[1];
  EXPECT_STREQ(dlg.Name, "ABOUTDLG");
  EXPECT_STREQ(dlg.Caption, "About ZUB ...");
  EXPECT_EQ(dlg.X, 11);
  EXPECT_EQ(dlg.Y, 23);
  EXPECT_EQ(dlg.W, 164);
  EXPECT_EQ(dlg.H, 98);
  EXPECT_EQ(dlg.Style & (WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME),
            WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);
  EXPECT_EQ(dlg.Style & WS_SYSMENU, 0u) << "the About box has no system menu";
  EXPECT_STREQ(dlg.FontFace, "MS Sans Serif");
  EXPECT_EQ(dlg.FontPoints, 8);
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
