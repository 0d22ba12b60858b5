// Runs the program in-process on the real Qt backend (offscreen): a working directory of its
// own, the run mode, and steps once the main window shows; the modals it opens are answered
// by a ModalScript (tests/support).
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
#include "tests/support/ModalScript.h"
#include "tests/support/TempDir.h"

// ZUB's working directory for one run: made current, with its settings and data files.
class TProgramDir : public TWorkDir {
public:
  // ZUB.INI naming the three default files, with this layout and leading-line switch.
  void WriteSettings(int boxType = BoxPlusMinus, int leadingNL = 1, const std::string& extra = "") const;
  // The address "Elm Rd.", "Bonn" and a quote file of the given records.
  void WriteData(const std::vector<std::string>& records = {"Good day"}) const;
};

// Runs TZUBApp as the main function does, in `mode`; `shown` runs once the main window is
// shown, before the message loop. Returns Run's result.
int RunZub(std::int16_t mode, std::function<void(TZUBWindow&)> shown);

// A run on a ready directory (settings and data) whose main window `steps` drive, from its
// first paint; the steps close the window themselves or leave that to a modal step.
int Interactive(std::function<void(TZUBWindow&)> steps);

// The lines of the settings file that name `key`, e.g. "FontName=Liberation Mono".
std::string SettingLine(const std::string& ini, const std::string& key);
