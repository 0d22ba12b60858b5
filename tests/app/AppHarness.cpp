// The in-process harness: modal script, working directory, program run.
#include "tests/app/AppHarness.h"

#include <QDialog>
#include <QWidget>

#include <cstdlib>

#include <unistd.h>

namespace {

// Qt wants a private runtime directory; the build tree keeps one (mode 0700) for the tests.
const bool RuntimeDirSet = [] {
  setenv("XDG_RUNTIME_DIR", ZUB_TEST_RUNTIME_DIR, 0);
  return true;
}();

}  // namespace

TModalScript& TModalScript::ExpectBox(const std::string& text, const std::string& title, UINT flags) {
  Script
      .Expect(TModalKind::MessageBox,
              [text, title, flags](const TModalInfo& m) {
                EXPECT_EQ(m.Text, text);
                EXPECT_EQ(m.Title, title);
                EXPECT_EQ(m.Flags, flags);
              })
      .PressOk();
  return *this;
}

QDialog* NativeDialog(const TModalInfo& m) {
  return qobject_cast<QDialog*>(static_cast<QWidget*>(m.Native));
}

void AcceptModal(const TModalInfo& m) {
  if (QDialog* d = NativeDialog(m)) d->accept();
}

void RejectModal(const TModalInfo& m) {
  if (m.Dialog)
    m.Dialog->SendCommand(IDCANCEL);
  else if (QDialog* d = NativeDialog(m))
    d->reject();
}

TWorkDir::TWorkDir() : Previous(std::filesystem::current_path()) {
  std::filesystem::current_path(Dir.Path);
}

TWorkDir::~TWorkDir() { std::filesystem::current_path(Previous); }

void TWorkDir::WriteSettings(int boxType, int leadingNL, const std::string& extra) const {
  Write("ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\n"
                   "BoxType=" + std::to_string(boxType) + "\r\nLeadingNL=" + std::to_string(leadingNL) +
                   "\r\n" + extra);
}

void TWorkDir::WriteData(const std::vector<std::string>& records) const {
  Write("ZUBADR.TXT", "Elm Rd.\nBonn\n");
  std::string quotes;
  for (std::size_t i = 0; i < records.size(); ++i) quotes += (i ? "~\n" : "") + records[i] + "\n";
  Write("ZUBDATA.TXT", quotes);
}

int RunProgram(std::int16_t mode, std::function<void(TZUBWindow&)> shown) {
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
