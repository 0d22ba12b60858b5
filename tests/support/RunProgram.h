// Runs the built program as a user would from cron or a terminal without a display: its own
// working directory, a clean environment, no standard input; collects its output and status.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

struct TRunResult {
  int Status = -1;      // exit status, or 128 + signal number
  std::string Out;      // standard output
  std::string Err;      // standard error
};

// `extraEnv` entries ("NAME=value") are added to an environment that holds only PATH, HOME
// and LANG, replacing one of the same name ("NAME" alone removes it): DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset unless given here. A non-zero
// `addressSpace` limits the program's virtual memory to that many bytes.
TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workDir, const std::vector<std::string>& extraEnv = {},
                      std::size_t addressSpace = 0);

// Starts `program` with `args` in `workDir` with the same environment, its output thrown away,
// and returns without waiting: the child's process id for waitpid, or -1.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir);
