// Shared pieces of the engine tests: a fixture with its own temporary directory that points
// the data paths into it, helpers to read the line lists, and a plain reference reader.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/DataFiles.h"
#include "engine/LayoutCodes.h"
#include "engine/LineList.h"
#include "engine/SharedState.h"
#include "engine/TextPieces.h"
#include "tests/support/TempDir.h"

inline void SetDataPath(int entry, const std::string& path) {
  ASSERT_LT(path.size(), static_cast<std::size_t>(DataPathSize));
  std::memset(DataPaths[entry], 0, DataPathSize);
  std::memcpy(DataPaths[entry], path.data(), path.size());
}

// Names the instruction set in test output.
inline const char* InstructionsName(TScanInstructions set) {
  return set == TScanInstructions::Best ? "Best" : set == TScanInstructions::Avx2 ? "Avx2" : "Baseline";
}
inline void PrintTo(TScanInstructions set, std::ostream* os) { *os << InstructionsName(set); }

// A test run once for each instruction set the block scan is built for.
class TEachInstructionSet : public ::testing::TestWithParam<TScanInstructions> {
protected:
  void SetUp() override { SetScanInstructions(GetParam()); }
  void TearDown() override { SetScanInstructions(TScanInstructions::Best); }
};
// Its values and their names: INSTANTIATE_TEST_SUITE_P(Instructions, Suite, EachInstructionSet,
// InstructionSetName).
inline const auto EachInstructionSet =
    ::testing::Values(TScanInstructions::Best, TScanInstructions::Avx2, TScanInstructions::Baseline);
inline std::string InstructionSetName(const ::testing::TestParamInfo<TScanInstructions>& info) {
  return InstructionsName(info.param);
}

inline std::vector<std::string> Texts(LineList list) {
  std::vector<std::string> texts;
  for (; list; list = list->next()) texts.emplace_back(list->text(), list->length);
  return texts;
}

class TEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    FreeLineLists();
    SetDataPath(AddressPath, Dir / "ZUBADR.TXT");
    SetDataPath(QuotePath, Dir / "ZUBDATA.TXT");
    SetDataPath(SignaturePath, Dir / "MYSIG.TXT");
    BoxType = BoxPlusMinus;
    LeadingNL = 0;
  }
  void TearDown() override { FreeLineLists(); }

  // Loads the quote file with a seed that draws record `index` of `count`.
  void LoadRecord(TQuoteRecord& window, std::int64_t index, std::int64_t count) {
    std::uint64_t seed = 0;
    while (DrawRecordIndex(seed, count) != index) ++seed;
    LoadQuoteFile(window, seed);
  }

  TTempDir Dir;
};

// The reading rule written the plain way, one byte at a time: the data up to a Ctrl-Z without
// its carriage returns, cut into pieces at each line feed and after 255 characters.
inline std::vector<std::string> ReferencePieces(const std::string& bytes) {
  std::string data;
  for (char c : bytes) {
    if (c == '\x1A') break;
    if (c != '\r') data += c;
  }
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : data) {
    piece += c;
    if (c == '\n' || piece.size() == 255) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// A stored line the plain way: no line feed, up to a NUL, trailing spaces off but one kept.
inline std::string ReferenceStored(std::string piece) {
  if (!piece.empty() && piece.back() == '\n') piece.pop_back();
  piece = piece.substr(0, piece.find('\0'));
  while (piece.size() > 1 && piece.back() == ' ') piece.pop_back();
  return piece;
}

// The quote file's records the plain way, as the stored lines of each.
inline std::vector<std::vector<std::string>> ReferenceRecords(const std::string& bytes) {
  std::vector<std::vector<std::string>> records(1);
  const auto pieces = ReferencePieces(bytes);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (IsSeparatorPiece(TRecordFormat::Tilde, pieces[i].data(), pieces[i].size())) {
      if (i + 1 < pieces.size()) records.emplace_back();
    } else {
      records.back().push_back(ReferenceStored(pieces[i]));
    }
  }
  return records;
}
