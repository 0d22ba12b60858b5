// The common dialogs: TFileOpenDialog with TOpenSaveDialog::TData, TChooseFontDialog with
// TChooseFontDialog::TData. Each runs modally through Execute → IDOK / IDCANCEL.
//
// File dialog: opens on FileName (the last choice: its folder, its name in the name box;
// else InitialDir, else the current directory), with the filter pairs given ("All Files (*.*)|*.*|Text Files
// (*.txt)|*.txt|"; "*.*" is every file), FilterIndex 0 or 1 meaning the first pair. What is
// typed in its name box is the choice; with OFN_PATHMUSTEXIST a name in a folder that does
// not exist is refused and the dialog stays open. IDOK leaves the full path (file-system
// bytes, unchanged) in FileName. A path longer
// than MaxPath - 1 is not stored cut: Execute returns IDCANCEL, FileName keeps its old
// contents and Error is FNERR_BUFFERTOOSMALL. With FoldersToo the dialog offers "Choose
// Folder" as well, which chooses the folder named in its name box or else the one shown. Whether chosen or cancelled, the process's
// current directory becomes the folder the user ended in (callers restore their own).
//
// Font dialog: opens on LogFont when CF_INITTOLOGFONTSTRUCT is in Flags; IDOK leaves the
// choice in LogFont (lfHeight negative: the character height in pixels at 96 DPI; weight,
// italic, underline, strike-out, face) and PointSize in tenths of a point.
//
// Without a display both print that they need one and return IDCANCEL (Error CDERR_NOBACKEND).
#pragma once

#include "owl/Window.h"

#include <string>
#include <utility>
#include <vector>

class TOpenSaveDialog {
public:
  class TData {
  public:
    // Every text is copied; the filter's bars separate descriptions and patterns.
    // customFilter, initialDir and defExt may be null or "". maxPath 0 gives FileName 80 bytes.
    TData(DWORD flags = 0, const char* filter = nullptr, const char* customFilter = nullptr,
          const char* initialDir = nullptr, const char* defExt = nullptr, int maxPath = 0);
    ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    DWORD Flags;
    DWORD Error = 0;
    char* FileName;        // MaxPath bytes, starts empty
    char* Filter;          // pairs separated by NULs, ending with two NULs; null for none
    char* CustomFilter;    // null when none was given
    int FilterIndex = 0;   // 0 or 1: the first pair; n: the n-th pair
    char* InitialDir;      // "" when none was given
    char* DefExt;          // "" when none was given
    int MaxPath;
    bool FoldersToo = false;  // a folder may be chosen as well as a file

    // The (description, pattern) pairs of Filter, in order.
    std::vector<std::pair<std::string, std::string>> FilterPairs() const;
  };
};

class TFileOpenDialog : public TWindow {
public:
  TFileOpenDialog(TWindow* parent, TOpenSaveDialog::TData& data, TResId templateId = nullptr,
                  const char* title = nullptr, TModule* module = nullptr);
  virtual int Execute();
  TOpenSaveDialog::TData& GetData() { return Data; }

private:
  TOpenSaveDialog::TData& Data;
};

class TChooseFontDialog : public TWindow {
public:
  class TData {
  public:
    DWORD Flags = 0;
    DWORD Error = 0;
    HDC DC = nullptr;
    LOGFONT LogFont{};
    std::int16_t PointSize = 0;  // tenths of a point, filled by the dialog
    TColor Color;
    char* Style = nullptr;
    WORD FontType = 0;
    std::int16_t SizeMin = 0;
    std::int16_t SizeMax = 0;
  };

  TChooseFontDialog(TWindow* parent, TData& data, TResId templateId = nullptr,
                    const char* title = nullptr, TModule* module = nullptr);
  virtual int Execute();
  TData& GetData() { return Data; }

private:
  TData& Data;
};
