// The in-process harness: modal script, working directory, program run.
#include "AppHarness.h"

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

TModalScript::TModalScript() {
  SetModalHook([this](const TModalInfo& m) { Opened(m); });
}

TModalScript::~TModalScript() {
  SetModalHook(nullptr);
  EXPECT_TRUE(Steps.empty()) << Steps.size() << " expected modal(s) never opened";
}

TModalScript& TModalScript::Expect(TModalKind kind, TAct act) {
  Steps.push_back({kind, std::move(act)});
  return *this;
}

TModalScript& TModalScript::ExpectBox(const std::string& text, const std::string& title, UINT flags) {
  return Expect(TModalKind::MessageBox, [text, title, flags](const TModalInfo& m) {
    EXPECT_EQ(m.Text, text);
    EXPECT_EQ(m.Title, title);
    EXPECT_EQ(m.Flags, flags);
    AcceptModal(m);
  });
}

void TModalScript::Opened(const TModalInfo& m) {
  Seen.push_back(m);
  if (Steps.empty()) {
    ADD_FAILURE() << "unexpected modal: \"" << m.Title << "\" \"" << m.Text << "\"";
    RejectModal(m);
    return;
  }
  TStep step = std::move(Steps.front());
  Steps.pop_front();
  EXPECT_EQ(static_cast<int>(m.Kind), static_cast<int>(step.Kind)) << "modal \"" << m.Title << "\"";
  if (m.Kind != step.Kind) {
    RejectModal(m);
    return;
  }
  step.Act(m);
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
