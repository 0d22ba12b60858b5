// What the fuzz targets share: a check that stops the run with what went wrong (libFuzzer then
// keeps the input), and a temporary directory for the files a target reads and writes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#define FUZZ_CHECK(condition, what)                                                  \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d): %s\n", #condition, __FILE__, \
                   __LINE__, std::string(what).c_str());                             \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

// One directory per process, made on first use and removed at exit; in memory (/dev/shm)
// where there is one, since every save ends in an fsync.
inline const std::string& FuzzDir() {
  static const std::string dir = [] {
    std::error_code ec;
    const bool shm = std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0;
    std::string tmpl = (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) / "zub-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    static struct TRemove {
      std::string Path;
      ~TRemove() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
      }
    } remove{tmpl};
    return tmpl;
  }();
  return dir;
}
