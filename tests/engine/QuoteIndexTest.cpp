// The quote index of large quote files: draws from it agree with a scan's, and it is never
// used when stale (append, prepend, a same-size rewrite, a change in the same tick), damaged,
// of another rule version, or when the cache cannot be written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/QuoteIndex.h"
#include "tests/engine/EngineTest.h"

namespace {

namespace fs = std::filesystem;

// Records of `format` whose first lines are "r0000000" ..., each some 1 KB (few records, so
// that a seed drawing a given one is found quickly), until the file is past the size indexes
// are kept for.
const std::string Filler = [] {
  std::string s;
  for (int i = 0; i < 10; ++i) s += std::string(99, static_cast<char>('a' + i)) + "\n";
  return s;
}();

std::string BigQuoteFile(TRecordFormat format, std::int64_t& records, const std::string& stem = "r") {
  std::string bytes;
  const char* separator = format == TRecordFormat::Percent ? "%\n" : "~\n";
  char line[32];
  for (records = 0; static_cast<std::int64_t>(bytes.size()) < IndexMinFileSize + 100000; ++records) {
    std::snprintf(line, sizeof line, "%s%07lld\n", stem.c_str(), static_cast<long long>(records));
    bytes += line;
    bytes += Filler;
    bytes += separator;
  }
  return bytes;
}

std::string RecordText(std::int64_t k, const std::string& stem = "r") {
  char line[32];
  std::snprintf(line, sizeof line, "%s%07lld", stem.c_str(), static_cast<long long>(k));
  return line;
}

// An index is trusted only when its scan began clearly after the file's last change.

class QuoteIndex : public TEngineTest, public ::testing::WithParamInterface<TRecordFormat> {
protected:
  void SetUp() override {
    TEngineTest::SetUp();
    Cache = Dir / "cache/zub";
    SetQuoteIndexDirectory(Cache.c_str());
  }
  void TearDown() override {
    SetQuoteIndexDirectory(nullptr);
    TEngineTest::TearDown();
  }

  std::string Path() const { return Dir / "ZUBDATA.TXT"; }
  std::vector<fs::path> IndexFiles() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Cache, ec)) files.push_back(e.path());
    return files;
  }
  TFileStamp Stamp() const {
    struct stat st;
    stat(Path().c_str(), &st);
    return StampOf(st);
  }
  // Writes the big file and indexes it with a first load.
  void MakeIndexed(std::int64_t& records) {
    WriteBytes(Path(), BigQuoteFile(GetParam(), records));
    StepPastRacyMargin();
    TQuoteRecord window;
    LoadQuoteFile(window, 0);
    FreeLineLists();
    ASSERT_EQ(IndexFiles().size(), 1u);
    TQuoteIndexReader index;
    ASSERT_TRUE(index.Open(Stamp()));
    EXPECT_EQ(index.Records(), records);
    EXPECT_EQ(index.Format(), GetParam());
  }
  // The first line of record `k` of `count`, drawn by a fixed seed, and the number of lines.
  std::vector<std::string> Draw(std::int64_t k, std::int64_t count) {
    TQuoteRecord window;
    LoadRecord(window, k, count);
    EXPECT_EQ(window.RecordCount, count);
    auto texts = Texts(QuoteLines);
    FreeLineLists();
    if (texts.size() > 1) {
      EXPECT_EQ(texts.size(), 11u);
      EXPECT_EQ(texts.back(), std::string(99, 'j'));
      texts.resize(1);
    }
    return texts;
  }

  std::string Cache;
};

TEST_P(QuoteIndex, DrawsAgreeWithAScan) {
  std::int64_t records;
  MakeIndexed(records);
  for (std::int64_t k : {std::int64_t{0}, std::int64_t{1}, records / 3, records / 2 + 7, records - 1}) {
    const auto indexed = Draw(k, records);
    SetQuoteIndexDirectory("");
    EXPECT_EQ(Draw(k, records), indexed);
    SetQuoteIndexDirectory(Cache.c_str());
    EXPECT_EQ(indexed, std::vector<std::string>{RecordText(k)}) << "record " << k;
  }
}

TEST_P(QuoteIndex, NextDrawSeesEveryChange) {
  std::int64_t records;
  MakeIndexed(records);
  const char* separator = GetParam() == TRecordFormat::Percent ? "%\n" : "~\n";

  // Appended records are counted and drawn at once.
  {
    std::ofstream out(Path(), std::ios::binary | std::ios::app);
    out << "appended\n" << separator;
  }
  EXPECT_EQ(Draw(records, records + 1), std::vector<std::string>{"appended"});

  // A record put in front moves every other one.
  StepPastRacyMargin();
  Draw(0, records + 1);  // a fresh index of the appended file
  WriteBytes(Path(), "prepended\n" + std::string(separator) + ReadBytes(Path()));
  EXPECT_EQ(Draw(0, records + 2), std::vector<std::string>{"prepended"});
  EXPECT_EQ(Draw(records / 2 + 1, records + 2), std::vector<std::string>{RecordText(records / 2)});

  // The same size rewritten, with the modification time set back as a coarse clock would
  // have left it.
  StepPastRacyMargin();
  Draw(0, records + 2);
  struct stat before;
  ASSERT_EQ(stat(Path().c_str(), &before), 0);
  std::int64_t again;
  std::string bytes = "prepended\n" + std::string(separator) + BigQuoteFile(GetParam(), again, "s") + "appended\n" + separator;
  ASSERT_EQ(static_cast<off_t>(bytes.size()), before.st_size);
  WriteBytes(Path(), bytes);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, Path().c_str(), times, 0), 0);
  EXPECT_EQ(Draw(5, records + 2), std::vector<std::string>{RecordText(4, "s")});
}

TEST_P(QuoteIndex, WrittenInTheTickOfTheChangeIsNeitherWrittenNorTrusted) {
  std::int64_t records;
  WriteBytes(Path(), BigQuoteFile(GetParam(), records));
  ASSERT_EQ(utimensat(AT_FDCWD, Path().c_str(), nullptr, 0), 0);  // changed just now
  TQuoteRecord window;
  LoadQuoteFile(window, 0);
  FreeLineLists();
  EXPECT_EQ(window.RecordCount, records);
  EXPECT_TRUE(IndexFiles().empty());

  // The same through the writer: a change 10 ms before the scan began, then 2 s before.
  using namespace std::chrono;
  const std::int64_t now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  TFileStamp stamp{1, 2, IndexMinFileSize, now - 10000000, now - 10000000};
  TRecordTally tally;
  tally.Tildes = 4;
  for (std::int64_t changed : {now - 10000000, now - 2000000000 - 1}) {
    stamp.ModifiedNs = stamp.ChangedNs = changed;
    TQuoteIndexWriter writer;
    ASSERT_TRUE(writer.Begin(stamp));
    writer.Note(TScanPoint{});
    writer.Commit(tally, stamp);
  }
  TQuoteIndexReader index;
  ASSERT_TRUE(index.Open(stamp));
  EXPECT_EQ(index.Records(), 5);
  // Any other key is another file, or this one changed.
  const TFileStamp others[] = {{9, 2, stamp.Size, stamp.ModifiedNs, stamp.ChangedNs},
                               {1, 9, stamp.Size, stamp.ModifiedNs, stamp.ChangedNs},
                               {1, 2, stamp.Size + 1, stamp.ModifiedNs, stamp.ChangedNs},
                               {1, 2, stamp.Size, stamp.ModifiedNs + 1, stamp.ChangedNs},
                               {1, 2, stamp.Size, stamp.ModifiedNs, stamp.ChangedNs + 1}};
  for (const TFileStamp& other : others) EXPECT_FALSE(index.Open(other));
  // A stamp whose change came after the scan began (a clock set back) is not trusted either.
  stamp.ChangedNs = now + 1000000000;
  EXPECT_FALSE(index.Open(stamp));
}

// The bytes this process has read so far, by any call that reads.
std::int64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = -1;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// A draw from the index of a file whose last record is one line of many megabytes reads a few
// blocks of the file, not that line back to its start; by either cut (an ASCII line, and a
// UTF-8 one).
TEST_P(QuoteIndex, ADrawReadsLittleOfALastRecordOfOneLongLine) {
  if (BytesRead() < 0) GTEST_SKIP() << "needs /proc/self/io to count the bytes read";
  for (const std::string& letter : {std::string("x"), std::string("\xD0\xB4")}) {
    SCOPED_TRACE(letter == "x" ? "ASCII" : "UTF-8");
    std::int64_t records = 0;
    std::string bytes = BigQuoteFile(GetParam(), records);
    for (int i = 0; i < (8 << 20) / static_cast<int>(letter.size()); ++i) bytes += letter;
    WriteBytes(Path(), bytes);
    StepPastRacyMargin();
    TQuoteRecord window;
    LoadQuoteFile(window, 0);  // counts, and writes the index
    FreeLineLists();
    ASSERT_EQ(window.RecordCount, records + 1);
    const std::int64_t before = BytesRead();
    EXPECT_EQ(Draw(1, records + 1), std::vector<std::string>{RecordText(1)});
    EXPECT_LT(BytesRead() - before, std::int64_t{1} << 20);
  }
}

TEST_P(QuoteIndex, DamagedOrForeignIndexMeansAScan) {
  std::int64_t records;
  MakeIndexed(records);
  const std::string index = IndexFiles().front().string();
  const std::string whole = ReadBytes(index);
  struct TDamage {
    const char* Name;
    std::string Bytes;
  };
  // The entries, then the 96-byte header.
  const std::size_t header = whole.size() - 96;
  std::string flipped = whole, foreign = whole, wrongCount = whole;
  flipped[8 * 5 + 3] ^= 0x10;          // an entry
  foreign[header + 8] = static_cast<char>(foreign[header + 8] + 1);  // the rule version
  wrongCount[header + 64] ^= 0x01;     // the record count
  const TDamage damages[] = {{"flipped", flipped},
                             {"truncated", whole.substr(0, whole.size() - 8)},
                             {"an entry short", whole.substr(8)},
                             {"header only", whole.substr(header)},
                             {"empty", ""},
                             {"foreign rule", foreign},
                             {"wrong count", wrongCount}};
  for (const TDamage& d : damages) {
    SCOPED_TRACE(d.Name);
    WriteBytes(index, d.Bytes);
    TQuoteIndexReader reader;
    EXPECT_FALSE(reader.Open(Stamp()));
    EXPECT_EQ(Draw(records - 2, records), std::vector<std::string>{RecordText(records - 2)});
  }
  // The scan put a whole index back.
  StepPastRacyMargin();
  Draw(0, records);
  EXPECT_EQ(ReadBytes(index).size(), whole.size());
}

TEST_P(QuoteIndex, CacheThatCannotBeWrittenMeansAScan) {
  std::int64_t records;
  WriteBytes(Path(), BigQuoteFile(GetParam(), records));
  WriteBytes(Dir / "cache-file", "not a directory");
  StepPastRacyMargin();
  for (const std::string& cache : {Dir / "cache-file/zub", Dir / "cache-file", std::string("")}) {
    SetQuoteIndexDirectory(cache.c_str());
    EXPECT_EQ(Draw(records / 2, records), std::vector<std::string>{RecordText(records / 2)}) << cache;
  }
  EXPECT_EQ(ReadBytes(Dir / "cache-file"), "not a directory");
}

INSTANTIATE_TEST_SUITE_P(Formats, QuoteIndex, ::testing::Values(TRecordFormat::Tilde, TRecordFormat::Percent),
                         [](const auto& c) { return c.param == TRecordFormat::Tilde ? "Zub" : "Fortune"; });

TEST(QuoteIndexDirectory, FollowsTheBaseDirectoryRules) {
  const char* savedCache = std::getenv("XDG_CACHE_HOME");
  const std::string saved = savedCache ? savedCache : "";
  setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
  EXPECT_EQ(QuoteIndexDirectory(), "/somewhere/cache/zub");
  setenv("XDG_CACHE_HOME", "relative/cache", 1);  // ignored, as the rules say
  EXPECT_EQ(QuoteIndexDirectory(), std::string(std::getenv("HOME")) + "/.cache/zub");
  unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(QuoteIndexDirectory(), std::string(std::getenv("HOME")) + "/.cache/zub");
  SetQuoteIndexDirectory("");
  EXPECT_EQ(QuoteIndexDirectory(), "");
  SetQuoteIndexDirectory(nullptr);
  if (savedCache) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

}  // namespace
