// Opening a directory in the desktop's file manager, as the shell's "open" verb does on the
// platform: through xdg-open, run without a shell, the path handed over as one argument.
#pragma once

#include <string>

// Starts `opener` (found on PATH) with `dir` as its only argument and does not wait for it:
// it runs on in its own process, detached from ours, its output thrown away. False with the
// reason when it cannot be started (not installed, no such directory).
bool OpenFolder(const std::string& dir, std::string& why, const char* opener = "xdg-open");
