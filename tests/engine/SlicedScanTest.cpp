// The counting scan in slices against one scan from the start, by either cut: the same tally,
// the same block starts with the same states, the same finding of the text check, for slices
// that begin at every kind of place (inside a long line, a CR LF, a UTF-8 sequence, after a
// "%" line); and
// the quote index a large file's load writes, byte for byte the one a load on one processor
// writes.
#include <sched.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/QuoteIndex.h"
#include "engine/SlicedScan.h"
#include "engine/TextCharset.h"
#include "tests/engine/EngineTest.h"

namespace {

std::string Describe(const TScanPoint& p) {
  const TRecordTally& t = p.Tally;
  return "@" + std::to_string(p.Offset) + " ~" + std::to_string(t.Tildes) + " %" + std::to_string(t.Percents) + " c" +
         std::to_string(t.Closings) + " any" + std::to_string(t.AnyPiece) + " lastTilde" +
         std::to_string(t.LastIsTilde) + " afterPct" + std::to_string(t.AfterPercent) + " carry" +
         std::to_string(p.Carry) + " first" + std::to_string(p.First);
}

std::vector<std::string> Describe(const std::vector<TScanPoint>& points) {
  std::vector<std::string> out;
  for (const TScanPoint& p : points) out.push_back(Describe(p));
  return out;
}

// What a whole scan found, in a form to compare.
struct TWholeScan {
  std::string Tally;
  std::vector<std::string> Points;
  TTextKind Kind = TTextKind::Ascii;
  bool Long = false, Bom = false;
  bool operator==(const TWholeScan&) const = default;
};

TWholeScan InOrder(int fd, TReadingRule rule, std::size_t block, bool text) {
  TPieceReader reader(fd, rule, block);
  EXPECT_TRUE(reader.Rewind());
  TTextCheck check;
  if (text) reader.Watch(&check);
  TScanPointList points;
  const TRecordTally tally = reader.Count(&points);
  return {Describe({0, tally, 0, 0}), Describe(points.Points), check.Kind(), check.LongLine(), check.Bom()};
}

// The sliced scan up to the last whole block, the rest read on as the loader does; nothing
// when the slices said the bytes must be read in order.
std::optional<TWholeScan> Sliced(int fd, TReadingRule rule, std::size_t size, std::size_t block, unsigned slices,
                                 bool text) {
  const auto end = static_cast<std::int64_t>(size / block * block);
  const std::optional<TSlicedScan> sliced = ScanInSlices(fd, rule, end, slices, text, block);
  if (!sliced) return std::nullopt;
  TPieceReader reader(fd, rule, block);
  EXPECT_TRUE(reader.SeekTo(sliced->At));
  TTextCheck check(sliced->Text);
  if (text) reader.Watch(&check);
  TScanPointList rest;
  const TRecordTally tally = reader.Count(&rest);
  std::vector<TScanPoint> points = sliced->Points;
  points.insert(points.end(), rest.Points.begin(), rest.Points.end());
  return TWholeScan{Describe({0, tally, 0, 0}), Describe(points), check.Kind(), check.LongLine(), check.Bom()};
}

// Inputs whose slices begin in every kind of place; each is cut into many slices of small
// blocks, so that its edges land everywhere.
struct TSlicedCase {
  const char* Name;
  std::string Bytes;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const TSlicedCase SlicedCases[] = {
    {"TildeRecords", Repeat("one line\n~\ntwo\n~ sep\n", 40)},
    {"CrLf", Repeat("one\r\n~\r\ntwo\r\n", 50)},
    {"PercentRecords", Repeat("%\none\n%\n%\ntwo\nthree\n", 40)},
    {"PercentCrLfAndLone", Repeat("%\r\nx\r\n%\r\r\n %\n%%\n", 40)},
    {"StrayCr", Repeat("on\re\n\r~x\n%\r\r\nab\n", 40)},
    {"LongLines", Repeat(std::string(254, 'a') + "\n~\n" + std::string(255, 'b') + "\n%\n" + std::string(600, 'c') +
                             "~\n" + std::string(510, 'd') + "\n",
                         4)},
    // Lines of exactly 255 characters make no long line; one of 256 does, wherever it is cut.
    {"Lines255", Repeat(std::string(255, 'a') + "\n~\n" + std::string(250, 'b') + "\r\n", 6)},
    {"OneLine256", Repeat("short\n~\n", 100) + std::string(256, 'c') + "\n" + Repeat("short\n~\n", 100)},
    {"TildeAndPercentCutAt255", Repeat(std::string(255, 'a') + "~x" + std::string(253, 'b') + "%\n%\n", 5)},
    {"Cyrillic", Repeat("Привет, мир\n~\nДо свидания\n", 30)},
    {"Cjk", Repeat("日本語のテキスト\n%\n中文\n😀😀\n", 30)},
    {"LongUtf8Line", Repeat(std::string(130, 'x') + Repeat("д", 70) + "\n~\n", 8)},
    {"Bom", "\xEF\xBB\xBF" + Repeat("text\n~\n", 100)},
    {"InvalidUtf8Late", Repeat("ab\nгд\n", 100) + "\xC0\xAF\n" + Repeat("cd\n", 50)},
    {"CutAtEnd", Repeat("ok\n", 200) + "\xE2\x82"},
    {"Cp1252", Repeat("M\xFCller \x80\n~\n", 60)},
    {"CtrlZLate", Repeat("one\n~\n", 100) + "\x1A" + Repeat("two\n~\n", 50)},
    {"CtrlZAtEnd", Repeat("one\n~\n", 100) + "\x1A"},
    // Long lines the cut at clusters ends elsewhere than the cut after bytes.
    {"ClustersAcrossCuts", Repeat(std::string(253, 'a') + "e\xCC\x81z" + std::string(200, 'b') + "\n~\nx" +
                                      Repeat("\xCC\x81", 200) + "\n%\n" + Repeat("\xE6\xBC\xA2", 300) + "~\n",
                                  3)},
    {"MarkAndALongFirstLine", "\xEF\xBB\xBF" + Repeat("\xD0\x96", 300) + "\n~\n" + Repeat("Zoë\n~\n", 40)},
};

using SlicedScan = TEachInstructionSet;

TEST_P(SlicedScan, FindsWhatOneScanFromTheStartFinds) {
  for (const TSlicedCase& c : SlicedCases) {
    const int fd = MemoryFile(c.Bytes);
    ASSERT_GE(fd, 0);
    for (const TPieceCut cut : {TPieceCut::Bytes, TPieceCut::Clusters})
    for (const bool text : {true, false}) {
      for (const std::size_t block : {1, 3, 64, 100}) {
        const TWholeScan whole = InOrder(fd, {cut}, block, text);
        for (const unsigned slices : {2u, 3u, 7u, 64u}) {
          SCOPED_TRACE(std::string(c.Name) + ", blocks of " + std::to_string(block) + ", " + std::to_string(slices) +
                       " slices" + (text ? "" : ", text not looked at") +
                       (cut == TPieceCut::Clusters ? ", cut at clusters" : ""));
          const std::optional<TWholeScan> sliced = Sliced(fd, {cut}, c.Bytes.size(), block, slices, text);
          // Only data that ends before the slices' end must be read in order.
          const std::size_t ctrlZ = c.Bytes.find('\x1A');
          const bool endsEarly = ctrlZ != std::string::npos && ctrlZ < c.Bytes.size() / block * block;
          ASSERT_EQ(sliced.has_value(), !endsEarly);
          if (sliced) {
            EXPECT_EQ(*sliced, whole);
          }
          if (HasFailure()) {
            close(fd);
            return;
          }
        }
      }
    }
    close(fd);
  }
}

// A slice that begins inside a line longer than it looks back is scanned again from where the
// slice before it ended; so is one whose file changed under the scan in the line it begins in.
TEST_P(SlicedScan, ASliceInsideALongLineIsScannedFromTheSliceBefore) {
  const std::string bytes = "first\n~\n" + std::string(300 << 10, 'x') + "\n~\nlast\n" + std::string(100 << 10, 'y');
  const int fd = MemoryFile(bytes);
  ASSERT_GE(fd, 0);
  for (const TPieceCut cut : {TPieceCut::Bytes, TPieceCut::Clusters}) {
    const std::optional<TWholeScan> sliced = Sliced(fd, {cut}, bytes.size(), 4096, 8, true);
    ASSERT_TRUE(sliced.has_value());
    EXPECT_EQ(*sliced, InOrder(fd, {cut}, 4096, true));
  }
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(Instructions, SlicedScan, EachInstructionSet, InstructionSetName);

class SlicedLoad : public TEngineTest {};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The index is the scan's every block start: a load that scans in slices writes the very file
// a load on one processor writes, and draws the same record.
TEST_F(SlicedLoad, WritesTheIndexALoadOnOneProcessorWrites) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one processor: no load scans in slices here";
  std::string quotes;
  std::int64_t count = 0;
  for (; quotes.size() < (std::size_t{40} << 20); ++count)
    quotes += "Quote " + std::to_string(count) + (count % 7 ? " Привет\r\n" : "\n") + std::string(count % 300, 'q') + "\n~\n";
  {
    std::ofstream(Dir / "ZUBDATA.TXT", std::ios::binary) << quotes;
  }
  ASSERT_GT(ScanSlicesFor(static_cast<std::int64_t>(quotes.size())), 1u);
  const std::string cache = Dir / "cache";
  SetQuoteIndexDirectory(cache.c_str());
  // Written in a later second than the file was, so that the index is trusted.
  sleep(1);

  struct stat st {};
  ASSERT_EQ(stat((Dir / "ZUBDATA.TXT").c_str(), &st), 0);
  const std::string index = cache + "/" + QuoteCacheName(StampOf(st), ".idx");
  std::vector<std::string> indexes, records;
  for (const bool oneProcessor : {false, true}) {
    std::remove(index.c_str());
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), oneProcessor ? &one : &all), 0);
    EXPECT_EQ(ScanSlicesFor(static_cast<std::int64_t>(quotes.size())) == 1, oneProcessor);
    TQuoteRecord window;
    LoadRecord(window, count / 2 + 1, count);
    records.push_back(std::to_string(window.RecordCount) + ":" + Texts(QuoteLines).front());
    FreeLineLists();
    // All but the time the scan began and the checksum over it, in the header at the end.
    std::string bytes = FileBytes(index);
    if (bytes.size() >= 96) {
      bytes.replace(bytes.size() - 96 + 56, 8, 8, '\0');
      bytes.replace(bytes.size() - 8, 8, 8, '\0');
    }
    indexes.push_back(bytes);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  SetQuoteIndexDirectory(nullptr);
  EXPECT_EQ(records[0], records[1]);
  ASSERT_FALSE(indexes[0].empty());
  EXPECT_TRUE(indexes[0] == indexes[1]) << "the two indexes differ";
}

}  // namespace
