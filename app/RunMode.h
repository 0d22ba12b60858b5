// The run mode: interactive, or one of the automatic modes named by the first word of the
// command line.
#pragma once

#include <cstdint>

enum : std::int16_t { RunInteractive = 0, RunAuto = 1, RunSilent = 2, RunPrint = 3, RunCheck = 4 };

// 0 interactive, 1 "AUTO", 2 "SILENT", 3 "PRINT" (compose as SILENT does, but write the
// signature to standard output instead of the signature file), 4 "CHECK" (say what the
// settings and the files hold, writing nothing: app/CheckRun.h). Set once by the main
// function, read by start-up.
extern std::int16_t RunMode;

// The mode the command line asks for: only the first word counts, compared without regard
// to the case of the letters a to z; a word of more than 31 characters is no mode.
std::int16_t ParseRunMode(int argc, char* argv[]);

// The automatic modes compose at once and end; interactive use waits for the user.
inline bool IsAutomaticMode(std::int16_t mode) { return mode != RunInteractive; }
