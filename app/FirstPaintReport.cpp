// The first-paint report for the start-up benchmark.
#include "app/FirstPaintReport.h"

#include <cstdlib>

#include <unistd.h>

void ReportFirstPaint() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  const char* fd = std::getenv("ZUB_FIRST_PAINT_FD");
  if (!fd || !*fd) return;
  char* end = nullptr;
  const long n = std::strtol(fd, &end, 10);
  if (*end || n < 3) return;  // never the standard streams
  if (write(static_cast<int>(n), "p", 1) == 1) close(static_cast<int>(n));
}
