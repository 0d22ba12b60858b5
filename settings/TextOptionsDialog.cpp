// The Text Options dialog: its controls bound from the rows, filled from the settings in
// memory, and OK's checks and writes.
#include "settings/TextOptionsDialog.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "settings/SettingsFile.h"
#include "settings/TextOptionsTemplate.h"

// Builds the controls for each settings row, shows the values held in memory and takes them back
// on OK. The constructor, SetupWindow and CmAccept share three vectors indexed by the row's place
// in TextSettings(); a row with null in both Texts and Numbers is a choice. CmAccept goes through
// the rows twice, checking first and setting second, so a refused number leaves memory and file as
// they were.
const char* const TextOptionsNotWrittenText =
    "Cant write the settings file!\nThese settings hold until ZUB ends.";

namespace {

const TResponseEntry<TTextOptionsDialog> ResponseTable[] = {
    {IDOK, &TTextOptionsDialog::CmAccept},
};

// Digits alone, blanks around them allowed; false for anything else or a number too large.
bool ParseNumber(const std::string& text, int& value) {
  std::size_t begin = text.find_first_not_of(" \t");
  std::size_t end = text.find_last_not_of(" \t");
  // Empty or all-blank text has no first non-blank, so it counts as no number.
  if (begin == std::string::npos) return false;
  const std::string digits = text.substr(begin, end - begin + 1);
  // A sign or an inner blank fails here, so "-5" and "1 2" are refused and n is never negative.
  // The cast keeps isdigit defined for bytes above 127.
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number. The upper bound keeps the cast to int in range.
  errno = 0;
  const long n = std::strtol(digits.c_str(), nullptr, 10);
  if (errno == ERANGE || n > 1'000'000'000) return false;
  value = static_cast<int>(n);
  return true;
}

}  // namespace

std::string NumberRangeText(const TTextSetting& row) {
  return std::string(row.Label) + ": a number from " + std::to_string(row.Min) + " to " + std::to_string(row.Max) +
         ", please check!";
}

TTextOptionsDialog::TTextOptionsDialog(TWindow* parent) : TDialog(parent, TextOptionsTemplate().Name) {
  const auto rows = TextSettings();
  Numbers.assign(rows.size(), nullptr);
  Texts.assign(rows.size(), nullptr);
  Choices.resize(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].Kind == TTextSetting::TKind::Text) {
      Texts[r] = new TEdit(this, TextSettingControl(r), TextSettingSize);
      continue;
    }
    if (rows[r].Kind == TTextSetting::TKind::Number) {
      Numbers[r] = new TEdit(this, TextSettingControl(r), 12);
      continue;
    }
    for (std::size_t c = 0; c < rows[r].Choices.size(); ++c)
      Choices[r].push_back(new TRadioButton(this, TextSettingControl(r, c)));
  }
}

TTextOptionsDialog::~TTextOptionsDialog() = default;

// The dialog's own table is searched first, so IDOK reaches CmAccept before TDialog can answer it.
bool TTextOptionsDialog::Find(TEventInfo& ev) {
  return SearchResponseTable(this, ResponseTable, ev) || TDialog::Find(ev);
}

void TTextOptionsDialog::SetupWindow() {
  TDialog::SetupWindow();
  const auto rows = TextSettings();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (Texts[r]) {
      Texts[r]->SetText(rows[r].GetText().c_str());
      continue;
    }
    const int value = rows[r].Get();
    if (Numbers[r]) {
      Numbers[r]->SetText(std::to_string(value).c_str());
      continue;
    }
    // A value that is no choice's place checks no button, and TakeChoice then hands that value
    // back unchanged.
    for (std::size_t c = 0; c < Choices[r].size(); ++c)
      Choices[r][c]->SetCheck(static_cast<int>(c) == value ? BF_CHECKED : BF_UNCHECKED);
  }
}

bool TTextOptionsDialog::TakeNumber(std::size_t row, int& value) {
  char text[16] = "";
  Numbers[row]->GetText(text, sizeof text);
  const TTextSetting& setting = TextSettings()[row];
  if (ParseNumber(text, value) && value >= setting.Min && value <= setting.Max) return true;
  MessageBox(NumberRangeText(setting).c_str(), TextOptionsCaption, MB_ICONSTOP);
  return false;
}

// The checked choice's place; the row's value as it is when none is checked.
int TTextOptionsDialog::TakeChoice(std::size_t row) const {
  for (std::size_t c = 0; c < Choices[row].size(); ++c)
    if (Choices[row][c]->GetCheck() == BF_CHECKED) return static_cast<int>(c);
  return TextSettings()[row].Get();
}

void TTextOptionsDialog::CmAccept() {
  const auto rows = TextSettings();
  std::vector<int> values(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (Texts[r]) continue;
    if (!Numbers[r])
      values[r] = TakeChoice(r);
    else if (!TakeNumber(r, values[r]))
      return;
  }
  TSettingsWrites writes;
  // Cleared on each accepted OK, so the flag speaks of this one alone.
  ChangedOnLoad = false;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (Texts[r]) {
      char text[TextSettingSize] = "";
      Texts[r]->GetText(text, sizeof text);
      // Compared before SetText, which replaces the old value; AddTextSetting comes last because
      // it reads the new one from memory.
      if (text != rows[r].GetText() && rows[r].TakesEffectOnLoad) ChangedOnLoad = true;
      rows[r].SetText(text);
      AddTextSetting(writes, rows[r]);
      continue;
    }
    if (values[r] != rows[r].Get() && rows[r].TakesEffectOnLoad) ChangedOnLoad = true;
    rows[r].Set(values[r]);
    AddTextSetting(writes, rows[r]);
  }
  // With HoldWrites set, Write is not called. A failed write still closes with IDOK, since the
  // rows are already set in memory.
  if (!HoldWrites && !writes.Write()) MessageBox(TextOptionsNotWrittenText, TextOptionsCaption, MB_ICONSTOP);
  CloseWindow(IDOK);
}
