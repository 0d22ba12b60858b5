// Fortune files ("%" lines between records), the rule that tells them from ZUB files, the
// scan paths agreeing on them, and a directory of quote files drawn from as one pool.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <map>
#include <random>

#include "engine/Signature.h"
#include "engine/TextPieces.h"
#include "tests/engine/EngineTest.h"
#include "tests/engine/ReaderCheck.h"

namespace {

using TRecords = std::vector<std::vector<std::string>>;

struct TFortuneCase {
  const char* Name;
  std::string Bytes;
  TRecords Records;  // as drawn; a file without records draws one empty record
};
void PrintTo(const TFortuneCase& c, std::ostream* os) { *os << c.Name; }

class FortuneRecords : public TEngineTest, public ::testing::WithParamInterface<TFortuneCase> {};

TEST_P(FortuneRecords, CountsAndReadsEveryRecord) {
  const TFortuneCase& c = GetParam();
  const auto count = static_cast<std::int64_t>(c.Records.size());
  WriteBytes(Dir / "ZUBDATA.TXT", c.Bytes);
  for (std::int64_t k = 0; k < count; ++k) {
    TQuoteRecord window;
    LoadRecord(window, k, count);
    EXPECT_EQ(window.RecordCount, count);
    EXPECT_EQ(window.RecordIndex, k);
    EXPECT_EQ(Texts(QuoteLines), c.Records[static_cast<std::size_t>(k)]) << "record " << k;
    FreeLineLists();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fortune, FortuneRecords,
    ::testing::Values(
        TFortuneCase{"TrailingPercent", "one\n%\ntwo\n%\n", {{"one"}, {"two"}}},
        TFortuneCase{"NoTrailingPercent", "one\n%\ntwo", {{"one"}, {"two"}}},
        TFortuneCase{"LonePercentAtTheEnd", "one\n%\ntwo\n%", {{"one"}, {"two"}}},
        TFortuneCase{"CrLf", "one\r\n%\r\ntwo  \r\n%\r\n", {{"one"}, {"two"}}},
        TFortuneCase{"EmptyRecordsSkipped", "%\n%\none\n%\n%\n%\ntwo\n%\n%\n", {{"one"}, {"two"}}},
        TFortuneCase{"MultiLineRecords", "a1\n\ta2\n\n%\nb1\n   \nb3\n", {{"a1", "\ta2", ""}, {"b1", " ", "b3"}}},
        TFortuneCase{"RecordOfAnEmptyLineIsKept", "one\n%\n\n%\ntwo\n", {{"one"}, {""}, {"two"}}},
        TFortuneCase{"OtherPercentLinesAreText", "100%\n%%\n %\n%\n% x\n", {{"100%", "%%", " %"}, {"% x"}}},
        TFortuneCase{"SpaceTildeIsNoZubSeparator", "one\n ~ two\n%\nthree\n", {{"one", " ~ two"}, {"three"}}},
        TFortuneCase{"CtrlZEnds", "one\n%\ntwo\n\x1A%\nthree\n%\n", {{"one"}, {"two"}}},
        TFortuneCase{"OnlyPercentLines", "%\n%\n", {{}}}),
    [](const auto& c) { return std::string(c.param.Name); });

// Files that must stay ZUB files, read exactly by the "~" rule.
INSTANTIATE_TEST_SUITE_P(
    StaysZub, FortuneRecords,
    ::testing::Values(
        TFortuneCase{"PercentLineInsideTildeFile", "one\n%\ntwo\n~\nthree\n", {{"one", "%", "two"}, {"three"}}},
        TFortuneCase{"TildeAfterPercents", "one\n%\ntwo\n%\n~last\n", {{"one", "%", "two", "%"}}},
        TFortuneCase{"TildeFirst", "~\none\n%\ntwo\n", {{}, {"one", "%", "two"}}},
        TFortuneCase{"TildeAsSecondPieceOfALongLine", std::string(255, 'x') + "~\none\n%\n",
                     {{std::string(255, 'x')}, {"one", "%"}}},
        TFortuneCase{"NeitherSeparator", "one\ntwo\n", {{"one", "two"}}}),
    [](const auto& c) { return std::string(c.param.Name); });

// Random fortune-like data around the block edges: "%" lines, "%" at the start of longer
// lines, stretches without either (from seed 4 on), "~" only in some files, CR LF ends, long
// lines.
std::string RandomFortune(std::uint64_t seed, std::size_t lines) {
  std::mt19937_64 rng(seed);
  std::string out;
  for (std::size_t i = 0; i < lines; ++i) {
    const bool quiet = seed >= 4 && (i / 400) % 2 == 1;
    const unsigned kind = quiet ? 4 + rng() % 6 : rng() % 10;
    if (kind < 3) {
      out += "%";
    } else if (kind == 3) {
      out += "%" + std::string(rng() % 3, 'p');
    } else {
      const int len = static_cast<int>(rng() % 5 == 0 ? rng() % 600 : rng() % 60);
      for (int j = 0; j < len; ++j) out += static_cast<char>('a' + rng() % 26);
    }
    if (seed % 3 == 1 && rng() % 2) out += '\r';
    out += '\n';
  }
  if (seed % 4 == 3) out.insert(out.size() / 2, "~tilde\n");
  return out;
}

using PercentScan = TEachInstructionSet;

// The reader in the "%" format, at every block size, against the plain reader (ReaderCheck.h).
TEST_P(PercentScan, AgreesWithPlainReaderAtEveryBlockSize) {
  TTempDir dir;
  const std::string path = dir / "fortunes";
  for (std::uint64_t seed = 0; seed < 8; ++seed) {
    WriteBytes(path, RandomFortune(seed, 3000));
    for (std::size_t block : {1, 2, 3, 64, 255, 256, 4096, 65536}) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      EXPECT_EQ(ReaderCheck::Mismatch(fd, {TPieceCut::Bytes, TRecordFormat::Percent}, block, 7), "")
          << "seed " << seed << ", block " << block;
      ::close(fd);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Instructions, PercentScan, EachInstructionSet, InstructionSetName);

// ---- a directory as one pool ----

class QuotePool : public TEngineTest {
protected:
  void SetUp() override {
    TEngineTest::SetUp();
    Pool = Dir / "pool";
    std::filesystem::create_directory(Pool);
    SetDataPath(QuotePath, Pool);
  }
  void Put(const std::string& name, const std::string& bytes) { WriteBytes(Pool + "/" + name, bytes); }
  std::string Pool;
};

TEST_F(QuotePool, DrawsOverEveryRecordOfItsQuoteFilesOnly) {
  // In name order: a fortune file of 3 records, a ZUB file of 2, a fortune file of 1.
  Put("a-fortunes", "a1\n%\na2\n%\na3\n%\n");
  Put("b-zub.txt", "b1\n~\nb2\n");
  Put("c", "%\nc1\n");
  // Not part of the pool: hidden, strfile's index, binary, a directory, a second name.
  Put(".hidden", "h1\n%\nh2\n");
  Put("a-fortunes.dat", "d1\n%\nd2\n");
  Put("binary", std::string("x\0y\n%\nz\n", 9));
  std::filesystem::create_directory(Pool + "/sub");
  WriteBytes(Pool + "/sub/inner", "s1\n%\ns2\n");
  std::filesystem::create_symlink("a-fortunes", Pool + "/a-fortunes.u8");

  const std::vector<std::string> expected = {"a1", "a2", "a3", "b1", "b2", "c1"};
  const std::vector<std::string> files = {"a-fortunes", "a-fortunes", "a-fortunes", "b-zub.txt", "b-zub.txt", "c"};
  for (std::int64_t k = 0; k < 6; ++k) {
    TQuoteRecord window;
    LoadRecord(window, k, 6);
    EXPECT_EQ(window.RecordCount, 6);
    EXPECT_EQ(window.RecordIndex, k);
    EXPECT_EQ(Texts(QuoteLines), std::vector<std::string>{expected[static_cast<std::size_t>(k)]});
    // The record line names the file the record came from; a single file's names none.
    EXPECT_EQ(RecordLine(window), "    < ... selected record " + std::to_string(k + 1) + " from 6 in " +
                                      files[static_cast<std::size_t>(k)] + " ... >");
    FreeLineLists();
  }
  SetDataPath(QuotePath, Pool + "/b-zub.txt");
  TQuoteRecord single;
  LoadRecord(single, 1, 2);
  EXPECT_EQ(RecordLine(single), "    < ... selected record 2 from 2 ... >");
}

// A member's name reaches the record line in the signature's text and steers nothing: no
// control character, no bytes that are not the signature's text.
TEST_F(QuotePool, RecordLineShowsTheMemberNameAsText) {
  struct TCase {
    const char* Name;
    TCharset Set;
    const char* Shown;
  };
  for (const TCase& c : {TCase{"caf\xC3\xA9", TCharset::Utf8, "caf\xC3\xA9"},
                         TCase{"caf\xE9", TCharset::Utf8, "caf\xC3\xA9"},
                         TCase{"caf\xC3\xA9", TCharset::Cp1252, "caf\xE9"},
                         TCase{"caf\xE9", TCharset::Cp1252, "caf\xE9"},
                         TCase{"bell\x07\x1B[2Jx", TCharset::Auto, "bell??[2Jx"}}) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(Pool);
    std::filesystem::create_directory(Pool);
    Put(c.Name, "Only.\n");
    Charset = c.Set;
    TQuoteRecord window;
    LoadQuoteFile(window, 1);
    EXPECT_EQ(RecordLine(window), std::string("    < ... selected record 1 from 1 in ") + c.Shown + " ... >");
    FreeLineLists();
  }
  Charset = TCharset::Auto;
}

TEST_F(QuotePool, EveryRecordIsEquallyLikelyWhateverItsFile) {
  // One file of 1 record, one of 10, one of 100: by fixed seeds, each record is drawn about
  // equally often, so the big file is drawn about 100 times as often as the small one.
  auto records = [](const std::string& stem, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += stem + std::to_string(i) + "\n%\n";
    return s;
  };
  Put("one", records("one-", 1));
  Put("ten", records("ten-", 10));
  Put("hundred", records("hundred-", 100));
  std::map<std::string, int> byFile, byRecord;
  constexpr int Draws = 22200;
  for (std::uint64_t seed = 0; seed < Draws; ++seed) {
    TQuoteRecord window;
    LoadQuoteFile(window, seed);
    ASSERT_EQ(window.RecordCount, 111);
    ASSERT_EQ(LineCount(QuoteLines), 1u);
    const std::string text = QuoteLines->text();
    ++byRecord[text];
    ++byFile[text.substr(0, text.find('-'))];
    FreeLineLists();
  }
  EXPECT_EQ(byRecord.size(), 111u);
  for (const auto& [record, n] : byRecord) {
    EXPECT_GT(n, 120) << record;  // 200 expected
    EXPECT_LT(n, 290) << record;
  }
  EXPECT_NEAR(byFile["hundred"], Draws * 100 / 111, 600);
  EXPECT_NEAR(byFile["ten"], Draws * 10 / 111, 200);
  EXPECT_NEAR(byFile["one"], Draws / 111, 60);
}

TEST_F(QuotePool, WithoutQuoteFilesIsAMissingQuoteFile) {
  Put(".hidden", "h\n");
  Put("x.dat", "d\n");
  TQuoteRecord window{7, 3};
  LoadQuoteFile(window, 1);
  EXPECT_EQ(QuoteLines, nullptr);
  EXPECT_EQ(window.RecordCount, 7);  // as for a file that cannot be opened
  EXPECT_EQ(window.RecordIndex, 3);
}

}  // namespace
