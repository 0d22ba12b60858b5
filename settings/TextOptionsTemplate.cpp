// The Text Options dialog's template, laid out from the rows of the text settings.
#include "settings/TextOptionsTemplate.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "owl/Module.h"
#include "resources/ZubIds.h"
#include "settings/TextSettings.h"

namespace {

constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
constexpr DWORD Style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Dialog units: labels in a column on the left, the controls beside them, the buttons on the
// right as in the options dialog.
constexpr int Margin = 8;
constexpr int LabelWidth = 72;
constexpr int ControlX = Margin + LabelWidth + 4;
constexpr int RowGap = 4;
constexpr int ChoiceHeight = 12;
constexpr int EditWidth = 40;
constexpr int TextEditWidth = 140;  // a text row: words, scrolled when longer
constexpr int EditHeight = 12;
constexpr int ButtonWidth = 50;
constexpr int ButtonHeight = 14;

// A radio button wide enough for its text in the dialog's 8-point face (under 4 units a
// letter), and the box before it.
int ChoiceWidth(const TTextSetting& row) {
  int widest = 60;
  for (const TTextChoice& choice : row.Choices)
    widest = std::max(widest, 14 + 4 * static_cast<int>(std::strlen(choice.Label)));
  return widest;
}

struct TBuilt {
  std::vector<TDialogItem> Items;
  std::deque<std::string> Names;  // the choices' names and the rows' descriptions, kept for the items
  TDialogTemplate Template{};
  TResourceSet Set{};
};

TBuilt Build() {
  TBuilt built;
  std::vector<TDialogItem>& items = built.Items;
  const auto rows = TextSettings();
  int y = Margin, right = ControlX + EditWidth;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const TTextSetting& row = rows[r];
    // What the row does, on its label and every control of it.
    const char* about = built.Names.emplace_back(TextSettingDescription(row)).c_str();
    items.push_back({TDialogItemKind::LeftText, -1, row.Label, Margin, y + 2, LabelWidth, 8, Child | SS_LEFT | WS_GROUP,
                     nullptr, about});
    if (row.Kind != TTextSetting::TKind::Choice) {
      const int width = row.Kind == TTextSetting::TKind::Text ? TextEditWidth : EditWidth;
      right = std::max(right, ControlX + width);
      items.push_back({TDialogItemKind::Edit, TextSettingControl(r), "", ControlX, y, width, EditHeight,
                       Child | WS_BORDER | WS_TABSTOP | (row.Kind == TTextSetting::TKind::Text ? ES_AUTOHSCROLL : 0u),
                       nullptr, about});
      y += EditHeight + RowGap;
      continue;
    }
    // The numbers of a row leave room for IDC_TEXTSETTINGSTEP choices.
    const int width = ChoiceWidth(row);
    right = std::max(right, ControlX + width);
    // A choice has a text of its own; a screen reader hears the row's label with it.
    for (std::size_t c = 0; c < row.Choices.size(); ++c) {
      const std::string& name = built.Names.emplace_back(std::string(row.Label) + ": " + row.Choices[c].Label);
      items.push_back({TDialogItemKind::AutoRadioButton, TextSettingControl(r, c), row.Choices[c].Label, ControlX, y,
                       width, ChoiceHeight, c == 0 ? Child | WS_GROUP : Child, name.c_str(), about});
      y += ChoiceHeight;
    }
    y += RowGap;
  }
  const int buttonX = right + Margin;
  items.push_back({TDialogItemKind::DefPushButton, IDOK, "OK", buttonX, Margin, ButtonWidth, ButtonHeight, Child | WS_TABSTOP | WS_GROUP});
  items.push_back({TDialogItemKind::PushButton, IDCANCEL, "Cancel", buttonX, Margin + 18, ButtonWidth, ButtonHeight,
                   Child | WS_TABSTOP});
  built.Template = TDialogTemplate{TextOptionsName, TextOptionsCaption, 13, 24, buttonX + ButtonWidth + Margin,
                                   std::max(y, Margin + 36) + Margin - RowGap, Style, "MS Sans Serif", 8, items};
  return built;
}

}  // namespace

std::string TextSettingDescription(const TTextSetting& row) {
  std::string about = row.About;
  if (row.Kind == TTextSetting::TKind::Number) about += "; from " + std::to_string(row.Min) + " to " + std::to_string(row.Max);
  return about;
}

int TextSettingControl(std::size_t row, std::size_t choice) {
  return IDC_TEXTSETTINGS + static_cast<int>(row) * IDC_TEXTSETTINGSTEP + static_cast<int>(choice);
}

const TDialogTemplate& TextOptionsTemplate() {
  // Made on first use and kept for the whole run: the module refers to it.
  static const TBuilt* const built = [] {
    auto* b = new TBuilt(Build());
    b->Template.Items = b->Items;
    b->Set.Dialogs = std::span<const TDialogTemplate>(&b->Template, 1);
    TModule::Register(b->Set);
    return b;
  }();
  return built->Template;
}
