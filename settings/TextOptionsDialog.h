// TTextOptionsDialog: the Text Options dialog, where the user sets the [Config] keys beyond
// the options dialog's five and the font, one control (or group of choices) per row of the
// text settings' table.
#pragma once

#include <string>
#include <vector>

#include "owl/Controls.h"
#include "owl/Dialog.h"
#include "settings/TextSettings.h"

// The box for a number outside its row's range: "Wrap width: a number from 0 to 1000, please".
std::string NumberRangeText(const TTextSetting& row);
// Shown when OK could not write the keys; the settings then hold until ZUB ends.
extern const char* const TextOptionsNotWrittenText;

class TTextOptionsDialog : public TDialog {
public:
  explicit TTextOptionsDialog(TWindow* parent);
  ~TTextOptionsDialog() override;

  // Shows the settings in memory.
  void SetupWindow() override;
  bool Find(TEventInfo& ev) override;

  // OK: a number outside its range, or no number, gets a box naming the range, and the dialog
  // stays open; otherwise every row is set in memory and written (unless HoldWrites), and the
  // dialog closes with IDOK. Cancel changes nothing.
  void CmAccept();

  // After IDOK: a setting changed that takes effect when the data files are read.
  bool DataChanged() const { return ChangedOnLoad; }

  // Set before Execute where no settings file exists yet: OK then sets the rows in memory
  // only, and the options dialog it was opened from writes them with its own OK, so that a
  // first start that is cancelled leaves no settings file behind.
  bool HoldWrites = false;

private:
  bool TakeNumber(std::size_t row, int& value);
  int TakeChoice(std::size_t row) const;

  // Per row of the table: its edit (numbers, texts) or its radio buttons (choices).
  std::vector<TEdit*> Numbers;
  std::vector<TEdit*> Texts;
  std::vector<std::vector<TRadioButton*>> Choices;
  bool ChangedOnLoad = false;
};
