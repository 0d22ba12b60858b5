// Collections made with strfile: a "%" file with a "~" line is read as a "%" file when a valid
// ".dat" index beside it counts its records, and by the old rule otherwise; the letters of a
// collection whose index says it is rotated are rotated back.
#include <filesystem>
#include <set>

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
std::string StrfileIndex(std::uint32_t version, std::uint32_t records, char delimiter = '%', int offsets = -1,
                         std::uint32_t flags = 0) {
  std::string dat = Word(version) + Word(records) + Word(13) + Word(5) + Word(flags) + std::string{delimiter} +
                    std::string(3, '\0');
  for (int i = 0; i < (offsets < 0 ? static_cast<int>(records) + 1 : offsets); ++i) dat += Word(0);
  return dat;
}

class StrfileCollection : public TEngineTest {
protected:
  void TearDown() override {
    MaxLines = 0;
    TEngineTest::TearDown();
  }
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

// A second name for a collection, a symbolic link as Debian's ".u8" names are, finds the index
// beside the file it names.
TEST_F(StrfileCollection, LinkedNameFindsTheIndexOfItsFile) {
  WriteBytes(Dir / "luke", Luke);
  WriteBytes(Dir / "luke.dat", StrfileIndex(2, 3));
  std::filesystem::create_symlink("luke", Dir / "luke.u8");
  SetDataPath(QuotePath, Dir / "luke.u8");
  EXPECT_EQ(Draws(3), LukeAsFortune);
}

TEST_F(StrfileCollection, DirectoryMemberWithItsIndex) {
  std::filesystem::create_directory(Dir / "pool");
  WriteBytes(Dir / "pool/luke", Luke);
  WriteBytes(Dir / "pool/luke.dat", StrfileIndex(2, 3));
  SetDataPath(QuotePath, Dir / "pool");
  EXPECT_EQ(Draws(3), LukeAsFortune);
}

// A rotated collection, as strfile -x writes it: letters only (A to Z, a to z) are rotated, and
// those of an escape sequence with them, which the control rule then takes out.
const std::string Rotated = "Ra dh\xC3\xA9 fr\n%\nUryyb, Jbeyq! 123 \x1b[1zObyq\x1b[0z\n%\n";
const TRecords RotatedBack{{"En qu\xC3\xA9 se"}, {"Hello, World! 123 Bold"}};
constexpr std::uint32_t RotatedFlag = 4;

struct TRotationCase {
  const char* Name;
  std::string Dat;
  TRecords Records;
};
void PrintTo(const TRotationCase& c, std::ostream* os) { *os << c.Name; }

class StrfileRotation : public StrfileCollection, public ::testing::WithParamInterface<TRotationCase> {};

TEST_P(StrfileRotation, RotatesBackWhatTheIndexSaysIsRotated) {
  WriteBytes(Dir / "ZUBDATA.TXT", Rotated);
  WriteBytes(Dir / "ZUBDATA.TXT.dat", GetParam().Dat);
  EXPECT_EQ(Draws(2), GetParam().Records);
  MaxLines = 1;  // draws that read every record to count those that fit
  std::set<std::vector<std::string>> drawn;
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    TQuoteRecord window;
    LoadQuoteFile(window, seed);
    EXPECT_EQ(window.Fitting, 2);
    drawn.insert(Texts(QuoteLines));
    FreeLineLists();
  }
  EXPECT_EQ(drawn, (std::set<std::vector<std::string>>(GetParam().Records.begin(), GetParam().Records.end())));
  MaxLines = 0;
  std::filesystem::create_directory(Dir / "pool");
  std::filesystem::rename(Dir / "ZUBDATA.TXT", Dir / "pool/es");
  std::filesystem::rename(Dir / "ZUBDATA.TXT.dat", Dir / "pool/es.dat");
  SetDataPath(QuotePath, Dir / "pool");
  EXPECT_EQ(Draws(2), GetParam().Records);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrfileRotation, ::testing::Values(
  TRotationCase{"RotatedFlag", StrfileIndex(2, 2, '%', -1, RotatedFlag), RotatedBack},
  TRotationCase{"RotatedAmongOtherFlags", StrfileIndex(1, 2, '%', -1, RotatedFlag | 3), RotatedBack},
  TRotationCase{"NoFlag", StrfileIndex(2, 2, '%', -1, 3), {{"Ra dh\xC3\xA9 fr"}, {"Uryyb, Jbeyq! 123 Obyq"}}},
  TRotationCase{"FlagOfAnIndexThatDisagrees", StrfileIndex(2, 3, '%', -1, RotatedFlag),
                {{"Ra dh\xC3\xA9 fr"}, {"Uryyb, Jbeyq! 123 Obyq"}}}),
  [](const ::testing::TestParamInfo<TRotationCase>& i) { return std::string(i.param.Name); });

}  // namespace
