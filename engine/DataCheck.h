// What zub CHECK finds in the data files, each read as a run reads it (the same opening, the
// same count and rule, the same pieces) but with nothing written: no quote index, no history.
// The findings are values; the program says them (app/CheckRun.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "engine/CheckFindings.h"
#include "engine/DataFile.h"

// Told of each finding (with the file's line, 0 for the whole file) and of each note on how a
// file is read.
class TCheckSink {
public:
  virtual ~TCheckSink() = default;
  virtual void Finding(TCheckFinding kind, std::int64_t line, const std::string& detail) = 0;
  virtual void Note(const std::string& what) = 0;
};

// What the check of a quote file counted.
struct TQuoteCheck {
  std::int64_t Records = 0;
  std::int64_t Fitting = -1;  // records that fit MaxLines and MaxColumns; -1 without limits
};

// The address file, opened: its text, its lines and the block's limit. `lines` is how many
// lines the run would take from it.
void CheckAddressFile(const TDataFile& file, TCheckSink& sink, std::int64_t& lines);

// One quote file, opened: how it is read (format, text and why), its records, and the
// findings of its lines and records. The fit of each record is measured beside the address
// block in AddressLines, as a draw measures it.
TQuoteCheck CheckQuoteFile(const TDataFile& file, TCheckSink& sink);
