// The options dialog: filling it from the settings file, the layout and AutoSpace choices,
// the Browse buttons and the checks and writes of OK.
#include "settings/ConfigDialog.h"

#include "engine/SharedState.h"
#include "owl/Cp1252.h"
#include "resources/ZubIds.h"
#include "settings/SettingsFile.h"
#include "settings/TextOptionsDialog.h"
#include "settings/TextSettings.h"
#include "win/FileReason.h"
#include "win/RunTime.h"

#include <cerrno>
#include <cstring>

TOpenSaveDialog::TData FileDialogData(OFN_PATHMUSTEXIST,
                                      "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|",
                                      nullptr, nullptr, nullptr, FileDialogMaxPath);

const char* const PathTooLongText =
    "Path too long (more than 4095 bytes), please choose another file!";

namespace {

const TResponseEntry<TConfigDialog> ResponseTable[] = {
    {IDC_BROWSEADDRESS, &TConfigDialog::CmBrowseAddress},
    {IDC_BROWSEQUOTES, &TConfigDialog::CmBrowseQuotes},
    {IDC_BROWSESIGNATURE, &TConfigDialog::CmBrowseSignature},
    {IDC_OK, &TConfigDialog::CmAccept},
    {BoxPlusMinus, &TConfigDialog::CmPlusMinusBox},
    {BoxStar, &TConfigDialog::CmStarBox},
    {BoxTilde, &TConfigDialog::CmTildeBox},
    {BoxRaw, &TConfigDialog::CmRaw},
    {BoxPlate, &TConfigDialog::CmPlate},
    {BoxTwoLines, &TConfigDialog::CmTwoLines},
    {BoxThreeLines, &TConfigDialog::CmThreeLines},
    {IDC_AUTOSPACE, &TConfigDialog::CmAutoSpace},
    {IDC_TEXTOPTIONS, &TConfigDialog::CmTextOptions},
};

// One path setting into its edit control and its DataPaths entry; a refused stored path
// leaves both empty.
TStoredPath LoadPath(TEdit* edit, int entry) {
  static_assert(AdressDataKey.BufferSize == DataPathSize && QuoteDataKey.BufferSize == DataPathSize &&
                SigFileKey.BufferSize == DataPathSize);
  char path[DataPathSize];
  const TStoredPath why = ReadSettingPath(*DataPathKeys[entry], path);
  edit->SetText(path);
  std::strcpy(DataPaths[entry], path);
  return why;
}

void TakeText(const TEdit* edit, char (&path)[DataPathSize]) {
  path[0] = '\0';
  edit->GetText(path, DataPathSize);
}

}  // namespace

TConfigDialog::TConfigDialog(TWindow* parent, TResId resId) : TDialog(parent, resId) {
  BrowseAddressButton = new TButton(this, IDC_BROWSEADDRESS);
  BrowseQuotesButton = new TButton(this, IDC_BROWSEQUOTES);
  BrowseSignatureButton = new TButton(this, IDC_BROWSESIGNATURE);
  OkButton = new TButton(this, IDC_OK);
  PlusMinusBoxChoice = new TRadioButton(this, BoxPlusMinus);
  StarBoxChoice = new TRadioButton(this, BoxStar);
  TildeBoxChoice = new TRadioButton(this, BoxTilde);
  RawChoice = new TRadioButton(this, BoxRaw);
  PlateChoice = new TRadioButton(this, BoxPlate);
  TwoLinesChoice = new TRadioButton(this, BoxTwoLines);
  ThreeLinesChoice = new TRadioButton(this, BoxThreeLines);
  AutoSpaceBox = new TCheckBox(this, IDC_AUTOSPACE);
  AddressEdit = new TEdit(this, IDC_ADDRESSEDIT, DataPathSize);
  QuotesEdit = new TEdit(this, IDC_QUOTESEDIT, DataPathSize);
  SignatureEdit = new TEdit(this, IDC_SIGNATUREEDIT, DataPathSize);
  TextOptionsButton = new TButton(this, IDC_TEXTOPTIONS);
  FilesDirText = new TStatic(this, IDC_FILESDIR);
}

TConfigDialog::~TConfigDialog() = default;

bool TConfigDialog::Find(TEventInfo& ev) {
  return SearchResponseTable(this, ResponseTable, ev) || TDialog::Find(ev);
}

TRadioButton* TConfigDialog::ChoiceFor(int boxType) const {
  switch (boxType) {
    case BoxStar: return StarBoxChoice;
    case BoxTilde: return TildeBoxChoice;
    case BoxRaw: return RawChoice;
    case BoxPlate: return PlateChoice;
    case BoxTwoLines: return TwoLinesChoice;
    case BoxThreeLines: return ThreeLinesChoice;
    default: return PlusMinusBoxChoice;  // 101, and any code outside the seven
  }
}

void TConfigDialog::SetupWindow() {
  TDialog::SetupWindow();
  TSettingsReadOnce once;
  FirstSettings = !SettingsFileExists();

  // BoxType keeps the value read even when no choice stands for it.
  BoxType = static_cast<std::int16_t>(ReadSettingInt(BoxTypeKey));
  ChoiceFor(BoxType)->SetCheck(BF_CHECKED);

  LeadingNL = static_cast<std::int16_t>(ReadSettingInt(LeadingNLKey));
  AutoSpaceBox->SetCheck(LeadingNL != 0 ? BF_CHECKED : BF_UNCHECKED);

  FilesDirText->SetText(FilesDirectoryText().c_str());

  TEdit* edits[] = {AddressEdit, QuotesEdit, SignatureEdit};
  for (int entry = AddressPath; entry <= SignaturePath; ++entry)
    if (const TStoredPath why = LoadPath(edits[entry], entry); why != TStoredPath::Whole)
      ShowStoredPathRefused(*this, {DataPathKeys[entry], why});
}

void ShowStoredPathRefused(TWindow& owner, const TRefusedPath& refused) {
  ShowPathFailure(owner, StoredPathText(refused.Why), StoredPathTitle(*refused.Key).c_str());
}

void ShowPathFailure(TWindow& owner, const char* text, const char* path, const std::string& reason) {
  ShowFileFailure(owner, text, path, path, reason);
}

void ShowFileFailure(TWindow& owner, const char* text, const std::string& title, const std::string& path,
                     const std::string& reason) {
  // A name in UTF-8 is shown as its characters: as Windows-1252 text where that has them all,
  // else as UTF-8 (the message itself is ASCII, the same in both).
  const bool utf8 = Cp1252::NeedsUtf8(title) || Cp1252::NeedsUtf8(path) || Cp1252::NeedsUtf8(reason);
  auto shown = [utf8](const std::string& bytes) { return utf8 ? bytes : Cp1252::FromPath(bytes); };
  const std::string all = WithFileReason(text, shown(path), shown(reason));
  owner.MessageBox(all.c_str(), shown(title).c_str(), MB_ICONSTOP, utf8 ? CP_UTF8 : CP_ACP);
}

// The three path checks of OK, in order: a path that passes goes into DataPaths and `writes`;
// the first that fails ends them, its message, title (the path as taken from the control) and
// reason in `failed`.
bool TConfigDialog::TakePaths(TSettingsWrites& writes, TFailedCheck& failed) {
  char path[DataPathSize];
  const auto fail = [&](const char* text) {
    failed = {text, path, SystemReason(errno)};
    return false;
  };
  TakeText(AddressEdit, path);
  if (FileAccess(path, ACCESS_EXISTS) != 0) return fail("Adress File does not exist, please check!");
  writes.Text(AdressDataKey, path);
  std::strcpy(DataPaths[AddressPath], path);

  // A directory passes: it names a pool of quote files.
  TakeText(QuotesEdit, path);
  if (FileAccess(path, ACCESS_EXISTS) != 0) return fail("Quote File does not exist, please check!");
  writes.Text(QuoteDataKey, path);
  std::strcpy(DataPaths[QuotePath], path);

  // A missing signature file is made now, empty and writable, so that the write check below
  // and every later save find it.
  TakeText(SignatureEdit, path);
  if (FileAccess(path, ACCESS_EXISTS) != 0) {
    int fd = CreateFileReadWrite(path);
    if (fd == -1) return fail("Cant create output file!");
    CloseFile(fd);
  }
  if (FileAccess(path, ACCESS_WRITE) != 0) return fail(CantWriteOutputText);
  writes.Text(SigFileKey, path);
  std::strcpy(DataPaths[SignaturePath], path);
  return true;
}

// The keys of the checks that passed are written together, those of a failed check's
// predecessors too (unless this dialog makes the settings file); then a failed check says so
// in a stop box and the dialog stays open.
void TConfigDialog::CmAccept() {
  for (char* entry : DataPaths) entry[0] = '\0';
  TSettingsWrites writes;
  TFailedCheck failed;
  const bool passed = TakePaths(writes, failed);
  if (passed) {
    writes.Int(BoxTypeKey, BoxType);  // "%d"
    writes.Text(LeadingNLKey, LeadingNL == 0 ? "0" : "1");
    if (TextOptionsHeld)
      for (const TTextSetting& row : TextSettings()) AddTextSetting(writes, row);
  }
  // Where no settings file was there, the file is made only by an OK whose checks all pass.
  if (passed || !FirstSettings) writes.Write();
  if (!passed) {
    ShowPathFailure(*this, failed.Text, failed.Path.c_str(), failed.Reason);
    return;
  }
  CloseWindow(IDOK);
}

// The file dialog starts from the file chosen last with any Browse button, not from the
// target's text. It leaves the current directory wherever the user went, so the start-up
// directory is made current again, chosen or not: the settings file and the relative data
// paths are found from there.
void TConfigDialog::Browse(const char* title, TEdit* target) {
  int result;
  {
    TFileOpenDialog dialog(this, FileDialogData, nullptr, title);
    result = dialog.Execute();
  }
  if (result == IDOK) target->SetText(FileDialogData.FileName);
  RestoreStartupDirectory();
  // A path that does not fit the settings is refused, never stored cut.
  if (result != IDOK && FileDialogData.Error == FNERR_BUFFERTOOSMALL)
    MessageBox(PathTooLongText, title, MB_ICONSTOP);
}

void TConfigDialog::CmBrowseAddress() { Browse("Select Address File", AddressEdit); }
// The quote file may be a directory of quote files, so its dialog can choose a folder.
void TConfigDialog::CmBrowseQuotes() {
  FileDialogData.FoldersToo = true;
  Browse("Select Data File", QuotesEdit);
  FileDialogData.FoldersToo = false;
}
void TConfigDialog::CmBrowseSignature() { Browse("Select Signature File", SignatureEdit); }

void TConfigDialog::CmPlusMinusBox() { BoxType = BoxPlusMinus; }
void TConfigDialog::CmStarBox() { BoxType = BoxStar; }
void TConfigDialog::CmTildeBox() { BoxType = BoxTilde; }
void TConfigDialog::CmRaw() { BoxType = BoxRaw; }
void TConfigDialog::CmPlate() { BoxType = BoxPlate; }
void TConfigDialog::CmTwoLines() { BoxType = BoxTwoLines; }
void TConfigDialog::CmThreeLines() { BoxType = BoxThreeLines; }

void TConfigDialog::CmTextOptions() {
  TTextOptionsDialog dialog(this);
  dialog.HoldWrites = FirstSettings;
  if (dialog.Execute() != IDOK) return;
  TextOptionsAccepted = true;
  TextOptionsHeld = TextOptionsHeld || dialog.HoldWrites;
  TextOptionsDataChanged = TextOptionsDataChanged || dialog.DataChanged();
}

std::string FilesDirectoryText() { return "Files in " + Cp1252::FromPath(StartupDirectory.Path); }

void TConfigDialog::CmAutoSpace() {
  LeadingNL = AutoSpaceBox->GetCheck() == BF_CHECKED ? 1 : 0;
}
