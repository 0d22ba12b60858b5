// The in-process harness: the working directory and the program run.
#include "tests/app/AppHarness.h"

#include <cstdlib>

#include <unistd.h>

namespace {

// Qt wants a private runtime directory; the build tree keeps one (mode 0700) for the tests.
const bool RuntimeDirSet = [] {
  setenv("XDG_RUNTIME_DIR", ZUB_TEST_RUNTIME_DIR, 0);
  return true;
}();

}  // namespace

void TProgramDir::WriteSettings(int boxType, int leadingNL, const std::string& extra) const {
  Write("ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\n"
                   "BoxType=" + std::to_string(boxType) + "\r\nLeadingNL=" + std::to_string(leadingNL) +
                   "\r\n" + extra);
}

void TProgramDir::WriteData(const std::vector<std::string>& records) const {
  Write("ZUBADR.TXT", "Elm Rd.\nBonn\n");
  std::string quotes;
  for (std::size_t i = 0; i < records.size(); ++i) quotes += (i ? "~\n" : "") + records[i] + "\n";
  Write("ZUBDATA.TXT", quotes);
}

int RunZub(std::int16_t mode, std::function<void(TZUBWindow&)> shown) {
  RunMode = mode;
  FontData = TChooseFontDialog::TData{};
  SetMainWindowShownHook([shown](TFrameWindow& frame) {
    auto* window = dynamic_cast<TZUBWindow*>(&frame);
    ASSERT_NE(window, nullptr);
    if (shown) shown(*window);
  });
  int status;
  {
    TZUBApp app;
    status = app.Run();
  }
  SetMainWindowShownHook(nullptr);
  return status;
}

std::string SettingLine(const std::string& ini, const std::string& key) {
  std::size_t at = 0;
  while ((at = ini.find(key + "=", at)) != std::string::npos) {
    if (at == 0 || ini[at - 1] == '\n') {
      std::size_t end = ini.find_first_of("\r\n", at);
      return ini.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    ++at;
  }
  return "";
}

int Interactive(std::function<void(TZUBWindow&)> steps) {
  return RunZub(RunInteractive, [steps](TZUBWindow& w) {
    w.PaintNow();  // the first paint, so that each step starts from a painted window
    steps(w);
  });
}
