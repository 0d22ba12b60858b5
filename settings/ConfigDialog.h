// TConfigDialog: the options dialog on the template "OPTDIALOG", where the user picks the
// layout, the three file paths and the leading blank line; and FileDialogData, the file
// dialog record its three Browse buttons share.
#pragma once

#include <string>

#include "owl/CommonDialogs.h"
#include "owl/Controls.h"
#include "owl/Dialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

// The file name buffer of FileDialogData: room for a path of 4,095 bytes, as much as the path
// edits and the settings hold.
constexpr int FileDialogMaxPath = 4096;

// Shared by the three Browse buttons for the whole run: the next file dialog starts from the
// file chosen last with any of them.
extern TOpenSaveDialog::TData FileDialogData;

// Shown when the file chosen in a Browse has a longer path than the settings can hold.
extern const char* const PathTooLongText;

// The signature file may not be written: OK's write check says so, and so does the main
// window when a save fails.
inline constexpr const char* CantWriteOutputText = "Cant write to output file!";

// A stop box owned by `owner` saying that a file failed, titled with the path as typed (shown
// as text: a name in UTF-8 as its characters); with a `reason`, a line "path: reason" follows
// the text.
void ShowPathFailure(TWindow& owner, const char* text, const char* path, const std::string& reason = "");

// A stop box of `text` titled `title`, followed by the line "path: reason" (none when the
// reason is empty). Names and reasons in UTF-8 show as their characters.
void ShowFileFailure(TWindow& owner, const char* text, const std::string& title, const std::string& path,
                     const std::string& reason);

// A stop box owned by `owner` saying why the path stored under a key is refused (too long, or
// holding a NUL), titled with the key and the path's beginning.
void ShowStoredPathRefused(TWindow& owner, const TRefusedPath& refused);

// "Files in " and the start-up directory, where the settings and relative data paths are found
// (shown as Windows-1252 text where it can be).
std::string FilesDirectoryText();

class TConfigDialog : public TDialog {
public:
  // Both callers pass the main window and "OPTDIALOG".
  TConfigDialog(TWindow* parent, TResId resId);
  ~TConfigDialog() override;

  // Fills the controls from the settings file, and BoxType, LeadingNL and DataPaths with them.
  void SetupWindow() override;
  bool Find(TEventInfo& ev) override;

  // OK (IDC_OK): checks the three files, creates a missing signature file, writes the settings
  // and closes with IDOK; a failed check shows its message and leaves the dialog open.
  void CmAccept();
  void CmBrowseAddress();
  void CmBrowseQuotes();
  void CmBrowseSignature();
  // The layout choices set BoxType at once, to their own control number.
  void CmPlusMinusBox();
  void CmStarBox();
  void CmTildeBox();
  void CmRaw();
  void CmPlate();
  void CmTwoLines();
  void CmThreeLines();
  // Sets LeadingNL from the AutoSpace box, which has toggled itself already.
  void CmAutoSpace();
  // Runs the Text Options dialog; what its OK wrote stands whether this dialog ends with OK
  // or Cancel. Where there is no settings file yet (a first start), its rows are held and
  // written with this dialog's OK instead, and a Cancel here writes nothing.
  void CmTextOptions();

  // Set by a Text Options dialog ended with OK: the preview is to show its settings, and the
  // data are to be read again when one of them takes effect on reading.
  bool TextOptionsAccepted = false;
  bool TextOptionsDataChanged = false;
  // The Text Options dialog's OK set rows that this dialog's OK is to write.
  bool TextOptionsHeld = false;
  // There was no settings file when the dialog opened: only an OK whose checks all pass makes
  // one, with the Text Options' rows held until then.
  bool FirstSettings = false;

  TButton* BrowseAddressButton;
  TButton* BrowseQuotesButton;
  TButton* BrowseSignatureButton;
  TButton* OkButton;
  TRadioButton* PlusMinusBoxChoice;
  TRadioButton* StarBoxChoice;
  TRadioButton* TildeBoxChoice;
  TRadioButton* RawChoice;
  TRadioButton* PlateChoice;
  TRadioButton* TwoLinesChoice;
  TRadioButton* ThreeLinesChoice;
  TCheckBox* AutoSpaceBox;
  TEdit* AddressEdit;
  TEdit* QuotesEdit;
  TEdit* SignatureEdit;
  TButton* TextOptionsButton;
  TStatic* FilesDirText;  // names the directory the files live in

private:
  // A check of OK that failed: its message, and the path and reason the box shows.
  struct TFailedCheck {
    const char* Text = nullptr;
    std::string Path, Reason;
  };
  bool TakePaths(TSettingsWrites& writes, TFailedCheck& failed);
  void Browse(const char* title, TEdit* target);
  TRadioButton* ChoiceFor(int boxType) const;
};
