// The bound on what a load holds: the address block and the chosen quote each at most 4 MiB
// of text (every line with one line end), counted after the reading rule; the quote file
// around the chosen record may be of any size.
#include <unistd.h>

#include "tests/engine/EngineTest.h"

namespace {

using BlockLimit = TEngineTest;

struct TLimitCase {
  const char* Name;
  std::string (*Bytes)();
  TLoadResult Result;
  std::size_t Lines;  // lines stored when loaded
};
void PrintTo(const TLimitCase& c, std::ostream* os) { *os << c.Name; }

// Lines of 63 characters and a line feed: 65,536 of them are exactly the limit.
std::string Lines64(std::size_t count, const char* ending = "\n") {
  std::string line(63, 'a');
  line += ending;
  std::string bytes;
  bytes.reserve(count * line.size());
  for (std::size_t i = 0; i < count; ++i) bytes += line;
  return bytes;
}

const TLimitCase LimitCases[] = {
    {"ExactlyTheLimit", [] { return Lines64(65536); }, TLoadResult::Loaded, 65536},
    {"OneByteOver", [] { return Lines64(65536) + "b"; }, TLoadResult::TooLarge, 0},
    // Carriage returns are dropped before counting: the CR LF file holds the same text.
    {"CrLfCountsAsLf", [] { return Lines64(65536, "\r\n"); }, TLoadResult::Loaded, 65536},
    // Trailing spaces are not stored and not counted.
    {"TrailingSpacesNotCounted", [] { return Lines64(65536, "      \n"); }, TLoadResult::Loaded, 65536},
    // Empty lines cost their line end: 4 MiB of them is the most that loads.
    {"EmptyLinesAtTheLimit", [] { return std::string(BlockTextLimit, '\n'); }, TLoadResult::Loaded, BlockTextLimit},
    {"EmptyLinesOverTheLimit", [] { return std::string(BlockTextLimit + 1, '\n'); }, TLoadResult::TooLarge, 0},
    // No line feed at all: pieces of 255 characters, 256 counted each.
    {"NoLineFeed", [] { return std::string(BlockTextLimit, 'z'); }, TLoadResult::TooLarge, 0},
    // Text after a Ctrl-Z is not read, so it does not count.
    {"AfterCtrlZNotCounted", [] { return "a\n\x1A" + std::string(BlockTextLimit, 'z'); }, TLoadResult::Loaded, 1},
};

class AddressBlockLimit : public TEngineTest, public ::testing::WithParamInterface<TLimitCase> {};

TEST_P(AddressBlockLimit, LoadsUpToTheLimitAndRefusesBeyondIt) {
  const TLimitCase& c = GetParam();
  const std::string bytes = c.Bytes();
  WriteBytes(Dir / "ZUBADR.TXT", bytes);
  EXPECT_EQ(LoadAddressFile(), c.Result);
  EXPECT_EQ(LineCount(AddressLines), c.Lines);
  if (c.Result == TLoadResult::Loaded) {
    std::vector<std::string> expected;
    for (const std::string& piece : ReferencePieces(bytes)) expected.push_back(ReferenceStored(piece));
    EXPECT_EQ(Texts(AddressLines), expected);
  }
}

// The same block as the one quote of a file, and as a record between two small ones.
TEST_P(AddressBlockLimit, TheChosenQuoteHasTheSameLimit) {
  const TLimitCase& c = GetParam();
  const std::string block = c.Bytes();
  if (block.find('\x1A') != std::string::npos) GTEST_SKIP() << "a Ctrl-Z would end the whole file";
  for (const bool between : {false, true}) {
    const std::string end = block.back() == '\n' ? "" : "\n";
    const std::string bytes = between ? "before\n~\n" + block + end + "~\nafter\n" : block;
    WriteBytes(Dir / "ZUBDATA.TXT", bytes);
    TQuoteRecord window;
    const std::int64_t count = between ? 3 : 1;
    LoadRecord(window, between ? 1 : 0, count);
    EXPECT_EQ(window.RecordCount, count);
    const bool over = c.Result == TLoadResult::TooLarge;
    EXPECT_EQ(QuoteLines == nullptr, over) << (between ? "between" : "alone");
    if (between) {
      FreeLineLists();
      LoadRecord(window, 2, 3);
      EXPECT_EQ(Texts(QuoteLines), std::vector<std::string>{"after"}) << "the records around it still load";
    }
    FreeLineLists();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressBlockLimit, ::testing::ValuesIn(LimitCases),
                         [](const auto& c) { return std::string(c.param.Name); });

TEST_F(BlockLimit, ResultsSayWhyAListIsEmpty) {
  TQuoteRecord window;
  EXPECT_EQ(LoadAddressFile(), TLoadResult::NoLines);  // missing
  EXPECT_EQ(LoadQuoteFile(window, 1), TLoadResult::NoLines);
  WriteBytes(Dir / "ZUBADR.TXT", "");
  WriteBytes(Dir / "ZUBDATA.TXT", "~\nq\n");
  EXPECT_EQ(LoadAddressFile(), TLoadResult::NoLines);  // no line
  LoadRecord(window, 0, 2);
  EXPECT_EQ(QuoteLines, nullptr);  // the empty record 0
  WriteBytes(Dir / "ZUBADR.TXT", "a\n");
  EXPECT_EQ(LoadAddressFile(), TLoadResult::Loaded);
}

// A quote file far beyond the limit loads any of its small records: counting and skipping
// keep nothing.
TEST_F(BlockLimit, QuoteFileOfAnySizeLoadsItsSmallRecords) {
  std::string bytes;
  const std::int64_t count = 200000;  // about 12 MB
  for (std::int64_t k = 0; k < count; ++k) bytes += "quote number " + std::to_string(k) + " of many\n~\n";
  WriteBytes(Dir / "ZUBDATA.TXT", bytes);
  for (const std::int64_t k : {std::int64_t{0}, count / 2, count - 1}) {
    TQuoteRecord window;
    LoadRecord(window, k, count);
    EXPECT_EQ(Texts(QuoteLines), std::vector<std::string>{"quote number " + std::to_string(k) + " of many"});
    FreeLineLists();
  }
}

}  // namespace
