// Reads the options of the command line and says how to use the program.
#include "app/CommandLine.h"

#include <cstring>

#ifndef ZUB_VERSION
// Used when the build defines no version; --version then prints "zub unknown".
#define ZUB_VERSION "unknown"
#endif

// Reads from left to right and stops at the first option that settles the action, so "--help
// --bogus" shows the help while "--bogus --help" is misuse. On such an early return ModeArgc and
// ModeArgv keep their initial 0 and null.
TCommandLine ParseCommandLine(int argc, char* argv[]) {
  TCommandLine line;
  int i = 1;
  // A lone "-" is not taken for an option: it ends the loop and is left as the mode word.
  for (; i < argc && argv[i] && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "--") == 0) {
      // The break skips the loop's own increment, so "--" has to be stepped over here.
      ++i;
      break;
    }
    if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0) {
      line.Action = TCommandLine::Help;
      return line;
    }
    if (std::strcmp(word, "--version") == 0) {
      line.Action = TCommandLine::Version;
      return line;
    }
    if (std::strcmp(word, "--desktop") == 0) {
      // This and -C undo each other, so the last one given decides.
      line.Desktop = true;
      line.Dir.clear();
      continue;
    }
    if (std::strcmp(word, "--match") == 0) {
      if (i + 1 >= argc || !argv[i + 1]) {
        line.Action = TCommandLine::Misuse;
        line.Problem = "--match needs its words";
        return line;
      }
      // The next word is taken whatever it looks like, even one that begins with "-". An empty
      // word sets Match to an empty text, which differs from leaving it unset.
      line.Match = argv[++i];
      continue;
    }
    if (std::strncmp(word, "--match=", 8) == 0) {
      line.Match = word + 8;
      continue;
    }
    if (std::strcmp(word, "-C") == 0) {
      // An empty directory is refused because an empty Dir already stands for the current
      // directory.
      if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
        line.Action = TCommandLine::Misuse;
        line.Problem = "-C needs a directory";
        return line;
      }
      line.Dir = argv[++i];
      line.Desktop = false;
      continue;
    }
    line.Action = TCommandLine::Misuse;
    line.Problem = std::string("unknown option ") + word;
    return line;
  }
  // The mode word's rule looks at the word after the program's name: hand it the rest of the
  // line with the program's name in front.
  line.ModeArgc = argc - i + 1;
  // For "zub -C d AUTO", argc is 4 and i ends at 3, so ModeArgc is 2 and ModeArgv starts at "d"
  // with "AUTO" as its element 1. Element 0 is thus whatever word precedes the mode word, which
  // ParseRunMode does not read.
  line.ModeArgv = argv + i - 1;
  return line;
}

// Nothing ties this text to the parser: an option or mode added there must be described here by
// hand.
std::string UsageText() {
  return "Usage: zub [-C DIR | --desktop] [--match WORDS] [AUTO | SILENT | PRINT | CHECK]\n"
         "       zub --help | --version\n"
         "\n"
         "Composes a signature from every line of the address file and one quote drawn at\n"
         "random from the quote file, as ZUB.INI in the current directory says.\n"
         "\n"
         "  (no word)   the window: preview, save, options, preview font\n"
         "  AUTO        write the signature file, show the chosen quote, exit\n"
         "  SILENT      write the signature file and exit without a word on standard output\n"
         "  PRINT       write the signature to standard output (LF line ends, UTF-8 in a\n"
         "              UTF-8 locale) instead of the signature file, and exit\n"
         "  CHECK       read ZUB.INI and the files as a run would, write nothing, and print\n"
         "              each finding (file:line: what) and a summary; status 1 with findings\n"
         "The word may be written in any case; further words are ignored.\n"
         "\n"
         "  -C DIR      work in DIR instead of the current directory\n"
         "  --desktop   work in $XDG_CONFIG_HOME/zub (~/.config/zub), as the desktop menu\n"
         "              starts ZUB; made, with example files, when missing\n"
         "  --match WORDS\n"
         "              draw only quotes that hold every one of the words, in any case, for\n"
         "              this run, in place of the Match setting (which is not changed);\n"
         "              '' draws from every quote\n"
         "  -h, --help  show this text\n"
         "  --version   show the version\n"
         "\n"
         "Exit status: 0 done, 1 a failure (said on standard error or in a box) or CHECK's\n"
         "findings, 2 misuse.\n";
}

std::string VersionText() { return std::string("zub ") + ZUB_VERSION + "\n"; }
