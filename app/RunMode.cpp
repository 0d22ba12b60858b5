// Turns the command line into the run mode.
#include "app/RunMode.h"

#include <cstring>

std::int16_t RunMode = RunInteractive;

std::int16_t ParseRunMode(int argc, char* argv[]) {
  if (argc < 2 || argv[1] == nullptr) return RunInteractive;
  // The word is compared as a 32-character buffer holds it: 31 characters and a terminator;
  // a longer word keeps only its first 31 characters and so matches no mode.
  char word[32];
  std::strncpy(word, argv[1], sizeof word - 1);
  word[sizeof word - 1] = '\0';
  for (char* c = word; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  if (std::strcmp(word, "AUTO") == 0) return RunAuto;
  if (std::strcmp(word, "SILENT") == 0) return RunSilent;
  if (std::strcmp(word, "PRINT") == 0) return RunPrint;
  if (std::strcmp(word, "CHECK") == 0) return RunCheck;
  return RunInteractive;
}
