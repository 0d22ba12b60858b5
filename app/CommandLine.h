// The command line as a Linux user types it: options first (help, version, the directory to
// work in), then the mode word, which keeps its old rule.
#pragma once

#include <optional>
#include <string>

struct TCommandLine {
  enum TAction { Run, Help, Version, Misuse };
  TAction Action = Run;
  // Where to work, in the order given: "-C DIR" changes into DIR, "--desktop" into the
  // desktop's settings home. Empty: the current directory.
  std::string Dir;
  bool Desktop = false;  // the last of the two given was "--desktop"
  // "--match WORDS": the words quotes must hold for this run, in place of the Match key.
  std::optional<std::string> Match;
  std::string Problem;   // for Misuse: what was wrong, for the line above the usage
  int ModeArgc = 0;      // the words from the mode word on, as ParseRunMode takes them:
  char** ModeArgv = nullptr;  // ModeArgv[0] is the program, ModeArgv[1] the mode word
};

// Reads the leading options. A first word beginning with "-" that is no option is misuse,
// as is "-C" without its directory; "--" ends the options. Plain words are left to the mode.
TCommandLine ParseCommandLine(int argc, char* argv[]);

// The usage text, for --help and (on standard error) for misuse.
std::string UsageText();
// "zub 0.9" and a line end.
std::string VersionText();
