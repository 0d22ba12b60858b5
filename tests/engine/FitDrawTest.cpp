// Draws that leave records out: uniform over the records that fit MaxLines and MaxColumns
// (after WrapWidth and the control rule), by a scan of a small file and from a large file's
// index; all records when none fits; NoRepeat's history, also when it is damaged or its
// directory is not ours.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>

#include "engine/DrawHistory.h"
#include "engine/QuoteDraw.h"
#include "engine/QuoteFit.h"
#include "engine/QuoteIndex.h"
#include "engine/Signature.h"
#include "owl/RecordingDC.h"
#include "tests/engine/EngineTest.h"

namespace {

namespace fs = std::filesystem;

// Record k has (k % 4) + 1 lines, the first "r<k>"; `count` records, or with `atLeast` as many
// as make that many bytes.
std::string Records(int& count, const std::string& filler = "", std::int64_t atLeast = 0) {
  std::string bytes;
  int k = 0;
  for (; k < count || static_cast<std::int64_t>(bytes.size()) < atLeast; ++k) {
    if (k > 0) bytes += "~\n";
    bytes += "r" + std::to_string(k) + "\n";
    for (int j = 0; j < k % 4; ++j) bytes += "line " + std::to_string(j) + filler + "\n";
  }
  count = k;
  return bytes;
}
std::string Records(int count) { return Records(count, ""); }

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TFileStamp StampOfPath(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return StampOf(st);
}

class FitDraw : public TEngineTest {
protected:
  void SetUp() override {
    TEngineTest::SetUp();
    BoxType = BoxRaw;
    SetQuoteIndexDirectory((Dir / "cache").c_str());
    SetDrawHistoryDirectory((Dir / "state").c_str());
    WriteBytes(Dir / "ZUBADR.TXT", "Ada\n");
    LoadAddressFile();
  }
  void TearDown() override {
    MaxLines = MaxColumns = NoRepeat = WrapWidth = 0;
    SetQuoteIndexDirectory(nullptr);
    SetDrawHistoryDirectory(nullptr);
    TEngineTest::TearDown();
  }
  // Loads both blocks afresh, the quote drawn with `seed`.
  void Load(std::uint64_t seed) {
    FreeLineLists();
    LoadAddressFile();
    LoadQuoteFile(Window, seed);
  }
  // Draws with seeds 0 to `draws` - 1 and counts how often each record comes.
  std::map<std::int64_t, int> Tally(int draws) {
    std::map<std::int64_t, int> seen;
    for (int seed = 0; seed < draws; ++seed) {
      Load(static_cast<std::uint64_t>(seed));
      ++seen[Window.RecordIndex];
    }
    return seen;
  }
  TQuoteRecord Window;
};

// Without a cache every draw is one pass; with one, the count is kept and later draws reject.
TEST_F(FitDraw, UniformOverTheFittingRecordsOfASmallFile) {
  WriteBytes(Dir / "ZUBDATA.TXT", Records(8));
  MaxLines = 2;
  for (const std::string& cache : {std::string(), Dir / "cache"}) {
    SCOPED_TRACE(cache);
    SetQuoteIndexDirectory(cache.c_str());
    const auto seen = Tally(4000);
    ASSERT_EQ(seen.size(), 4u);  // records 0, 1, 4 and 5 have at most two lines
    for (const std::int64_t k : {0, 1, 4, 5}) {
      ASSERT_TRUE(seen.count(k)) << k;
      EXPECT_NEAR(seen.at(k), 1000, 120) << k;
    }
    EXPECT_EQ(Window.Fitting, 4);
  }
  EXPECT_TRUE(fs::exists(Dir / ("cache/" + QuoteCacheName(StampOfPath(Dir / "ZUBDATA.TXT"), ".fit"))));
  EXPECT_EQ(RecordLine(Window).find("    < ... selected record "), 0u);
  EXPECT_NE(RecordLine(Window).find(" from 8 (4 fit) ... >"), std::string::npos) << RecordLine(Window);
}

TEST_F(FitDraw, WithoutLimitsTheRecordLineIsAsItWas) {
  WriteBytes(Dir / "ZUBDATA.TXT", Records(8));
  LoadRecord(Window, 3, 8);
  EXPECT_EQ(RecordLine(Window), "    < ... selected record 4 from 8 ... >");
  EXPECT_EQ(NoneFitsLine(Window), "");
}

// What is measured is the record just read into the lines the draw was given, whichever list
// they are.
TEST_F(FitDraw, MeasuresTheLinesItReads) {
  struct TTwoRecords final : TRecordSource {
    std::int64_t Records() const override { return 2; }
    bool Read(std::int64_t record, TLineAppender& lines, TLoadResult& result) override {
      lines.Append("one", 3);
      if (record == 0) lines.Append("two", 3);
      result = TLoadResult::Loaded;
      return true;
    }
    void ForEach(TLineAppender& lines, const std::function<void(std::int64_t, TLoadResult)>& each) override {
      for (std::int64_t r = 0; r < 2; ++r) {
        lines.Clear();
        TLoadResult result;
        Read(r, lines, result);
        each(r, result);
      }
    }
  } source;
  MaxLines = 1;
  for (std::uint64_t seed = 0; seed < 4; ++seed) {
    LineList own = nullptr;
    TLineAppender lines(own);
    const TDrawOutcome drawn = DrawLeavingOut(source, TFileStamp{}, false, seed, lines);
    EXPECT_EQ(drawn.Fitting, 1) << "seed " << seed;
    EXPECT_EQ(drawn.Record, 1) << "seed " << seed;
    lines.Clear();
  }
}

// Lines as the layout shows them: wrapped to WrapWidth, without escape sequences.
TEST_F(FitDraw, MeasuresTheQuoteAsShown) {
  const std::string wide(30, 'w');
  WriteBytes(Dir / "ZUBDATA.TXT", "\x1b[1m" + std::string(20, 'e') + "\x1b[0m\n~\n" + wide + "\n");
  MaxColumns = 20;
  EXPECT_EQ(Tally(50), (std::map<std::int64_t, int>{{0, 50}}));
  MaxColumns = 0;
  MaxLines = 1;
  WrapWidth = 20;  // the wide line becomes two
  EXPECT_EQ(Tally(50), (std::map<std::int64_t, int>{{0, 50}}));
  MaxLines = 2;
  EXPECT_EQ(Tally(400).size(), 2u);
}

// The fit test at each edge where a line's bytes and its display columns part: bytes at the
// limit and one past it, UTF-8 of more bytes than columns, tabs of more columns than bytes,
// a wide address, wrapping that adds lines, and the count of stored lines.
struct TFitCase {
  const char* Name;
  std::string Address, Quote;
  int Box, Lines, Columns, Wrap;
  bool Fits;
};
void PrintTo(const TFitCase& c, std::ostream* os) { *os << c.Name; }

const TFitCase FitCases[] = {
    {"BytesAtTheLimit", "Ada\n", std::string(76, 'a') + "\n", BoxPlusMinus, 0, 80, 0, true},
    {"BytesOnePast", "Ada\n", std::string(77, 'a') + "\n", BoxPlusMinus, 0, 80, 0, false},
    {"Utf8MoreBytesThanColumns", "Ada\n", Times("\xC3\xA9", 76) + "\n", BoxPlusMinus, 0, 80, 0, true},
    {"WideCharactersAtTheLimit", "Ada\n", Times("\xE6\x97\xA5", 38) + "\n", BoxPlusMinus, 0, 80, 0, true},
    {"WideCharactersOnePast", "Ada\n", Times("\xE6\x97\xA5", 38) + "a\n", BoxPlusMinus, 0, 80, 0, false},
    {"TabsWiderThanTheirBytes", "Ada\n", std::string(10, '\t') + "x\n", BoxPlusMinus, 0, 80, 0, false},
    {"TabInTheAddress", "\t\t\t\t\t\t\t\t\t\tAda\n", "q\n", BoxPlusMinus, 0, 80, 0, false},
    {"AddressWiderThanTheQuote", std::string(77, 'a') + "\n", "q\n", BoxPlusMinus, 0, 80, 0, false},
    {"EscapesTakeNoColumns", "Ada\n", "\x1b[1m" + std::string(76, 'b') + "\x1b[0m\n", BoxPlusMinus, 0, 80, 0, true},
    {"StoredLinesAtMaxLines", "Ada\n", "1\n2\n3\n4\n", BoxPlusMinus, 4, 80, 0, true},
    {"StoredLinesPastMaxLines", "Ada\n", "1\n2\n3\n4\n5\n", BoxPlusMinus, 4, 0, 0, false},
    {"WrapAddsALine", "Ada\n", "aaaa bbbb cccc dddd eeee\n", BoxPlusMinus, 1, 0, 20, false},
    {"WrapLeavesAShortLine", "Ada\n", "aaaa bbbb cccc d\n", BoxPlusMinus, 1, 0, 20, true},
    {"UnframedAtTheLimit", "Ada\n", std::string(80, 'a') + "\n", BoxRaw, 0, 80, 0, true},
};

class FitEdges : public FitDraw, public testing::WithParamInterface<TFitCase> {};

TEST_P(FitEdges, JudgeTheRecordAsShown) {
  const TFitCase& c = GetParam();
  WriteBytes(Dir / "ZUBADR.TXT", c.Address);
  WriteBytes(Dir / "ZUBDATA.TXT", c.Quote);
  BoxType = static_cast<std::int16_t>(c.Box);
  Load(0);
  MaxLines = c.Lines;
  MaxColumns = c.Columns;
  WrapWidth = c.Wrap;
  EXPECT_EQ(QuoteFits(QuoteLines), c.Fits);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitEdges, testing::ValuesIn(FitCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// MaxColumns holds for every line of the signature, frame included: framed layouts add four
// columns to the widest line, the others none; an address wider than the limit by itself
// leaves no record room.
TEST_F(FitDraw, MaxColumnsMeasuresTheSignatureAsWritten) {
  struct TCase {
    int Box;
    int AddressColumns;
    std::set<std::int64_t> Drawn;  // of the records 10, 16 and 17 columns wide
    bool NoneFits;
  };
  const TCase cases[] = {
      {BoxPlusMinus, 3, {0, 1}, false}, {BoxStar, 3, {0, 1}, false},      {BoxTilde, 3, {0, 1}, false},
      {BoxPlate, 3, {0, 1}, false},     {BoxRaw, 3, {0, 1, 2}, false},   {BoxTwoLines, 3, {0, 1, 2}, false},
      {BoxThreeLines, 3, {0, 1, 2}, false}, {BoxPlusMinus, 16, {0, 1}, false}, {BoxPlusMinus, 17, {0, 1, 2}, true},
      {BoxThreeLines, 21, {0, 1, 2}, true},
  };
  WriteBytes(Dir / "ZUBDATA.TXT", std::string(10, 'x') + "\n~\n" + std::string(16, 'x') + "\n~\n" + std::string(17, 'x') + "\n");
  MaxColumns = 20;
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "layout " << c.Box << ", address " << c.AddressColumns);
    BoxType = c.Box;
    WriteBytes(Dir / "ZUBADR.TXT", std::string(static_cast<std::size_t>(c.AddressColumns), 'a') + "\n");
    std::set<std::int64_t> drawn;
    for (const auto& [record, times] : Tally(200)) drawn.insert(record);
    EXPECT_EQ(drawn, c.Drawn);
    EXPECT_EQ(Window.NoneFits, c.NoneFits);
    EXPECT_EQ(Window.Fitting, c.NoneFits ? 0 : static_cast<std::int64_t>(c.Drawn.size()));
  }
}

TEST_F(FitDraw, NoneFitsDrawsFromAllAndSaysSo) {
  WriteBytes(Dir / "ZUBDATA.TXT", "a\nb\n~\nc\nd\n~\ne\nf\n");
  MaxLines = 1;
  MaxColumns = 70;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {  // the first counts, the others know
    Load(seed);
    EXPECT_EQ(Window.RecordIndex, DrawRecordIndex(seed, 3));
    EXPECT_TRUE(Window.NoneFits);
    EXPECT_EQ(Window.RecordCount, 3);
    EXPECT_TRUE(QuoteLines);
  }
  EXPECT_EQ(NoneFitsLine(Window), "    ... [No quote fits MaxLines=1, MaxColumns=70: drawn from all records]");
  TRecordingDC dc;
  ComposeSignature(dc, 0, Window);
  EXPECT_EQ(dc.Texts().back(), NoneFitsLine(Window));
  EXPECT_EQ(dc.Texts()[dc.Texts().size() - 2], "    < ... selected record " + std::to_string(Window.RecordIndex + 1) +
                                                    " from 3 ... >");
}

// The count of fitting records is kept under a key of every setting that decides what fits:
// after a change of any of them the records are counted again, where the count kept under the
// settings before would say that none fits.
TEST_F(FitDraw, AKeptCountIsOfTheSettingsItWasCountedUnder) {
  // One line of 40 columns in UTF-8 (50 bytes, and a colour sequence), and a short one.
  const std::string line = "\x1b[1m" + Times("\xC3\xA9", 10) + std::string(30, 'a');
  WriteBytes(Dir / "ZUBDATA.TXT", line + "\n" + std::string(20, 'x') + "\n~\n" + line + "\n");
  struct TCase {
    const char* Name;
    int MaxColumns;
    std::function<void(bool)> Set;  // false: none fits; true: some fit
  };
  const TCase cases[] = {
      {"WrapWidth", 30, [](bool fit) { WrapWidth = fit ? 25 : 0; }},
      {"BoxType", 42, [](bool fit) { BoxType = fit ? BoxRaw : BoxPlusMinus; }},
      {"Charset", 45, [](bool fit) { Charset = fit ? TCharset::Auto : TCharset::Cp1252; }},
      {"Controls", 41, [](bool fit) { Controls = fit ? TControls::Clean : TControls::Keep; }},
  };
  for (const TCase& c : cases) {
    WrapWidth = 0;
    BoxType = BoxRaw;
    Charset = TCharset::Auto;
    Controls = TControls::Clean;
    MaxColumns = c.MaxColumns;
    c.Set(false);
    Load(1);
    EXPECT_TRUE(Window.NoneFits) << c.Name << ": the case's settings for none fitting";
    c.Set(true);
    Load(1);
    EXPECT_FALSE(Window.NoneFits) << c.Name << ": the count kept before the change was taken";
    EXPECT_GT(Window.Fitting, 0) << c.Name;
  }
  Charset = TCharset::Auto;
  Controls = TControls::Clean;
}

// A large file's index: the first draw under new limits counts the fitting records in one pass
// and keeps the count; later draws take records from the index until one fits.
TEST_F(FitDraw, UniformOverTheFittingRecordsFromTheIndex) {
  int count = 0;
  WriteBytes(Dir / "ZUBDATA.TXT", Records(count, std::string(200, 'x'), IndexMinFileSize + 100000));
  ASSERT_GT(count, 1000);
  StepPastRacyMargin();
  Load(0);  // writes the index
  MaxLines = 2;
  Load(0);  // counts the fitting records, and keeps the count
  const std::int64_t fitting = (count / 4) * 2 + std::min(count % 4, 2);
  EXPECT_EQ(Window.Fitting, fitting);
  ASSERT_TRUE(fs::exists(Dir / ("cache/" + QuoteCacheName(StampOfPath(Dir / "ZUBDATA.TXT"), ".fit"))));

  std::map<std::int64_t, int> tenths;
  for (const auto& [record, times] : Tally(2000)) {
    ASSERT_LT(record % 4, 2) << record;
    tenths[record * 10 / count] += times;
  }
  EXPECT_EQ(Window.Fitting, fitting);
  ASSERT_EQ(tenths.size(), 10u);
  for (const auto& [tenth, times] : tenths) EXPECT_NEAR(times, 200, 60) << tenth;
}

TEST_F(FitDraw, NoRepeatLeavesOutTheLastRecordsDrawn) {
  WriteBytes(Dir / "ZUBDATA.TXT", Records(5));
  NoRepeat = 3;
  std::vector<std::int64_t> drawn;
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    Load(seed);
    for (std::size_t back = 1; back <= 3 && back <= drawn.size(); ++back)
      EXPECT_NE(Window.RecordIndex, drawn[drawn.size() - back]) << "draw " << seed;
    drawn.push_back(Window.RecordIndex);
  }
  // Of the fitting records only: three fit, two are left out, so the draws go round.
  MaxLines = 2;  // records 0, 1 and 4
  NoRepeat = 2;
  for (std::uint64_t seed = 100; seed < 110; ++seed) {
    Load(seed);
    drawn.push_back(Window.RecordIndex);
    EXPECT_TRUE(Window.RecordIndex == 0 || Window.RecordIndex == 1 || Window.RecordIndex == 4);
    if (seed >= 103) {
      EXPECT_EQ(drawn.back(), drawn[drawn.size() - 4]);
    }
  }
}

// A pool's history holds while its members stay as they are, and starts afresh when one of them
// changes in place (which leaves the directory's own stamp as it was and shifts the pool's
// record numbers): a fresh history's draw is the plain one.
TEST_F(FitDraw, PoolHistoryStartsAfreshWhenAMemberChanges) {
  fs::create_directory(Dir / "pool");
  WriteBytes(Dir / "pool/a", Records(3));
  WriteBytes(Dir / "pool/b", Records(3));
  SetDataPath(QuotePath, Dir / "pool");
  NoRepeat = 2;
  std::vector<std::int64_t> drawn;
  for (std::uint64_t seed = 0; seed < 12; ++seed) {
    Load(seed);
    for (std::size_t back = 1; back <= 2 && back <= drawn.size(); ++back)
      EXPECT_NE(Window.RecordIndex, drawn[drawn.size() - back]) << "draw " << seed;
    drawn.push_back(Window.RecordIndex);
  }
  struct stat before {}, after {};
  ASSERT_EQ(stat((Dir / "pool").c_str(), &before), 0);
  std::ofstream(Dir / "pool/a", std::ios::binary | std::ios::app) << "~\nadded\n";  // in place
  ASSERT_EQ(stat((Dir / "pool").c_str(), &after), 0);
  ASSERT_EQ(StampOf(before), StampOf(after));
  // A seed whose plain draw is one of the two records the old history leaves out.
  std::uint64_t seed = 100;
  const auto heldBefore = [&](std::int64_t r) { return r == drawn.back() || r == drawn[drawn.size() - 2]; };
  while (!heldBefore(DrawRecordIndex(seed, 7))) ++seed;
  Load(seed);
  EXPECT_EQ(Window.RecordCount, 7);
  EXPECT_EQ(Window.RecordIndex, DrawRecordIndex(seed, 7));
}

TEST_F(FitDraw, NoRepeatWithNoMoreRecordsThanItLeavesOutIsAPlainDraw) {
  WriteBytes(Dir / "ZUBDATA.TXT", Records(3));
  NoRepeat = 3;
  for (std::uint64_t seed = 0; seed < 10; ++seed) {
    Load(seed);
    EXPECT_EQ(Window.RecordIndex, DrawRecordIndex(seed, 3));
  }
}

// A history that cannot be trusted is not read: the draw is the plain one, which the sound
// history would have left out. Damaged bytes, a link (even to a sound history), a directory
// open to others or none at all, and another user's history.
TEST_F(FitDraw, DamagedOrForeignHistoryMeansAPlainDraw) {
  WriteBytes(Dir / "ZUBDATA.TXT", Records(50));
  NoRepeat = 10;
  const std::int64_t plain = DrawRecordIndex(7, 50);
  Load(7);  // the history holds the record of the plain draw
  const std::vector<fs::path> histories = [&] {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(Dir / "state")) files.push_back(e.path());
    return files;
  }();
  ASSERT_EQ(histories.size(), 1u);
  const fs::path history = histories[0];
  const std::string good = ReadBytes(history);
  Load(7);
  ASSERT_NE(Window.RecordIndex, plain) << "the sound history leaves the plain draw's record out";
  for (const std::string& damaged : {std::string("garbage"), good.substr(0, good.size() - 3), std::string(good.size(), '\0')}) {
    WriteBytes(history, damaged);
    Load(7);
    EXPECT_EQ(Window.RecordIndex, plain);
    EXPECT_TRUE(QuoteLines);
  }
  // A link in the history's place, to a sound history.
  WriteBytes(Dir / "elsewhere.hist", good);
  fs::remove(history);
  fs::create_symlink(Dir / "elsewhere.hist", history);
  Load(7);
  EXPECT_EQ(Window.RecordIndex, plain) << "a linked history was read";
  // A link put under the history's name is replaced by the user's own file, never followed:
  // the file it names is left as it was, and the history is kept again.
  WriteBytes(Dir / "elsewhere", "not a history");
  fs::remove(histories[0]);
  fs::create_symlink(Dir / "elsewhere", histories[0]);
  Load(8);
  EXPECT_EQ(ReadBytes(Dir / "elsewhere"), "not a history");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(histories[0])));
  EXPECT_EQ(fs::status(histories[0]).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "state"), fs::directory_iterator()), 1) << "no temporary left";
  // A history directory open to others, or one that is no directory, is not used.
  fs::permissions(Dir / "state", fs::perms::others_write, fs::perm_options::add);
  Load(7);
  Load(7);
  EXPECT_EQ(Window.RecordIndex, plain);
  SetDrawHistoryDirectory((Dir / "ZUBADR.TXT").c_str());
  Load(7);
  Load(7);
  EXPECT_EQ(Window.RecordIndex, plain);
  EXPECT_TRUE(QuoteLines);
  // A sound history of another user's in our own directory.
  fs::permissions(Dir / "state", fs::perms::others_write, fs::perm_options::remove);
  SetDrawHistoryDirectory((Dir / "state").c_str());
  if (geteuid() != 0) GTEST_SKIP() << "another user's history needs root to give it away (chown); the other cases ran";
  fs::remove(history);
  WriteBytes(history, good);
  ASSERT_EQ(chown(history.c_str(), 65534, 65534), 0);
  Load(7);
  EXPECT_EQ(Window.RecordIndex, plain) << "another user's history was read";
}

// A quote file changed in place keeps its name in the cache (its device and inode) but not its
// history: the history's stamp is of the file as it was.
TEST_F(FitDraw, AChangedQuoteFileStartsAFreshHistory) {
  WriteBytes(Dir / "ZUBDATA.TXT", Records(50));
  NoRepeat = 10;
  const std::int64_t plain = DrawRecordIndex(7, 50);
  Load(7);
  Load(7);
  ASSERT_NE(Window.RecordIndex, plain) << "the history leaves the plain draw's record out";
  int count = 50;
  WriteBytes(Dir / "ZUBDATA.TXT", Records(count, " changed"));  // the same inode, other bytes
  Load(7);
  EXPECT_EQ(Window.RecordIndex, plain) << "the history of the file as it was was kept";
}

}  // namespace
