// The program's main function: the options and the run mode from the command line, the
// directory to work in, then the application.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/CheckRun.h"
#include "app/CommandLine.h"
#include "app/PrintOutput.h"
#include "app/RunMode.h"
#include "app/ZUBApp.h"
#include "app/ZUBWindow.h"
#include "engine/SharedState.h"
#include "win/FileReason.h"
#include "owl/Application.h"
#include "settings/ConfigHome.h"
#include "settings/SettingsFile.h"

namespace {

// The example quote file installed with the program: share/zub/examples beside the bin
// folder, or in the build tree beside the program.
std::string ExampleQuotes() {
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string dir(exe, static_cast<std::size_t>(n));
  dir.erase(dir.rfind('/'));
  for (const std::string& candidate : {dir + "/../share/zub/examples/ZUBDATA.TXT", dir + "/share/zub/examples/ZUBDATA.TXT"})
    if (::access(candidate.c_str(), R_OK) == 0) return candidate;
  return {};
}

// Changes into the directory the options name; false after saying why on standard error.
// An automatic run in a desktop home without settings writes the first start's there, as a
// confirmed welcome would, so that a cron line says something at its first run only (AUTO and
// SILENT say it in one line; PRINT says nothing). The screen is taken to be of 96 dots per
// inch: no display is asked.
bool EnterWorkDirectory(const TCommandLine& line) {
  if (line.Desktop) {
    std::string why;
    const std::string dir = ConfigHomeDir();
    if (!EnterConfigHome(dir, ExampleQuotes(), why)) {
      std::fprintf(stderr, "zub: cannot work in the settings home: %s\n", why.c_str());
      return false;
    }
    if (IsAutomaticMode(RunMode) && WriteFirstSettings(FirstFontCellHeight(96)) && RunMode != RunPrint)
      std::fputs(ProgramLines(FirstSettingsWrittenText(dir)).c_str(), stderr);
    return true;
  }
  if (line.Dir.empty() || ::chdir(line.Dir.c_str()) == 0) return true;
  std::fprintf(stderr, "zub: -C %s: %s\n", line.Dir.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

int OwlMain(int argc, char* argv[]) {
  const TCommandLine line = ParseCommandLine(argc, argv);
  switch (line.Action) {
    case TCommandLine::Help:
      std::fputs(UsageText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case TCommandLine::Version:
      std::fputs(VersionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case TCommandLine::Misuse:
      std::fprintf(stderr, "zub: %s\n%s", line.Problem.c_str(), UsageText().c_str());
      return 2;
    case TCommandLine::Run:
      break;
  }
  RunMode = ParseRunMode(line.ModeArgc, line.ModeArgv);
  // CHECK writes nothing: the desktop's home is looked at as it is, never made.
  if (RunMode == RunCheck) {
    const std::string dir = line.Desktop ? ConfigHomeDir() : line.Dir;
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
      std::fprintf(stderr, "zub: %s: %s\n", dir.c_str(), std::strerror(errno));
      return 2;
    }
    return RunFileCheck();
  }
  if (!EnterWorkDirectory(line)) return line.Desktop ? 1 : 2;
  MatchForRun = line.Match;

  // SILENT never speaks on standard output, and PRINT keeps it for the signature alone.
  if (RunMode == RunSilent || RunMode == RunPrint) ReserveStandardOutput(RunMode == RunPrint);
  // PRINT shows nothing, whatever display there is: to the layer it is a run without one, so
  // no window opens and the display toolkit is never loaded.
  if (RunMode == RunPrint)
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
  // One reading of the settings file serves the whole run: the window's place, the settings
  // and the font at start-up, and later reads for as long as the file stays as it was read.
  TSettingsReadOnce settings;
  int status;
  {
    TZUBApp app;
    status = app.Run();
  }
  return status;
}
