// The built program drawing from the quote collections people already have: a fortune file,
// a directory of them, and the system's own fortune collections when they are installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;
// The program's wall clock three seconds ahead (ClockShim.cpp): a quote file written just now
// is past the margin its times need before an index of it is trusted, without a wait.
const std::string ClockShim = "LD_PRELOAD=" ZUB_CLOCK_SHIM;
const std::string ClockAhead = "ZUB_CLOCK_AHEAD_NS=3000000000";
// A preloaded library comes before the sanitizers' runtime in a sanitized build.
const std::string PreloadUnderSanitizers = "ASAN_OPTIONS=verify_asan_link_order=0";

void WriteSetup(const TTempDir& dir, const std::string& quoteData) {
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=" + quoteData +
                                  "\r\nSigFile=MYSIG.TXT\r\nBoxType=104\r\nLeadingNL=0\r\n");
  WriteBytes(dir / "ZUBADR.TXT", "Elm Rd.\n");
}

// The quote a run drew, from the signature it wrote (layout Raw: a line of one space, the
// address, another such line, then the quote).
std::string WrittenQuote(const TTempDir& dir) {
  std::string sig = ReadBytes(dir / "MYSIG.TXT");
  const std::string head = " \r\nElm Rd.\r\n \r\n";
  EXPECT_EQ(sig.substr(0, head.size()), head);
  return sig.size() > head.size() ? sig.substr(head.size()) : "";
}

TEST(QuoteCollections, FortuneFileDrawsOneRecordWithoutItsSeparators) {
  TTempDir dir;
  WriteSetup(dir, "fortunes");
  WriteBytes(dir / "fortunes", "%\nFirst one.\n\t-- A\n%\n%\nSecond one.\r\n%\n");
  const TRunResult r = RunProgram(Program, {"AUTO"}, dir.Path.string());
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::set<std::string> records = {"First one.\r\n\t-- A\r\n", "Second one.\r\n"};
  EXPECT_TRUE(records.count(WrittenQuote(dir))) << WrittenQuote(dir);
}

TEST(QuoteCollections, DirectoryIsOnePoolOfItsQuoteFiles) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "Quotes");
  WriteBytes(dir / "Quotes/one", "Only in one.\n%\n");
  WriteBytes(dir / "Quotes/one.dat", "not a quote\n%\n");
  WriteBytes(dir / "Quotes/two.txt", "Two, first.\n~\nTwo, second.\n");
  WriteSetup(dir, "quotes\\");  // spelled as on the home platform
  const TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string());
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::set<std::string> records = {"Only in one.\r\n", "Two, first.\r\n", "Two, second.\r\n"};
  EXPECT_TRUE(records.count(WrittenQuote(dir))) << WrittenQuote(dir);
  // AUTO's report names the file the quote came from; the signature file does not.
  const TRunResult a = RunProgram(Program, {"AUTO"}, dir.Path.string());
  ASSERT_EQ(a.Status, 0) << a.Err;
  const std::string quote = WrittenQuote(dir);
  const std::string file = quote == "Only in one.\r\n" ? "one" : "two.txt";
  EXPECT_NE(a.Out.find(quote.substr(0, quote.size() - 2) + "\n(drawn from " + file + ")\n"), std::string::npos) << a.Out;
  EXPECT_EQ(quote.find("drawn from"), std::string::npos);
}

// A run killed while it puts a quote index in place (before its rename, and while it writes
// or flushes it) leaves at most a temporary of its own, and the next run clears it: the cache
// then holds the index alone.
TEST(QuoteCollections, IndexOfAKilledRunLeavesNoTemporaryAfterTheNextRun) {
  TTempDir dir;
  WriteSetup(dir, "big");
  std::string bytes;
  for (int i = 0; bytes.size() < (std::size_t{17} << 20); ++i) bytes += "Quote " + std::to_string(i) + "\n~\n";
  WriteBytes(dir / "big", bytes);
  const std::string cacheHome = dir / "cache";
  std::filesystem::create_directories(cacheHome + "/zub");
  std::filesystem::permissions(cacheHome + "/zub", std::filesystem::perms::owner_all);
  const std::string cache = std::filesystem::canonical(cacheHome + "/zub").string();
  const auto names = [&] {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(cache)) all.push_back(e.path().filename());
    return all;
  };
  for (const char* call : {"renameat", "fsync", "write"}) {
    SCOPED_TRACE(call);
    std::filesystem::remove_all(cache);
    std::filesystem::create_directory(cache, cacheHome);
    std::filesystem::permissions(cache, std::filesystem::perms::owner_all);
    std::filesystem::remove(dir / "struck");
    const TRunResult killed = RunProgram(Program, {"SILENT"}, dir.Path.string(),
                                         {"XDG_CACHE_HOME=" + cacheHome, "LD_PRELOAD=" + std::string(ZUB_FAULT_SHIM) + ":" + ZUB_CLOCK_SHIM,
                                          ClockAhead, "ZUB_FAULT_DIR=" + cache, std::string("ZUB_FAULT_CALL=") + call,
                                          "ZUB_FAULT_AT=1", "ZUB_FAULT_ACTION=kill", "ZUB_FAULT_REPORT=" + (dir / "struck"),
                                          "ASAN_OPTIONS=verify_asan_link_order=0"});
    ASSERT_TRUE(std::filesystem::exists(dir / "struck")) << "the index was never written";
    EXPECT_EQ(killed.Status, 128 + 9);
    if (std::string(call) == "renameat") {
      EXPECT_EQ(names().size(), 1u) << "a named temporary, about to be renamed";
    }
    const TRunResult next = RunProgram(Program, {"SILENT"}, dir.Path.string(), {"XDG_CACHE_HOME=" + cacheHome, ClockShim, ClockAhead, PreloadUnderSanitizers});
    ASSERT_EQ(next.Status, 0) << next.Err;
    const auto left = names();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::filesystem::path(left[0]).extension(), ".idx");
  }
}

// A large quote file gets its index in $XDG_CACHE_HOME/zub; a cache that cannot be made
// changes nothing but the speed.
TEST(QuoteCollections, LargeFileIsIndexedInTheCacheHome) {
  TTempDir dir;
  WriteSetup(dir, "big");
  std::string bytes;
  for (int i = 0; bytes.size() < (std::size_t{17} << 20); ++i)
    bytes += "Quote number " + std::to_string(i) + ", of many in a large collection.\n%\n";
  WriteBytes(dir / "big", bytes);
  // An index is trusted only when its scan began clearly after the file's last change.
  const std::string cache = dir / "cache";
  TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string(), {"XDG_CACHE_HOME=" + cache, ClockShim, ClockAhead, PreloadUnderSanitizers});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<std::filesystem::path> indexes;
  for (const auto& e : std::filesystem::directory_iterator(cache + "/zub")) indexes.push_back(e.path());
  ASSERT_EQ(indexes.size(), 1u);
  EXPECT_EQ(indexes[0].extension(), ".idx");
  EXPECT_EQ(WrittenQuote(dir).substr(0, 13), "Quote number ");

  WriteBytes(dir / "not-a-directory", "x");
  std::filesystem::remove(dir / "MYSIG.TXT");
  r = RunProgram(Program, {"SILENT"}, dir.Path.string(), {"XDG_CACHE_HOME=" + (dir / "not-a-directory")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(WrittenQuote(dir).substr(0, 13), "Quote number ");
}

TEST(QuoteCollections, SystemFortunesDraw) {
  const std::string system = "/usr/share/games/fortunes";
  if (!std::filesystem::is_directory(system)) GTEST_SKIP() << system << " is not installed (fortunes-min)";
  for (int run = 0; run < 3; ++run) {
    TTempDir dir;
    WriteSetup(dir, system);
    const TRunResult r = RunProgram(Program, {"AUTO"}, dir.Path.string());
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string quote = WrittenQuote(dir);
    EXPECT_FALSE(quote.empty());
    EXPECT_EQ(quote.find("\r\n%\r\n"), std::string::npos) << quote;
    EXPECT_NE(quote.substr(0, 3), "%\r\n") << quote;
  }
}

// MaxLines that no record meets: the draw is over all, and the AUTO report says so.
TEST(QuoteCollections, NoneFitsIsSaidInTheAutoReport) {
  TTempDir dir;
  WriteSetup(dir, "quotes");
  WriteBytes(dir / "ZUB.INI", ReadBytes(dir / "ZUB.INI") + "MaxLines=1\r\n");
  WriteBytes(dir / "quotes", "a\nb\n~\nc\nd\n");
  const TRunResult r = RunProgram(Program, {"AUTO"}, dir.Path.string(), {"XDG_CACHE_HOME=" + dir / "cache"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("\nNo quote fits MaxLines=1: drawn from all records\n"), std::string::npos) << r.Out;
}

// NoRepeat=1 over two records: each run draws the other one, by the history in
// $XDG_STATE_HOME/zub.
TEST(QuoteCollections, NoRepeatKeepsItsHistoryInTheStateDirectory) {
  TTempDir dir;
  WriteSetup(dir, "quotes");
  WriteBytes(dir / "ZUB.INI", ReadBytes(dir / "ZUB.INI") + "NoRepeat=1\r\n");
  WriteBytes(dir / "quotes", "one\n~\ntwo\n");
  std::string last;
  for (int run = 0; run < 4; ++run) {
    const TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string(), {"XDG_STATE_HOME=" + dir / "state"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(WrittenQuote(dir), last);
    last = WrittenQuote(dir);
  }
  EXPECT_FALSE(std::filesystem::is_empty(dir / "state/zub"));
}

// Debian's Italian "luke" has a line of "~" and the ".dat" strfile made: its records are the
// "%" ones.
TEST(QuoteCollections, LukeDrawsItsPercentRecords) {
  const std::string luke = "/usr/share/games/fortunes/it/luke";
  if (!std::filesystem::exists(luke + ".dat")) GTEST_SKIP() << luke << " is not installed (fortunes-it)";
  for (int run = 0; run < 3; ++run) {
    TTempDir dir;
    WriteSetup(dir, luke);
    const TRunResult r = RunProgram(Program, {"AUTO"}, dir.Path.string());
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(WrittenQuote(dir).find("\r\n%\r\n"), std::string::npos);
  }
}

}  // namespace
