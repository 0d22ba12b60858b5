// Runs the program in-process on the real Qt backend (offscreen): a working directory of its
// own, the run mode, a script for the modals it opens, and steps once the main window shows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/RunMode.h"
#include "app/ZUBApp.h"
#include "app/ZUBWindow.h"
#include "owl/Dialog.h"
#include "owl/TestHooks.h"
#include "resources/ZubIds.h"
#include "tests/files/TempDir.h"
#include "tests/support/ModalScript.h"

class QDialog;

// The modals a run is expected to open, in order, over the shared ModalScript (which fails
// the test on a modal nobody expected, a step that never comes, or a modal left open past its
// deadline, and rejects it, so nothing can hold the run): each step is told the modal and
// acts on it (accept, reject, a control of a dialog).
class TModalScript {
public:
  using TAct = std::function<void(const TModalInfo&)>;

  TModalScript& Expect(TModalKind kind, TAct act) {
    Script.Expect(kind).Do(std::move(act));
    return *this;
  }
  // A message box with this text, title and flags, dismissed with OK.
  TModalScript& ExpectBox(const std::string& text, const std::string& title, UINT flags);

  // How many of the expected modals have opened so far.
  std::size_t Seen() const { return Script.Taken(); }

private:
  ModalScript Script;
};

// Ends a modal as OK or Cancel would.
void AcceptModal(const TModalInfo& m);
void RejectModal(const TModalInfo& m);
QDialog* NativeDialog(const TModalInfo& m);

// A temporary directory made current for the run, and left again afterwards.
class TWorkDir {
public:
  TWorkDir();
  ~TWorkDir();
  std::string operator/(const std::string& name) const { return Dir / name; }
  void Write(const std::string& name, const std::string& bytes) const { WriteBytes(Dir / name, bytes); }
  std::string Read(const std::string& name) const { return ReadBytes(Dir / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Dir / name); }

  // ZUB.INI naming the three default files, with this layout and leading-line switch.
  void WriteSettings(int boxType = BoxPlusMinus, int leadingNL = 1, const std::string& extra = "") const;
  // The address "Elm Rd.", "Bonn" and a quote file of the given records.
  void WriteData(const std::vector<std::string>& records = {"Good day"}) const;

private:
  TTempDir Dir;
  std::filesystem::path Previous;
};

// Runs TZUBApp as the main function does, in `mode`; `shown` runs once the main window is
// shown, before the message loop. Returns Run's result.
int RunProgram(std::int16_t mode, std::function<void(TZUBWindow&)> shown);

// The lines of the settings file that name `key`, e.g. "FontName=Liberation Mono".
std::string SettingLine(const std::string& ini, const std::string& key);
