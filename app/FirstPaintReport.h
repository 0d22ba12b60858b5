// A benchmark-only hook: tells a waiting benchmark that the main window's first paint has
// ended. Inert unless ZUB_FIRST_PAINT_FD names an open pipe (bench/program/FirstPaint.cpp).
#pragma once

// Writes one byte to the descriptor named by ZUB_FIRST_PAINT_FD and closes it, once per run.
void ReportFirstPaint();
