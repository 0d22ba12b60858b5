// Draws on a topic: a record is drawn only when its text, as it will be shown, holds every
// word of Match without regard to case (full case folding for UTF-8, Windows-1252 folded as
// its characters); uniform over the records that match (and fit, and were not just drawn),
// from the kept count and without; all records, said so, when none matches.
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/DrawHistory.h"
#include "engine/QuoteIndex.h"
#include "engine/QuoteMatch.h"
#include "engine/Signature.h"
#include "tests/engine/EngineTest.h"

namespace {

namespace fs = std::filesystem;

class MatchDraw : public TEngineTest {
protected:
  void SetUp() override {
    TEngineTest::SetUp();
    BoxType = BoxRaw;
    SetQuoteIndexDirectory((Dir / "cache").c_str());
    SetDrawHistoryDirectory((Dir / "state").c_str());
    WriteBytes(Dir / "ZUBADR.TXT", "Ada\n");
  }
  void TearDown() override {
    MaxLines = MaxColumns = NoRepeat = 0;
    Match.clear();
    MatchForRun.reset();
    Charset = TCharset::Auto;
    Controls = TControls::Clean;
    SetQuoteIndexDirectory(nullptr);
    SetDrawHistoryDirectory(nullptr);
    RealIndexClock();
    TEngineTest::TearDown();
  }
  void Load(std::uint64_t seed) {
    FreeLineLists();
    LoadAddressFile();
    LoadQuoteFile(Window, seed);
  }
  // The records drawn with seeds 0 to `draws` - 1, by how often.
  std::map<std::int64_t, int> Tally(int draws, std::uint64_t first = 0) {
    std::map<std::int64_t, int> seen;
    for (int seed = 0; seed < draws; ++seed) {
      Load(first + static_cast<std::uint64_t>(seed));
      ++seen[Window.RecordIndex];
    }
    return seen;
  }
  TQuoteRecord Window;
};

// Which records match, drawn from often enough that each would come: the words are parts of
// the text, each within one line, all of them needed, in any case, after the control rule.
TEST_F(MatchDraw, DrawsOnlyTheRecordsThatHoldEveryWord) {
  struct TCase {
    const char* Name;
    std::string Quotes;
    const char* Words;
    std::set<std::int64_t> Matching;
    TCharset Set = TCharset::Auto;
    TControls Kept = TControls::Clean;
    std::string Dat = "";  // a strfile index beside the file
  };
  // strfile -x's index of two "%" records whose texts are rotated (its flag 4).
  const auto word = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const std::string rotated = word(2) + word(2) + word(13) + word(5) + word(4) + "%" + std::string(3, '\0') +
                              word(0) + word(0) + word(0);
  const TCase cases[] = {
      {"any case, part of a word", "The Cat sat.\n~\na dog\n~\nCATALOGUE\n~\nnothing\n", "cat", {0, 2}},
      {"every word", "cat and dog\n~\ncat\n~\nDog\n-- CAT\n~\ndog\n", "dog cat", {0, 2}},
      {"blanks between words", "cat and dog\n~\ncat\n", " \tdog   cat ", {0}},
      {"a word within one line", "ca\nt\n~\ncat\n", "cat", {1}},
      {"full folding of UTF-8", "Die Stra\xC3\x9F" "e\n~\nStrasse\n~\nStrasbourg\n~\n\xC3\xA9t\xC3\xA9\n", "STRASSE", {0, 1}},
      {"UTF-8 word", "\xCE\xA3\xCE\x8A\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3\n~\nsisyphos\n~\n\xC3\xA9t\xC3\xA9\n",
       "\xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82", {0}},
      {"composed or not", "cafe\xCC\x81\n~\ncaf\xC3\xA9\n~\ncafe\n", "CAF\xC3\x89", {0, 1}},
      {"Windows-1252 text, UTF-8 word", "Caf\xC9\n~\n\x8A" "arka\n~\ncafe\n", "caf\xC3\xA9", {0}},
      {"Windows-1252 letters beyond Latin-1", "Caf\xC9\n~\n\x8A" "arka\n~\ncafe\n", "\xC5\xA1" "ARKA", {1}},
      {"Windows-1252 word", "CAF\xC9\n~\ncafe\n", "caf\xE9", {0}, TCharset::Cp1252},
      {"after the control rule", "c\x1B[1ma\x1B[0mt\n~\n_\bc_\ba_\bt\n~\ndog\n", "cat", {0, 1}},
      {"controls kept", "c\x1B[1ma\x1B[0mt\n~\ncat\n~\ndog\n", "cat", {1}, TCharset::Auto, TControls::Keep},
      {"fortune records", "%\nA cat.\n%\nA dog.\n%\n", "CAT", {0}},
      {"rotated back", "Ra png.\n%\nN qbt.\n%\n", "CAT", {0}, TCharset::Auto, TControls::Clean, rotated},
      {"rotated text is not matched as stored", "Ra png.\n%\nN qbt.\n%\n", "png", {}, TCharset::Auto,
       TControls::Clean, rotated},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(Dir / "ZUBDATA.TXT", c.Quotes);
    fs::remove(Dir / "ZUBDATA.TXT.dat");
    if (!c.Dat.empty()) WriteBytes(Dir / "ZUBDATA.TXT.dat", c.Dat);
    Charset = c.Set;
    Controls = c.Kept;
    Match = c.Words;
    std::set<std::int64_t> drawn;
    for (const auto& [record, times] : Tally(60)) drawn.insert(record);
    if (c.Matching.empty()) {
      EXPECT_TRUE(Window.NoneMatches);
      continue;
    }
    EXPECT_EQ(drawn, c.Matching);
    EXPECT_FALSE(Window.NoneMatches);
    EXPECT_EQ(Window.Fitting, static_cast<std::int64_t>(c.Matching.size()));
  }
}

// Blanks alone are no words: the draw is the plain one, and the record line as it was.
TEST_F(MatchDraw, NoWordsIsThePlainDraw) {
  WriteBytes(Dir / "ZUBDATA.TXT", "a\n~\nb\n~\nc\n~\nd\n");
  for (const char* words : {"", "  \t "}) {
    Match = words;
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
      Load(seed);
      EXPECT_EQ(Window.RecordIndex, DrawRecordIndex(seed, 4));
      EXPECT_EQ(RecordLine(Window), "    < ... selected record " + std::to_string(Window.RecordIndex + 1) + " from 4 ... >");
    }
  }
}

// The --match words stand in place of the key's, also when they are none.
TEST_F(MatchDraw, WordsForTheRunStandInPlaceOfTheKey) {
  WriteBytes(Dir / "ZUBDATA.TXT", "apple\n~\npear\n~\nplum\n");
  Match = "apple";
  MatchForRun = "PEAR";
  for (const auto& [record, times] : Tally(20)) EXPECT_EQ(record, 1);
  MatchForRun = "";
  EXPECT_EQ(Tally(60).size(), 3u);
  MatchForRun.reset();
  for (const auto& [record, times] : Tally(20)) EXPECT_EQ(record, 0);
}

// A directory's pool draws on its topic over all its files, and names the file drawn from.
TEST_F(MatchDraw, APoolDrawsOnItsTopicOverAllItsFiles) {
  fs::create_directory(Dir / "pool");
  WriteBytes(Dir / "pool/art", "A painted cat.\n%\nA statue.\n%\n");
  WriteBytes(Dir / "pool/zoo", "Lions.\n~\nThe CAT house.\n~\nSeals.\n");
  SetDataPath(QuotePath, Dir / "pool");
  Match = "cat";
  std::map<std::int64_t, std::string> drawn;
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    Load(seed);
    drawn[Window.RecordIndex] = Window.Member;
    EXPECT_NE(RecordLine(Window).find(" from 5 (2 match) in " + Window.Member + " ... >"), std::string::npos)
        << RecordLine(Window);
  }
  EXPECT_EQ(drawn, (std::map<std::int64_t, std::string>{{0, "art"}, {3, "zoo"}}));
}

// Pearson's statistic of `seen` against the same count for each of `expected`, below the
// 0.999 quantile of its chi-square law (by Wilson and Hilferty's approximation), and nothing
// drawn beyond them.
void ExpectUniform(const std::map<std::int64_t, int>& seen, const std::set<std::int64_t>& expected) {
  int draws = 0;
  for (const auto& [record, times] : seen) {
    EXPECT_TRUE(expected.count(record)) << "record " << record << " does not qualify";
    draws += times;
  }
  const double each = static_cast<double>(draws) / static_cast<double>(expected.size());
  double chi2 = 0;
  for (const std::int64_t record : expected) {
    const auto it = seen.find(record);
    const double d = (it == seen.end() ? 0 : it->second) - each;
    chi2 += d * d / each;
  }
  const double df = static_cast<double>(expected.size() - 1);
  const double z = 3.09;  // the 0.999 quantile of the normal law
  const double limit = df * std::pow(1 - 2 / (9 * df) + z * std::sqrt(2 / (9 * df)), 3);
  EXPECT_LT(chi2, limit) << "over " << expected.size() << " records, " << draws << " draws";
}

// Uniform over the matching records, with and without limits and NoRepeat, from the kept
// count (later draws reject) and without a cache (every draw one pass).
TEST_F(MatchDraw, UniformOverTheMatchingRecords) {
  // Record k has k % 4 + 1 lines; every third holds the word.
  std::string quotes;
  constexpr int Count = 60;
  for (int k = 0; k < Count; ++k) {
    if (k > 0) quotes += "~\n";
    quotes += "r" + std::to_string(k) + (k % 3 == 0 ? " an Apple a day\n" : " a pear\n");
    for (int j = 0; j < k % 4; ++j) quotes += "line " + std::to_string(j) + "\n";
  }
  WriteBytes(Dir / "ZUBDATA.TXT", quotes);
  Match = "apple";
  std::uint64_t first = 0;
  for (const int lines : {0, 2})
    for (const int noRepeat : {0, 3})
      for (const std::string& cache : {Dir / "cache", std::string()}) {
        SCOPED_TRACE("MaxLines=" + std::to_string(lines) + " NoRepeat=" + std::to_string(noRepeat) +
                     (cache.empty() ? " without a cache" : " from the kept count"));
        MaxLines = lines;
        NoRepeat = noRepeat;
        SetQuoteIndexDirectory(cache.c_str());
        std::set<std::int64_t> expected;
        for (int k = 0; k < Count; k += 3)
          if (lines == 0 || k % 4 + 1 <= lines) expected.insert(k);
        const auto seen = Tally(3000, first);
        first += 3000;
        ExpectUniform(seen, expected);
        EXPECT_EQ(Window.Fitting, static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(RecordLine(Window), "    < ... selected record " + std::to_string(Window.RecordIndex + 1) + " from 60 (" +
                                          std::to_string(expected.size()) + " match) ... >");
      }
}

// A file large enough for an index: the first draw with the words counts the records that hold
// them in one pass and keeps the count; later draws take records from the index until one
// matches, uniformly over the file's tenths (each holds as many matching records).
TEST_F(MatchDraw, UniformOverTheMatchingRecordsFromTheIndex) {
  std::string quotes;
  int count = 0;
  for (; static_cast<std::int64_t>(quotes.size()) < IndexMinFileSize + 100000; ++count)
    quotes += (count > 0 ? "~\nr" : "r") + std::to_string(count) + (count % 5 == 0 ? " Apple " : " pear ") +
              std::string(200, 'x') + "\n";
  WriteBytes(Dir / "ZUBDATA.TXT", quotes);
  StepPastRacyMargin();
  Load(0);  // writes the index
  Match = "apple";
  for (const int noRepeat : {0, 3}) {
    SCOPED_TRACE("NoRepeat=" + std::to_string(noRepeat));
    NoRepeat = noRepeat;
    Load(1);  // counts the matching records (once), and keeps the count
    const std::int64_t matching = (count + 4) / 5;
    EXPECT_EQ(Window.Fitting, matching);
    std::map<std::int64_t, int> tenths;
    for (const auto& [record, times] : Tally(2000, 100)) {
      ASSERT_EQ(record % 5, 0) << record;
      tenths[record * 10 / count] += times;
    }
    ExpectUniform(tenths, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(Window.Fitting, matching);
  }
}

// No record holds the words: every record may come, and the preview and AUTO say why; some
// hold them but none fits: the limits' own note.
TEST_F(MatchDraw, NoneMatchesDrawsFromAllAndSaysSo) {
  WriteBytes(Dir / "ZUBDATA.TXT", "a cat\nand more\n~\nb\n~\nc\n");
  struct TCase {
    const char* Words;
    int Lines;
    bool NoneMatches;
    const char* Note;
  };
  for (const TCase& c : {TCase{"zebra  cat", 0, true, "No quote matches \"zebra cat\": drawn from all records"},
                         TCase{"zebra", 1, true, "No quote matches \"zebra\": drawn from all records"},
                         TCase{"cat", 1, false, "No quote fits MaxLines=1: drawn from all records"}}) {
    SCOPED_TRACE(c.Words);
    Match = c.Words;
    MaxLines = c.Lines;
    for (std::uint64_t seed = 0; seed < 10; ++seed) {  // the first counts, the others know
      Load(seed);
      EXPECT_EQ(Window.RecordIndex, DrawRecordIndex(seed, 3));
      EXPECT_EQ(Window.NoneMatches, c.NoneMatches);
      EXPECT_EQ(Window.NoneFits, !c.NoneMatches);
      EXPECT_TRUE(QuoteLines);
    }
    EXPECT_EQ(NoneFitsLine(Window), std::string("    ... [") + c.Note + "]");
    EXPECT_EQ(RecordLine(Window), "    < ... selected record " + std::to_string(Window.RecordIndex + 1) + " from 3 ... >");
  }
}

// Two topics drawn in turn keep each its own history and its own count: neither empties the
// other's, and each topic's draw leaves out its own last records.
TEST_F(MatchDraw, EachTopicKeepsItsOwnHistoryAndCount) {
  std::string quotes;
  for (int k = 0; k < 12; ++k) quotes += std::string(k > 0 ? "~\n" : "") + (k % 2 ? "apple " : "pear ") + std::to_string(k) + "\n";
  WriteBytes(Dir / "ZUBDATA.TXT", quotes);
  NoRepeat = 3;
  std::map<std::string, std::vector<std::int64_t>> drawn;
  for (std::uint64_t seed = 0; seed < 60; ++seed) {
    const std::string topic = seed % 2 ? "APPLE" : "pear";
    Match = topic;
    Load(seed);
    std::vector<std::int64_t>& mine = drawn[topic];
    EXPECT_EQ(Window.RecordIndex % 2, topic == "APPLE" ? 1 : 0);
    for (std::size_t back = 1; back <= 3 && back <= mine.size(); ++back)
      EXPECT_NE(Window.RecordIndex, mine[mine.size() - back]) << topic << ", draw " << seed;
    mine.push_back(Window.RecordIndex);
  }
  int counts = 0, histories = 0;
  for (const auto& e : fs::directory_iterator(Dir / "cache")) counts += e.path().extension() == ".fit";
  for (const auto& e : fs::directory_iterator(Dir / "state")) histories += e.path().extension() == ".hist";
  EXPECT_EQ(counts, 2);
  EXPECT_EQ(histories, 2);
}

// The matching itself: folding as the draw does it, in a table of what must and must not
// hold.
TEST(MatchFolding, FoldsTheWayEachTextIsRead) {
  struct TCase {
    const char* Text;
    bool Utf8;
    const char* Folded;
  };
  for (const TCase& c : {TCase{"ABC xyz", false, "abc xyz"}, TCase{"Stra\xC3\x9F" "e", true, "strasse"},
                         TCase{"\xC3\x89T\xC3\x89", true, "\xC3\xA9t\xC3\xA9"}, TCase{"E\xCC\x81", true, "\xC3\xA9"},
                         TCase{"\xC9T\xC9", false, "\xC3\xA9t\xC3\xA9"}, TCase{"\x8A\x8C\x9F", false, "\xC5\xA1\xC5\x93\xC3\xBF"},
                         TCase{"\xE2\x84\xAA", true, "k"}}) {
    EXPECT_EQ(FoldForMatch(c.Text, c.Utf8), c.Folded) << c.Text;
  }
}

}  // namespace
