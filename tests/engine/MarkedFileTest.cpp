// UTF-8 quote files that begin with a byte-order mark and have no line longer than a piece:
// every record as the cut at clusters gives it (the mark is no text, and a separator right
// after it is a separator), counted in slices, and kept so in the quote index.
#include <sys/stat.h>


#include "engine/QuoteIndex.h"
#include "engine/TextCharset.h"
#include "tests/engine/EngineTest.h"

namespace {

using TRecords = std::vector<std::vector<std::string>>;

const std::string Mark = "\xEF\xBB\xBF";

class MarkedFile : public TEngineTest {
protected:
  void TearDown() override {
    SetQuoteIndexDirectory(nullptr);
    TEngineTest::TearDown();
  }
  // Every record of the quote file, drawn one by one.
  TRecords ReadAll(std::int64_t count) {
    TRecords records;
    for (std::int64_t r = 0; r < count; ++r) {
      FreeLineLists();
      TQuoteRecord window;
      LoadRecord(window, r, count);
      EXPECT_EQ(window.RecordCount, count);
      EXPECT_EQ(QuoteText, TTextKind::Utf8);
      records.push_back(Texts(QuoteLines));
    }
    return records;
  }
};

TEST_F(MarkedFile, IsReadAfterItsMark) {
  struct TCase {
    const char* Name;
    std::string Bytes;  // after the mark
    TRecords Records;
  };
  const TCase cases[] = {
      {"text first", "first é\r\n~\r\nsecond\r\n~ x\r\nthird\n", {{"first é"}, {"second"}, {"third"}}},
      {"separator first", "~\nZoë\n~\nlast\n", {{}, {"Zoë"}, {"last"}}},
      {"empty line first", "\n~\nx\n", {{""}, {"x"}}},
      {"fortune records", "%\nZoë\n%\nsecond\nline\n%\n", {{"Zoë"}, {"second", "line"}}},
      {"fortune, text first", "Zoë\n%\n%\nsecond\n", {{"Zoë"}, {"second"}}},
      {"mark alone", "", {{}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(Dir / "ZUBDATA.TXT", Mark + c.Bytes);
    EXPECT_EQ(ReadAll(static_cast<std::int64_t>(c.Records.size())), c.Records);
  }
}

// A file large enough to be scanned in slices and indexed: the same records as the same file
// without its mark, from the scan and from the index it wrote.
TEST_F(MarkedFile, LargeFileFromItsScanAndItsIndexIsTheFileWithoutTheMark) {
  std::string body = "%\n";
  std::int64_t count = 0;
  std::string filler;  // records of some 2 KB: few enough to find each one's seed quickly
  for (int i = 0; i < 10; ++i) filler += std::string(199, 'x') + "\n";
  for (; body.size() < (std::size_t{20} << 20); ++count)
    body += "Zitat " + std::to_string(count) + " für Zoë\r\n" + filler.substr(count % 200) + "%\n";
  SetQuoteIndexDirectory((Dir / "cache").c_str());
  const std::int64_t picks[] = {0, 1, count / 2, count - 1};
  std::vector<TRecords> seen;
  for (const bool marked : {false, true}) {
    WriteBytes(Dir / "ZUBDATA.TXT", (marked ? Mark : "") + body);
    StepPastRacyMargin();
    for (int load = 0; load < 3; ++load) {  // the scan, which writes the index; then the index
      TRecords records;
      for (const std::int64_t r : picks) {
        FreeLineLists();
        TQuoteRecord window;
        LoadRecord(window, r, count);
        EXPECT_EQ(window.RecordCount, count) << (marked ? "marked, load " : "load ") << load;
        records.push_back(Texts(QuoteLines));
      }
      seen.push_back(records);
    }
    struct stat st {};
    ASSERT_EQ(stat((Dir / "ZUBDATA.TXT").c_str(), &st), 0);
    EXPECT_EQ(access((Dir / "cache" + "/" + QuoteCacheName(StampOf(st), ".idx")).c_str(), F_OK), 0);
  }
  ASSERT_EQ(seen[0][2].size(), 11u);
  EXPECT_EQ(seen[0][2][0], "Zitat " + std::to_string(count / 2) + " für Zoë");
  for (const TRecords& records : seen) EXPECT_EQ(records, seen[0]);
}

}  // namespace
