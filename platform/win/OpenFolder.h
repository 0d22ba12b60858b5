// Opening a directory in the desktop's file manager, as the shell's "open" verb does on the
// platform: through xdg-open, run without a shell, the path handed over as one argument.
#pragma once

#include <string>

// How long the opener is waited for: one that ends within it with a status other than 0 has
// failed; one still running then has started a file manager and waits for it.
inline constexpr int OpenerAnswerMs = 2000;

// Starts `opener` (found on PATH) with `dir` as its only argument: it runs in its own process,
// detached from ours, its output thrown away, and is waited for at most OpenerAnswerMs. False
// with the reason when it cannot be started (not installed, no such directory) or ends with a
// status other than 0 within that time ("xdg-open: ended with status 3 (...)").
bool OpenFolder(const std::string& dir, std::string& why, const char* opener = "xdg-open");
