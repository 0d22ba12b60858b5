// Benchmark-only hooks: tell a waiting benchmark that the main window's first paint has ended,
// and how long each paint took. Inert unless ZUB_FIRST_PAINT_FD or ZUB_PAINT_FD names an open
// pipe (bench/program/FirstPaint.cpp, bench/program/ScrollPaint.cpp).
#pragma once

#include <chrono>

// Writes one byte to the descriptor named by ZUB_FIRST_PAINT_FD and closes it, once per run.
void ReportFirstPaint();

// Lives for one paint: at its end writes the paint's duration in microseconds and a line feed
// to the descriptor named by ZUB_PAINT_FD.
class TPaintReport {
public:
  TPaintReport();
  ~TPaintReport();
  TPaintReport(const TPaintReport&) = delete;
  TPaintReport& operator=(const TPaintReport&) = delete;

private:
  int Fd;
  std::chrono::steady_clock::time_point Start;
};
