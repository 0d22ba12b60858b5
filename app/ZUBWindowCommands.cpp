// The main window's response table, its six commands and its painting. Commands only change
// state and ask for a repaint; a paint draws the preview from its kept rows, or, when a save
// was asked for, composes the whole signature afresh and writes the signature file in the same
// pass.
#include "app/ZUBWindow.h"

#include <ctime>
#include <memory>

#include "app/AppState.h"
#include "app/FirstPaintReport.h"
#include "engine/DataFiles.h"
#include "engine/LineList.h"
#include "engine/SharedState.h"
#include "engine/Signature.h"
#include "engine/TextCharset.h"
#include "owl/CommonDialogs.h"
#include "owl/Cp1252.h"
#include "owl/Dialog.h"
#include "resources/ZubIds.h"
#include "settings/ConfigDialog.h"
#include "settings/FontStyle.h"
#include "settings/SettingsFile.h"
#include "win/FileReason.h"

namespace {

const TResponseEntry<TZUBWindow> ResponseTable[] = {
    {CM_ABOUT, &TZUBWindow::CmAbout},
    {CM_CONFIGURE, &TZUBWindow::CmConfigure},
    {CM_EXIT, &TZUBWindow::CmExit},
    {CM_PREVIEWFONT, &TZUBWindow::CmPreviewFont},
    {CM_SAVESIGFILE, &TZUBWindow::CmSaveSigFile},
    {CM_GETNEWQUOTE, &TZUBWindow::CmGetNewQuote},
    {CM_SAVEFAILED, &TZUBWindow::CmSaveFailed},
    {CM_TEXTOPTIONS, &TZUBWindow::CmTextOptions},
    {CM_OPENFOLDER, &TZUBWindow::CmOpenFolder},
};

}  // namespace

bool TZUBWindow::Find(TEventInfo& ev) {
  return SearchResponseTable(this, ResponseTable, ev) || TFrameWindow::Find(ev);
}

// Only the lines in the paint's rectangle are drawn; the others are measured or told by their
// columns, so the window knows the whole signature's size.
void TZUBWindow::Paint(TDC& dc, bool, TRect& rect) {
  TPaintReport report;
  dc.IntersectClipRect(rect);
  if (DisplayFont) {
    dc.SelectObject(*DisplayFont);
    if (FontChanged) {
      // The face the surface reports is the one actually made, which may be a substitute.
      char face[64] = "";
      dc.GetTextFace(sizeof face, face);
      // The style goes with them, so that the next start shows what the preview shows.
      const LOGFONT& chosen = FontData.LogFont;
      const TFontStyle style{chosen.lfWeight, chosen.lfItalic != 0, chosen.lfUnderline != 0, chosen.lfStrikeOut != 0};
      SaveFontSettings(face, chosen.lfHeight, &style);
      FontChanged = 0;
    }
  }
  // A save without the address or the quote writes nothing (the composer sees to it); the
  // start-up's message says why.
  const TMissingBlock missing = SaveRequested ? MissingBlock() : TMissingBlock::None;
  TSaveFailure failure;
  if (!DrawPreview(dc, failure) || missing != TMissingBlock::None) {
    // Never a modal box inside a paint: say it once the paint has ended. The preview stands.
    SaveFailedPath = DataPaths[SignaturePath];
    SaveFailedFor = failure;
    SaveRefusedFor = missing;
    NoteNotSaved(missing, failure);
    PostMessage(WM_COMMAND, CM_SAVEFAILED);
  } else if (SaveRequested) {
    NoteSaved(DataPaths[SignaturePath]);
  }
  SaveRequested = 0;
  ReportFirstPaint();
}

// A paint that saves composes every line for the file; any other draws from the kept rows, made
// again first when they no longer show what is loaded and set.
bool TZUBWindow::DrawPreview(TDC& dc, TSaveFailure& failure) {
  if (SaveRequested) return ComposeSignature(dc, SaveRequested, *this, &failure);
  if (!Preview || !Preview->MadeFrom(*this)) Preview = std::make_unique<TPreviewRows>(*this);
  Preview->Draw(dc);
  return true;
}

// What a screen reader reads of the preview: the rows Paint draws, from the same stream, the
// marker and the record line included.
bool TZUBWindow::ReadableLines(UINT& codePage, const TTextLineSink& sink) const {
  codePage = SignatureIsUtf8() ? CP_UTF8 : CP_ACP;
  ForEachPreviewLine(*this, [&](std::string_view text, TPreviewRow, int) { sink(text); });
  return true;
}

// A save shows on the status line, never in the file: the path and the time, so that a second
// save of the same signature shows too.
void TZUBWindow::NoteSaved(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  char clock[16] = "";
  if (const std::tm* local = std::localtime(&now)) std::strftime(clock, sizeof clock, "%H:%M:%S", local);
  const std::string note = "Signature file written: " + Cp1252::FromPath(path) + " (" + clock + ")";
  SetStatusText(note.c_str());
}

// A save that failed or was refused says so on the status line with its reason, until the
// next save: the path and the reason of the block missing, or why the file was not written.
void TZUBWindow::NoteNotSaved(TMissingBlock missing, const TSaveFailure& failure) {
  std::string reason = failure.Reason;
  if (missing != TMissingBlock::None) {
    const int entry = missing == TMissingBlock::Address ? AddressPath : QuotePath;
    const TLoadReport& load = Loads[entry];
    if (load.Result == TLoadResult::TooLarge)
      reason = entry == AddressPath ? AddressTooLargeText : QuoteTooLargeText;
    else
      reason = FileReasonLine(Cp1252::FromPath(DataPaths[entry]), load.Reason.empty() ? "no lines" : load.Reason);
  }
  const std::string note = "Signature file not written: " + reason;
  SetStatusText(note.c_str());
}

void TZUBWindow::CmSaveSigFile() {
  SaveRequested = 1;
  Invalidate(true);
}

void TZUBWindow::CmGetNewQuote() {
  LoadBlocks(true, true);
  ShowLoadedTooLarge();
  SaveRequested = 0;
  Invalidate(true);
}

// A block just loaded that passed its limit is said at once, as the start-up says it.
void TZUBWindow::ShowLoadedTooLarge() {
  for (const int entry : {AddressPath, QuotePath})
    if (Loads[entry].Result == TLoadResult::TooLarge) ShowTooLarge(entry);
}

void TZUBWindow::CmPreviewFont() {
  if (DisplayFont) {
    FontData.Flags |= CF_INITTOLOGFONTSTRUCT;
  } else {
    // No font is preselected: the flags are replaced, LogFont is left as it is.
    FontData.Flags = FontDialogFlags;
    SetFontDialogDefaults();
  }
  const LOGFONT before = FontData.LogFont;
  int result;
  {
    TChooseFontDialog dialog(this, FontData);
    result = dialog.Execute();
  }
  if (result == IDOK) {
    // Make the new font before letting the old one go: a choice that makes no font keeps
    // the font in use, and the record goes on describing it.
    try {
      TFont* made = new TFont(FontData.LogFont);
      delete DisplayFont;
      DisplayFont = made;
      FontChanged = 1;
    } catch (const TXGdi&) {
      FontData.LogFont = before;
      MessageBox("Font Error", "", MB_OK);
    }
  }
  Invalidate(true);
}

// A confirmed dialog shows what it set at once: a quote drawn from the quote data when its path
// changed, the address block reloaded when that path changed, and the new layout with the
// rest. A block that is missing (a data file was missing at start, or since) is loaded again
// too, so that putting the files right shows the signature at once.
void TZUBWindow::CmConfigure() {
  const std::string address = DataPaths[AddressPath], quotes = DataPaths[QuotePath];
  const bool firstSettings = !SettingsFileExists();
  auto dialog = std::make_unique<TConfigDialog>(this, "OPTDIALOG");
  if (dialog->Execute() != IDOK) {
    // What the Text Options dialog's OK set stands after a Cancel here.
    if (dialog->TextOptionsAccepted) ShowTextOptions(dialog->TextOptionsDataChanged);
    return;
  }
  // The settings file this OK made (a first start's configuration cancelled, then done from
  // the menu) gets the first start's readable font, and the preview shows it at once.
  if (firstSettings && SettingsFileExists()) {
    SaveFirstFont();
    delete DisplayFont;
    DisplayFont = nullptr;
    MakeDisplayFont();
  }
  // A text setting that acts on reading, changed through the Text Options button, reads both.
  const bool reread = dialog->TextOptionsDataChanged;
  LoadBlocks(reread || !AddressLines || address != DataPaths[AddressPath],
             reread || !QuoteLines || quotes != DataPaths[QuotePath]);
  ShowLoadedTooLarge();
  Invalidate(true);
}

void TZUBWindow::CmAbout() {
  auto dialog = std::make_unique<TDialog>(this, "ABOUTDLG");
  dialog->Execute();
}

void TZUBWindow::CmExit() { CloseWindow(0); }

void TZUBWindow::CmSaveFailed() {
  if (SaveRefusedFor != TMissingBlock::None)
    ShowMissingData(SaveRefusedFor);
  else
    ShowSaveFailure(SaveFailedPath, SaveFailedFor);
  SaveRefusedFor = TMissingBlock::None;
}
