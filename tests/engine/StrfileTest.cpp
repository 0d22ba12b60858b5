// Collections made with strfile: a "%" file with a "~" line is read as a "%" file when a valid
// ".dat" index beside it counts its records, and by the old rule otherwise.
#include <filesystem>

#include "tests/engine/EngineTest.h"

namespace {

using TRecords = std::vector<std::vector<std::string>>;

// The shape of Debian's Italian "luke": "%" records, one of them holding a line of "~".
const std::string Luke = "one\n~~~~~~~~\ntwo\n%\nthree\n%\n%\nfour\n";
const TRecords LukeAsFortune{{"one", "~~~~~~~~", "two"}, {"three"}, {"four"}};
const TRecords LukeByTheOldRule{{"one"}, {"two", "%", "three", "%", "%", "four"}};

std::string Word(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A strfile index: the header's six words, then `offsets` offsets.
std::string StrfileIndex(std::uint32_t version, std::uint32_t records, char delimiter = '%', int offsets = -1) {
  std::string dat = Word(version) + Word(records) + Word(13) + Word(5) + Word(0) + std::string{delimiter} +
                    std::string(3, '\0');
  for (int i = 0; i < (offsets < 0 ? static_cast<int>(records) + 1 : offsets); ++i) dat += Word(0);
  return dat;
}

class StrfileCollection : public TEngineTest {
protected:
  TRecords Draws(std::int64_t expected) {
    TRecords records;
    for (std::int64_t k = 0; k < expected; ++k) {
      TQuoteRecord window;
      LoadRecord(window, k, expected);
      EXPECT_EQ(window.RecordCount, expected);
      records.push_back(Texts(QuoteLines));
      FreeLineLists();
    }
    return records;
  }
};

TEST_F(StrfileCollection, ValidIndexMakesItAPercentFile) {
  WriteBytes(Dir / "ZUBDATA.TXT", Luke);
  WriteBytes(Dir / "ZUBDATA.TXT.dat", StrfileIndex(2, 3));
  EXPECT_EQ(Draws(3), LukeAsFortune);
  WriteBytes(Dir / "ZUBDATA.TXT.dat", StrfileIndex(1, 3));
  EXPECT_EQ(Draws(3), LukeAsFortune);
}

struct TBadIndex {
  const char* Name;
  std::string Dat;  // "" for none
};
void PrintTo(const TBadIndex& c, std::ostream* os) { *os << c.Name; }

class StrfileWithoutValidIndex : public StrfileCollection, public ::testing::WithParamInterface<TBadIndex> {};

TEST_P(StrfileWithoutValidIndex, KeepsTheOldRule) {
  WriteBytes(Dir / "ZUBDATA.TXT", Luke);
  if (!GetParam().Dat.empty()) WriteBytes(Dir / "ZUBDATA.TXT.dat", GetParam().Dat);
  EXPECT_EQ(Draws(2), LukeByTheOldRule);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrfileWithoutValidIndex, ::testing::Values(
  TBadIndex{"NoIndex", ""},
  TBadIndex{"CountDisagrees", StrfileIndex(2, 4)},
  TBadIndex{"UnknownVersion", StrfileIndex(3, 3)},
  TBadIndex{"OtherDelimiter", StrfileIndex(2, 3, '~')},
  TBadIndex{"TooShortForItsOffsets", StrfileIndex(2, 3, '%', 2)},
  TBadIndex{"TruncatedHeader", StrfileIndex(2, 3).substr(0, 20)}),
  [](const ::testing::TestParamInfo<TBadIndex>& i) { return std::string(i.param.Name); });

TEST_F(StrfileCollection, DirectoryMemberWithItsIndex) {
  std::filesystem::create_directory(Dir / "pool");
  WriteBytes(Dir / "pool/luke", Luke);
  WriteBytes(Dir / "pool/luke.dat", StrfileIndex(2, 3));
  SetDataPath(QuotePath, Dir / "pool");
  EXPECT_EQ(Draws(3), LukeAsFortune);
}

}  // namespace
