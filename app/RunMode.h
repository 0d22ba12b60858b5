// The run mode: interactive, or one of the two automatic modes named by the first word of
// the command line.
#pragma once

#include <cstdint>

enum : std::int16_t { RunInteractive = 0, RunAuto = 1, RunSilent = 2 };

// 0 interactive, 1 "AUTO", 2 "SILENT". Set once by the main function, read by start-up.
extern std::int16_t RunMode;

// The mode the command line asks for: only the first word counts, compared without regard
// to the case of the letters a to z; a word of more than 31 characters is neither mode.
std::int16_t ParseRunMode(int argc, char* argv[]);
