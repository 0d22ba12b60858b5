// A fresh start-up directory for each options-dialog test: a temporary directory made
// current (TWorkDir) and saved as the start-up directory, the settings in memory and the file dialog's
// record emptied, and helpers to write and read its ZUB.INI and files.
#pragma once

#include "engine/SharedState.h"
#include "settings/ConfigDialog.h"
#include "settings/SettingsFile.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/TempDir.h"
#include "win/Profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

class TConfigFixture : public ::testing::Test {
protected:
  void SetUp() override {
    SaveStartupDirectory();
    for (char* entry : DataPaths) std::strcpy(entry, "<untouched>");
    BoxType = -1;
    LeadingNL = -1;
    FileDialogData.FileName[0] = '\0';
    FileDialogData.Error = 0;
  }
  // ZUB.INI of the start-up directory, byte for byte.
  void WriteIni(const std::string& bytes) const { WriteBytes(Dir / "ZUB.INI", bytes); }
  std::string IniBytes() const { return ReadBytes(Dir / "ZUB.INI"); }
  // A key of section "Config" of that file, "<missing>" when it is not there.
  std::string Key(const char* key) const {
    char value[8192];  // more than the longest path, so that a cut shows
    std::string file = Dir / "ZUB.INI";
    GetPrivateProfileString("Config", key, "<missing>", value, sizeof value, file.c_str());
    return value;
  }
  // An address and a quote file that exist, and a settings file naming them.
  void WriteValidSettings(const std::string& extra = "") {
    WriteBytes(Dir / "adr.txt", "Jo Writer\r\n");
    WriteBytes(Dir / "quotes.txt", "A quote\r\n~\r\n");
    WriteIni("[Config]\r\nAdressData=" + (Dir / "adr.txt") + "\r\nQuoteData=" + (Dir / "quotes.txt") +
             "\r\nSigFile=" + (Dir / "sig.txt") + "\r\n" + extra);
  }

  // Runs the options dialog, as the main window does, with the steps given.
  int RunDialog() {
    TConfigDialog dialog(nullptr, "OPTDIALOG");
    return dialog.Execute();
  }

  TWorkDir Dir;  // current for the whole test
};

// The options dialog of a step, by its modal record.
inline TConfigDialog& ConfigOf(const TModalInfo& modal) {
  return *dynamic_cast<TConfigDialog*>(modal.Dialog);
}
