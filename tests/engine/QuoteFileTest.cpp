// Loading the quote file: counting records, drawing one, reading its lines; files that cannot
// be opened; large files and records beyond 32,767.
#include <sys/stat.h>

#include <random>

#include "tests/engine/EngineTest.h"

namespace {

using namespace std::string_literals;
using TRecords = std::vector<std::vector<std::string>>;
using QuoteFile = TEngineTest;

// One row of the table: the bytes of a quote file and the records they must yield. The expected
// texts are the stored ones, so line ends, trailing spaces and anything from a NUL on are already
// gone from them.
struct TQuoteCase {
  const char* Name;
  std::string Bytes;
  std::int64_t Count;
  TRecords Records;
};
void PrintTo(const TQuoteCase& c, std::ostream* os) { *os << c.Name; }

class QuoteRecords : public TEngineTest, public ::testing::WithParamInterface<TQuoteCase> {};

TEST_P(QuoteRecords, CountsAndReadsEveryRecord) {
  const TQuoteCase& c = GetParam();
  // Count and Records are typed in separately; a row whose two halves differ stops here, before k
  // could index past the end of Records.
  ASSERT_EQ(static_cast<std::int64_t>(c.Records.size()), c.Count);
  EXPECT_EQ(ReferenceRecords(c.Bytes), c.Records) << "the table and the plain reader disagree";
  WriteBytes(Dir / "ZUBDATA.TXT", c.Bytes);
  for (std::int64_t k = 0; k < c.Count; ++k) {
    TQuoteRecord window;
    LoadRecord(window, k, c.Count);
    EXPECT_EQ(window.RecordCount, c.Count);
    EXPECT_EQ(window.RecordIndex, k);
    EXPECT_EQ(Texts(QuoteLines), c.Records[static_cast<std::size_t>(k)]) << "record " << k;
    FreeLineLists();
  }
}

const std::string X255(255, 'x');

// The count is the number of separators, plus one unless the last piece is a separator:
// "~\none\n~\ntwo\n" has two and ends in text, giving 3. Separators are judged by piece, not by
// line: after 255 x's the piece "~tail" separates, while a tilde with 254 s's fills a piece and
// leaves "rest" as text. "\x1A" "a" is split because a is a hex digit and would join the escape;
// the s suffix keeps the NULs of the last row in the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteRecords,
    ::testing::Values(
        TQuoteCase{"SeparatorOnLastLine", "one\n~\ntwo\n~\n", 2, {{"one"}, {"two"}}},
        TQuoteCase{"SeparatorFirstMakesEmptyRecord", "~\none\n~\ntwo\n", 3, {{}, {"one"}, {"two"}}},
        TQuoteCase{"TwoSeparatorsEncloseEmptyRecord", "one\n~\n~\ntwo", 3, {{"one"}, {}, {"two"}}},
        TQuoteCase{"LoneTildeWithoutLineEnd", "one\n~", 1, {{"one"}}},
        TQuoteCase{"TextAfterTildeIgnored", "one\n~ Next one:\ntwo\n", 2, {{"one"}, {"two"}}},
        TQuoteCase{"SpaceThenTildeIsText", " ~ not a separator\n~\nb\n", 2, {{" ~ not a separator"}, {"b"}}},
        TQuoteCase{"MultiLineRecords", "a1\na2  \n\n~\nb1\n   \nb3\n", 2, {{"a1", "a2", ""}, {"b1", " ", "b3"}}},
        TQuoteCase{"CrLfFile", "a\r\n~\r\nb\r\n", 2, {{"a"}, {"b"}}},
        TQuoteCase{"CtrlZEndsRecords", "a\n~\nb\n\x1A~\nc\n", 2, {{"a"}, {"b"}}},
        TQuoteCase{"NoLineAtAll", "", 1, {{}}},
        TQuoteCase{"OnlyCtrlZ", "\x1A" "a\n~\nb\n", 1, {{}}},
        TQuoteCase{"OnlySeparator", "~\n", 1, {{}}},
        TQuoteCase{"EmptyLinesAreRecordLines", "\n~\n\n", 2, {{""}, {""}}},
        TQuoteCase{"SecondPieceBeginningWithTildeSeparates", X255 + "~tail\nq\n", 2, {{X255}, {"q"}}},
        TQuoteCase{"LongSeparatorLineRestIsText", "a\n~" + std::string(254, 's') + "rest\nb\n", 2,
                   {{"a"}, {"rest", "b"}}},
        TQuoteCase{"NulFirstIsNoSeparator", "\0~\n~\0\nb\n"s, 2, {{""}, {"b"}}}),
    [](const auto& c) { return std::string(c.param.Name); });

TEST_F(QuoteFile, SameSeedSameRecordAndTimeSeedRepeatsWithinASecond) {
  std::string bytes;
  // The text names its own index, so a loaded line proves which record was read; the final
  // separator opens no further record, leaving 1000.
  for (int i = 0; i < 1000; ++i) bytes += "quote " + std::to_string(i) + "\n~\n";
  WriteBytes(Dir / "ZUBDATA.TXT", bytes);
  for (std::uint64_t seed : {0ull, 1ull, 1766421000ull}) {
    TQuoteRecord a, b;
    LoadQuoteFile(a, seed);
    const auto first = Texts(QuoteLines);
    FreeLineLists();
    LoadQuoteFile(b, seed);
    EXPECT_EQ(a.RecordIndex, b.RecordIndex);
    EXPECT_EQ(Texts(QuoteLines), first);
    EXPECT_EQ(first, std::vector<std::string>{"quote " + std::to_string(a.RecordIndex)});
    FreeLineLists();
  }
  // Two loads seeded from the clock within one second agree; try again if a second turned.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t before = std::time(nullptr);
    TQuoteRecord a, b;
    LoadQuoteFile(a);
    FreeLineLists();
    LoadQuoteFile(b);
    FreeLineLists();
    if (std::time(nullptr) != before) continue;
    EXPECT_EQ(a.RecordIndex, b.RecordIndex);
    // Pins the default seed to whole seconds of std::time, drawn over the 1000 records written
    // above.
    EXPECT_EQ(a.RecordIndex, DrawRecordIndex(static_cast<std::uint64_t>(before), 1000));
    break;
  }
}

TEST_F(QuoteFile, RecordsBeyond32767AreCountedAndDrawn) {
  constexpr std::int64_t count = 100000;  // some 1.2 MB: several reading blocks
  std::string bytes;
  for (std::int64_t i = 0; i < count; ++i) bytes += "r" + std::to_string(i) + "\r\n~\r\n";
  WriteBytes(Dir / "ZUBDATA.TXT", bytes);

  // Fixed seeds reach the whole range, late records included.
  // The first seed drawing below 1000, above 32767 and above 65535, then the highest drawing.
  std::vector<std::uint64_t> seeds;
  std::int64_t highest = -1;
  std::uint64_t highestSeed = 0;
  const std::int64_t thresholds[] = {-1, 32767, 65535};
  // Each pass takes the first of 200 seeds whose draw fits. With floor -1 the draw must lie below
  // 1000, so 500 is taken and 40000 passed over; with 32767 it is the other way round.
  for (std::int64_t floor : thresholds) {
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
      const std::int64_t k = DrawRecordIndex(seed, count);
      if (k > highest) highest = k, highestSeed = seed;
      if (k > floor && (floor >= 0 || k < 1000)) {
        seeds.push_back(seed);
        break;
      }
    }
  }
  EXPECT_GT(highest, count - 2000);
  seeds.push_back(highestSeed);
  ASSERT_EQ(seeds.size(), 4u);

  for (std::uint64_t seed : seeds) {
    const std::int64_t k = DrawRecordIndex(seed, count);
    TQuoteRecord window;
    LoadQuoteFile(window, seed);
    EXPECT_EQ(window.RecordCount, count);
    EXPECT_EQ(window.RecordIndex, k);
    EXPECT_EQ(Texts(QuoteLines), std::vector<std::string>{"r" + std::to_string(k)});
    FreeLineLists();
  }
}

// Random bytes, long lines, carriage returns and NULs: every record read agrees with the plain
// reader, across the reading blocks.
TEST_F(QuoteFile, BinaryQuoteFileAgreesWithPlainReader) {
  // The generator's output is fixed by the C++ standard, and taking it modulo a length avoids the
  // library distributions, which may differ between implementations; the file is therefore the
  // same on every host.
  std::mt19937_64 rng(42);
  std::string bytes;
  const char alphabet[] = "ab ~~\n\n\r\0\t\xB4";
  // sizeof counts the terminator, so one is taken off; the NUL inside the literal stays and is
  // drawn like the rest. Tilde and line feed stand twice, giving each 2 chances in 11.
  for (int i = 0; i < 800000; ++i) bytes += alphabet[rng() % (sizeof alphabet - 1)];
  for (std::size_t at = 100000; at < bytes.size(); at += 250000) bytes.insert(at, 3000, 'L');
  WriteBytes(Dir / "ZUBDATA.TXT", bytes);
  const auto records = ReferenceRecords(bytes);
  const auto count = static_cast<std::int64_t>(records.size());
  ASSERT_GT(count, 1000);
  for (std::int64_t k : {std::int64_t{0}, count / 3, count / 2, count - 2, count - 1}) {
    TQuoteRecord window;
    LoadRecord(window, k, count);
    EXPECT_EQ(window.RecordCount, count);
    EXPECT_EQ(Texts(QuoteLines), records[static_cast<std::size_t>(k)]) << "record " << k;
    FreeLineLists();
  }
}

TEST_F(QuoteFile, HugeLineIsReadInPiecesAndOtherRecordsStaySmall) {
  const std::string huge(4 * 1000 * 1000 + 7, 'h');  // in pieces of 255, just within the 4 MiB a block may hold
  WriteBytes(Dir / "ZUBDATA.TXT", "short\n~\n" + huge + "\n~\nlast\n");
  TQuoteRecord window;
  LoadRecord(window, 2, 3);
  EXPECT_EQ(window.RecordCount, 3);
  EXPECT_EQ(Texts(QuoteLines), std::vector<std::string>{"last"});
  FreeLineLists();

  LoadRecord(window, 1, 3);
  std::size_t lines = 0, bytes = 0;
  for (LineList l = QuoteLines; l; l = l->next(), ++lines) bytes += std::strlen(l->text());
  // Rounds up: 4,000,007 characters make 15,686 full pieces and one of 77, so 15,687 lines.
  EXPECT_EQ(lines, (huge.size() + 254) / 255);
  EXPECT_EQ(bytes, huge.size());
}

struct TUnopenable {
  const char* Name;
  // A function rather than a string, because the path depends on the temporary directory of the
  // running test; it may also create what it names.
  std::string (*Path)(const TTempDir&);
};
void PrintTo(const TUnopenable& c, std::ostream* os) { *os << c.Name; }

class UnopenableDataFile : public TEngineTest, public ::testing::WithParamInterface<TUnopenable> {};

// A file that cannot be opened leaves its list empty and the record numbers as they were.
TEST_P(UnopenableDataFile, LeavesListEmptyAndRecordNumbersAlone) {
  const std::string path = GetParam().Path(Dir);
  SetDataPath(AddressPath, path);
  SetDataPath(QuotePath, path);
  TQuoteRecord window;
  window.RecordCount = 7;
  window.RecordIndex = 3;
  LoadAddressFile();
  LoadQuoteFile(window, 5);
  EXPECT_EQ(AddressLines, nullptr);
  EXPECT_EQ(QuoteLines, nullptr);
  EXPECT_EQ(window.RecordCount, 7);
  EXPECT_EQ(window.RecordIndex, 3);
}

// A directory can be opened read-only on POSIX systems and fails only when read, so the loader has
// to tell it apart from a file.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenableDataFile,
    ::testing::Values(TUnopenable{"Missing", [](const TTempDir& d) { return d / "NOFILE.TXT"; }},
                      TUnopenable{"MissingDirectory", [](const TTempDir& d) { return d / "nodir/ZUBDATA.TXT"; }},
                      TUnopenable{"Directory", [](const TTempDir& d) { return d.Path.string(); }},
                      TUnopenable{"EmptyPath", [](const TTempDir&) { return std::string(); }},
                      TUnopenable{"NamedPipeWithoutWriter",
                                  [](const TTempDir& d) {
                                    // A blocking read-only open of a pipe waits for a writer, and
                                    // none ever comes; a loader that did so would hang here
                                    // instead of failing.
                                    mkfifo((d / "fifo").c_str(), 0644);
                                    return d / "fifo";
                                  }}),
    [](const auto& c) { return std::string(c.param.Name); });

// Unlike a file that cannot be opened, an empty one does overwrite the numbers: no separator plus
// one gives 1 record, so the index is 0 whatever the seed.
TEST_F(QuoteFile, EmptyQuoteFileCountsOneEmptyRecord) {
  WriteBytes(Dir / "ZUBDATA.TXT", "");
  TQuoteRecord window;
  window.RecordCount = 9;
  window.RecordIndex = 8;
  LoadQuoteFile(window, 123);
  EXPECT_EQ(window.RecordCount, 1);
  EXPECT_EQ(window.RecordIndex, 0);
  EXPECT_EQ(QuoteLines, nullptr);
}

// The file is stored in lower case and asked for in upper case; on a case-sensitive file system
// the load succeeds only if the name is matched regardless of case.
TEST_F(QuoteFile, DataPathsAreMappedToTheHostsSpelling) {
  WriteBytes(Dir / "zubadr.txt", "Elm Rd.\r\nBonn\r\n");
  SetDataPath(AddressPath, Dir / "ZUBADR.TXT");
  LoadAddressFile();
  EXPECT_EQ(Texts(AddressLines), (std::vector<std::string>{"Elm Rd.", "Bonn"}));
}

TEST_F(QuoteFile, FreeLineListsEmptiesBothAndIsHarmlessWhenEmpty) {
  WriteBytes(Dir / "ZUBADR.TXT", "a\nb\n");
  WriteBytes(Dir / "ZUBDATA.TXT", "q\n");
  TQuoteRecord window;
  LoadAddressFile();
  LoadQuoteFile(window, 0);
  ASSERT_NE(AddressLines, nullptr);
  ASSERT_NE(QuoteLines, nullptr);
  FreeLineLists();
  EXPECT_EQ(AddressLines, nullptr);
  EXPECT_EQ(QuoteLines, nullptr);
  // Both heads are null by now, so the second call must find nothing to free.
  FreeLineLists();
}

}  // namespace
