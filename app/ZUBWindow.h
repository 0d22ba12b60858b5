// TZUBWindow: the main window. It loads the data at start-up, acts on the run mode, previews
// the signature in its client area and carries the menu's commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/DataFiles.h"
#include "engine/PreviewRows.h"
#include "engine/QuoteRecord.h"
#include "engine/Signature.h"
#include "owl/Font.h"
#include "owl/Window.h"

// The data file loaded holds more than a signature may: its message, titled with its path.
inline constexpr const char* AddressTooLargeText = "Address file too large (more than 4 MiB)";
inline constexpr const char* QuoteTooLargeText = "Quote too large (more than 4 MiB)";
// SILENT's first start without a settings file, with no display for the options dialog.
inline constexpr const char* FirstRunWithoutDisplayText =
    "WELCOME TO ZUB: Please configure ZUB ... (the options dialog needs a display; the default settings are used)";

// An automatic run that made the desktop's home wrote its settings file there as a confirmed
// first start would; its one line names the directory.
std::string FirstSettingsWrittenText(const std::string& dir);

// The preview font's cell height that a first start writes to the new settings file: 13 pixels
// at 96 dots per inch, scaled with the screen's.
inline constexpr int FirstFontCell = 13;
int FirstFontCellHeight(int dpi);

class TZUBWindow : public TFrameWindow, public TQuoteRecord {
public:
  TZUBWindow(TWindow* parent, const char* title);
  ~TZUBWindow() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  bool Find(TEventInfo& ev) override;
  bool CanClose() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  bool ReadableLines(UINT& codePage, const TTextLineSink& sink) const override;

  void CmExit();
  void CmPreviewFont();
  void CmSaveSigFile();
  void CmGetNewQuote();
  void CmConfigure();
  void CmAbout();
  void CmSaveFailed();
  void CmTextOptions();
  void CmOpenFolder();

  // The preview font, owned by the window; null until start-up has made it.
  TFont* DisplayFont = nullptr;
  // 1 while a font chosen in the font dialog is still to be written to the settings file.
  std::int16_t FontChanged = 0;

private:
  void LoadBlocks(bool address, bool quote);
  bool SettingsFileUsable();
  void ConfigureFirstRun();
  void SaveFirstFont();
  bool LoadDataAtStartup();
  bool StopTooLarge(int entry);
  void EndFailedAutomaticRun();
  void ShowTooLarge(int entry);
  void MakeDisplayFont();
  void RunAutomaticMode();
  bool PrintSignature();
  void EndUnseenStartup();
  void ShowSaveFailure(const std::string& path, const TSaveFailure& failure);
  void ShowMissingData(TMissingBlock block);
  void NoteSaved(const std::string& path);
  void NoteNotSaved(TMissingBlock missing, const TSaveFailure& failure);
  void ShowLoadedTooLarge();
  void ShowTextOptions(bool dataChanged);
  bool DrawPreview(TDC& dc, TSaveFailure& failure);

  std::string SaveFailedPath;  // the signature file a paint could not write
  TSaveFailure SaveFailedFor;  // and why
  bool ClosesAfterAutomaticRun = false;
  // The block whose absence kept a paint from saving; None when the write itself failed.
  TMissingBlock SaveRefusedFor = TMissingBlock::None;
  // What the last load of the address file (AddressPath) and of the quote (QuotePath) found,
  // so that every later message about a missing block names the same reason.
  TLoadReport Loads[2];
  // The preview's rows as the last paint made them; let go whenever a block is loaded, made
  // again when a setting or the record they show has changed.
  std::unique_ptr<TPreviewRows> Preview;
};

