// The paint reports for the start-up and scrolling benchmarks.
#include "app/FirstPaintReport.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// The descriptor an environment variable names; -1 for none (never the standard streams).
int DescriptorFrom(const char* name) {
  const char* fd = std::getenv(name);
  if (!fd || !*fd) return -1;
  char* end = nullptr;
  const long n = std::strtol(fd, &end, 10);
  return *end || n < 3 || n > 1'000'000 ? -1 : static_cast<int>(n);
}

}  // namespace

void ReportFirstPaint() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  const int fd = DescriptorFrom("ZUB_FIRST_PAINT_FD");
  if (fd >= 0 && write(fd, "p", 1) == 1) close(fd);
}

TPaintReport::TPaintReport() : Fd(DescriptorFrom("ZUB_PAINT_FD")), Start(std::chrono::steady_clock::now()) {}

TPaintReport::~TPaintReport() {
  if (Fd < 0) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Start);
  char line[32];
  const int n = std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(us.count()));
  if (n > 0 && write(Fd, line, static_cast<std::size_t>(n)) < 0) Fd = -1;
}
