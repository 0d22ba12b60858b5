// The README's table of settings holds the rows of the text settings, as the rows say them,
// in their order, right after the original keys: a new row without its line fails here.
#include "settings/TextSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A row as the README's table shows it: key, what it does (with a number's range), default.
std::string TableLine(const TTextSetting& row) {
  std::string meaning = row.About;
  std::string fallback;
  if (row.Kind == TTextSetting::TKind::Text) {
    meaning += "; at most " + std::to_string(TextSettingSize - 1) + " bytes";
    return "| `" + std::string(row.Name) + "` | " + meaning + " | empty |";
  }
  if (row.Kind == TTextSetting::TKind::Number) {
    meaning += "; from " + std::to_string(row.Min) + " to " + std::to_string(row.Max);
    fallback = std::to_string(row.Default);
  } else {
    meaning += "; any case, another value reads as `" + std::string(row.Choices[0].Value) + "`";
    fallback = row.Choices[0].Value;
  }
  return "| `" + std::string(row.Name) + "` | " + meaning + " | `" + fallback + "` |";
}

TEST(ReadmeTable, HoldsEveryTextSettingAsItsRowSaysIt) {
  std::ifstream in(ZUB_README);
  ASSERT_TRUE(in) << ZUB_README;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind("| `FontSize` |", 0) != 0) ++at;
  ASSERT_LT(at, lines.size()) << "the table of settings ends its original keys with FontSize";
  for (const TTextSetting& row : TextSettings()) {
    ++at;
    ASSERT_LT(at, lines.size());
    EXPECT_EQ(lines[at], TableLine(row)) << "the README's line for " << row.Name;
  }
}

}  // namespace
