// The main window's life: construction, start-up (first run, settings, data, display font,
// run mode), closing and destruction.
#include "app/ZUBWindow.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/PrintOutput.h"
#include "app/RunMode.h"
#include "engine/DataFiles.h"
#include "engine/LineList.h"
#include "engine/QuoteFit.h"
#include "engine/QuoteMatch.h"
#include "engine/SharedState.h"
#include "engine/Signature.h"
#include "engine/TextCharset.h"
#include "owl/Application.h"
#include "owl/ClientDC.h"
#include "settings/ConfigDialog.h"
#include "settings/FontStyle.h"
#include "settings/SettingsFile.h"
#include "win/FileReason.h"

TZUBWindow::TZUBWindow(TWindow* parent, const char* title) : TFrameWindow(parent, title, nullptr) {
  AddressLines = nullptr;
  QuoteLines = nullptr;
  SaveRequested = 0;
}

TZUBWindow::~TZUBWindow() {
  Preview.reset();
  FreeLineLists();
  delete DisplayFont;
}

bool TZUBWindow::CanClose() { return true; }

// The window's place and size are kept for the next start, as the user left them; a run that
// only wrote the signature and closed itself changed nothing worth keeping.
void TZUBWindow::CleanupWindow() {
  TFrameWindow::CleanupWindow();
  TRect rect;
  bool hasPosition = false;
  if (ClosesAfterAutomaticRun || !GetFrameGeometry(rect, hasPosition)) return;
  TWindowPlacement placement;
  placement.HasPosition = hasPosition;
  placement.Left = rect.left;
  placement.Top = rect.top;
  placement.HasSize = true;
  placement.Width = rect.Width();
  placement.Height = rect.Height();
  SaveWindowPlacement(placement);
}

void TZUBWindow::SetupWindow() {
  TFrameWindow::SetupWindow();
  SaveStartupDirectory();
  // The settings and the font keys below come from one reading of the settings file.
  TSettingsReadOnce settings;

  if (!SettingsFileUsable()) {
    MakeDisplayFont();
    return;
  }
  if (!SettingsFileExists()) ConfigureFirstRun();

  // PRINT writes no signature file, so nothing of its path is checked or reported.
  for (const TRefusedPath& refused : LoadSettings())
    if (RunMode != RunPrint || refused.Key != &SigFileKey) ShowStoredPathRefused(*this, refused);
  const bool loaded = LoadDataAtStartup();
  // The preview font is made whatever the data files' state, so that the signature shows in
  // it once the files are put right.
  MakeDisplayFont();
  if (!loaded)
    EndUnseenStartup();
  else if (IsAutomaticMode(RunMode))
    RunAutomaticMode();
}

// A settings file that is there but cannot be read, or is larger than a settings file may be,
// ends the start-up with a stop box saying why, before any setting is taken from it: the
// automatic modes end with status 1 and write nothing. In interactive use the window stays
// open; the file is never written over, since every write reads it first and fails as here.
bool TZUBWindow::SettingsFileUsable() {
  const TSettingsProblem problem = SettingsFileProblem();
  if (!problem.Text) return true;
  ShowFileFailure(*this, problem.Text, "ZUB Startup", problem.Name, problem.Reason);
  EndFailedAutomaticRun();
  return false;
}

// The first start without a settings file greets the user and opens the options dialog.
// PRINT skips it and prints what the defaults give: it runs from mail clients' hooks, where
// every line on standard error lands on the user's terminal. SILENT with no display to show
// the dialog on says so in one line, and goes on with the defaults as the dialog's absence
// would.
void TZUBWindow::ConfigureFirstRun() {
  if (RunMode == RunPrint) return;
  TApplication* app = GetApplication();
  if (RunMode == RunSilent && app && !app->CanShowWindows()) {
    std::fputs(ProgramLines(FirstRunWithoutDisplayText).c_str(), stderr);
    return;
  }
  const std::string welcome = std::string("Please configure ZUB ...") + "\n\n" + FilesDirectoryText();
  MessageBox(welcome.c_str(), "WELCOME TO ZUB", MB_OK);
  auto dialog = std::make_unique<TConfigDialog>(this, "OPTDIALOG");
  if (dialog->Execute() != IDOK || !SettingsFileExists()) {
    MessageBox("Sorry, you dont have created\na valid configuration!", "WARNING", MB_ICONSTOP);
    return;
  }
  SaveFirstFont();
}

// The settings file a first configuration made gets a preview font that reads well on this
// screen: a cell of 13 pixels at 96 dots per inch, more on a denser screen.
void TZUBWindow::SaveFirstFont() {
  TApplication* app = GetApplication();
  const int dpi = app ? app->ScreenDpi() : 96;
  SaveFontSettings(FontNameKey.DefaultText, FirstFontCellHeight(dpi));
}

std::string FirstSettingsWrittenText(const std::string& dir) {
  return "WELCOME TO ZUB: Please configure ZUB ... (ZUB.INI was written in " + dir +
         " with the default settings; zub --desktop opens the options dialog)";
}

int FirstFontCellHeight(int dpi) { return (FirstFontCell * std::max(dpi, 1) + 48) / 96; }

// A start-up that stopped early leaves the window to the user. When no user can see it, an
// automatic run has nobody to wait for: its message has said what is wrong, and it ends with
// status 1 (interactive use says that it needs a display, as before).
void TZUBWindow::EndUnseenStartup() {
  if (!IsAutomaticMode(RunMode)) return;
  TApplication* app = GetApplication();
  if (!app || app->CanShowWindows()) return;
  app->SetExitStatus(1);
  PostMessage(WM_CLOSE);
}

// The one loader of the data: the blocks asked for are freed and loaded afresh (the quote with
// a new draw), and what each load found is kept for the messages that follow.
void TZUBWindow::LoadBlocks(bool address, bool quote) {
  Preview.reset();
  if (address) {
    FreeLineList(AddressLines);
    Loads[AddressPath] = LoadAddressBlock();
  }
  if (quote) {
    FreeLineList(QuoteLines);
    Loads[QuotePath] = LoadQuoteBlock(*this);
  }
}

// Loads the address lines and one quote record; an empty list ends the start-up with its
// message, and the window stays open for the user.
bool TZUBWindow::LoadDataAtStartup() {
  LoadBlocks(true, true);
  for (const TMissingBlock block : {TMissingBlock::Address, TMissingBlock::Quote}) {
    const int entry = block == TMissingBlock::Address ? AddressPath : QuotePath;
    if (Loads[entry].Result == TLoadResult::TooLarge) return StopTooLarge(entry);
    if (Loads[entry].Result != TLoadResult::Loaded) {
      ShowMissingData(block);
      return false;
    }
  }
  return true;
}

// A block beyond what a signature may hold ends the start-up with a stop box titled with its
// file; in interactive use the window stays open, as after a missing file, for the user to
// configure another one.
bool TZUBWindow::StopTooLarge(int entry) {
  ShowTooLarge(entry);
  EndFailedAutomaticRun();
  return false;
}

// An automatic run refused at start-up ends with status 1, having written nothing, rather than
// wait with a window nobody asked for; interactive use keeps the window.
void TZUBWindow::EndFailedAutomaticRun() {
  if (!IsAutomaticMode(RunMode)) return;
  if (TApplication* app = GetApplication()) app->SetExitStatus(1);
  PostMessage(WM_CLOSE);
}

void TZUBWindow::ShowTooLarge(int entry) {
  ShowPathFailure(*this, entry == AddressPath ? AddressTooLargeText : QuoteTooLargeText, DataPaths[entry]);
}

// The start-up's message for a data file that gave no lines (or too many), followed by the
// file and the reason its load found; a save without that block says the same.
void TZUBWindow::ShowMissingData(TMissingBlock block) {
  if (block == TMissingBlock::None) return;
  const int entry = block == TMissingBlock::Address ? AddressPath : QuotePath;
  if (Loads[entry].Result == TLoadResult::TooLarge) return ShowTooLarge(entry);
  const char* text = block == TMissingBlock::Address ? "Cant find address file,\nPlease check configuration"
                                                     : "Cant find quote file,\nPlease check configuration";
  ShowFileFailure(*this, text, "ZUB Startup", DataPaths[entry], Loads[entry].Reason);
}

// Makes the display font from the stored face, height and style and fills the font dialog's record
// from it, so the dialog opens on the font in use. Values that make no font at all (a
// hand-edited "FontSize", say) leave the window without a display font, as a start-up that
// stopped early does; the preview then uses the surface's own font.
void TZUBWindow::MakeDisplayFont() {
  char face[64];
  const int height = LoadFontSettings(face);
  // Regular unless a chosen font's style was kept with it.
  const TFontStyle style = LoadFontStyle();
  try {
    DisplayFont = new TFont(face, height, 0, 0, 0, style.Weight, DEFAULT_PITCH | FF_DONTCARE, style.Italic,
                            style.Underline, style.StrikeOut, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY);
  } catch (const TXGdi&) {
    MessageBox("Font Error", "", MB_OK);
    return;
  }
  LOGFONT description{};
  if (!DisplayFont->GetObject(description)) {
    MessageBox("Font Error", "", MB_OK);
    // The dialog then opens on what was asked for.
    description = DisplayFont->GetLogFont();
  }

  // The dialog opens on this font; flags are added to those already set.
  FontData.LogFont = description;
  FontData.Flags |= CF_INITTOLOGFONTSTRUCT | FontDialogFlags;
  SetFontDialogDefaults();
}

// The automatic modes: "AUTO" and "SILENT" write the signature file at once and report;
// "PRINT" writes the signature to standard output. All close through a posted message so
// that the close comes after the window's creation has finished. A signature that could not
// be written is reported instead of the quote, and the program ends with status 1.
void TZUBWindow::RunAutomaticMode() {
  if (RunMode == RunPrint) {
    if (!PrintSignature())
      if (TApplication* app = GetApplication()) app->SetExitStatus(1);
    PostMessage(WM_CLOSE);
    return;
  }
  bool saved;
  TSaveFailure failure;
  {
    TClientDC dc(*this);
    saved = ComposeSignature(dc, 1, *this, &failure);
  }
  if (!saved) {
    ShowSaveFailure(DataPaths[SignaturePath], failure);
    if (TApplication* app = GetApplication()) app->SetExitStatus(1);
  } else if (RunMode == RunAuto) {
    // The whole record, however long: each line followed by a line feed, the last included,
    // in the signature's text.
    const bool utf8 = SignatureIsUtf8();
    std::string report;
    for (LineList node = QuoteLines; node; node = node->next()) {
      report += SignatureText({node->text(), node->length}, QuoteText, utf8);
      report += '\n';
    }
    if (!Member.empty()) report += "(drawn from " + ShownFileName(Member) + ")\n";
    if (NoneMatches) report += NoneMatchesNote(Matched) + "\n";
    else if (NoneFits) report += NoneFitsNote() + "\n";
    MessageBox(report.c_str(), "Todays Signature File:", MB_OK, utf8 ? CP_UTF8 : CP_ACP);
  }
  ClosesAfterAutomaticRun = true;
  PostMessage(WM_CLOSE);
}

// "PRINT": the signature is composed once into memory, bounded by SignatureLimit counted in
// the bytes printed, and goes to standard output only when it is whole; no file is written.
// One past the bound is refused before a byte is printed; that and a failed write are said on
// standard error, naming no signature file, since none is written.
bool TZUBWindow::PrintSignature() {
  TSignatureOutput out(LocaleIsUtf8(), SignatureIsUtf8());
  ForEachSignatureFileLine("", [&](std::string_view line) { out.Line(line); });
  if (out.TooLarge()) {
    std::fputs(ProgramLines(SignatureTooLargeText).c_str(), stderr);
    return false;
  }
  std::string why;
  if (out.Finish(why)) return true;
  std::fprintf(stderr, "zub: cannot write the signature to standard output: %s\n", why.c_str());
  return false;
}

// A signature too large for the file is said in a stop box titled with the file; one that
// could not be written gets the options dialog's own message, then the file and the reason.
void TZUBWindow::ShowSaveFailure(const std::string& path, const TSaveFailure& failure) {
  if (failure.TooLarge)
    ShowPathFailure(*this, SignatureTooLargeText, path.c_str());
  else
    ShowPathFailure(*this, CantWriteOutputText, path.c_str(), failure.Reason);
}
