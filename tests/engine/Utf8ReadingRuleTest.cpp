// The UTF-8 piece rule: its plain reader (ReferenceUtf8Pieces) against pieces worked out by
// hand, and the engine's UTF-8 readers held to it over random UTF-8 files that put long lines,
// clusters of every kind and separators across every block edge: the piece reader, the
// separator scan and its resumption, and the two loaders.
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "engine/TextCharset.h"
#include "tests/engine/EngineTest.h"
#include "tests/engine/ReaderCheck.h"

namespace {

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string Mark = "\xEF\xBB\xBF";
const std::string Acute = "\xCC\x81";                              // a combining mark
const std::string Han = "\xE6\xBC\xA2";                            // one character, three bytes
const std::string Grin = "\xF0\x9F\x98\x80";                       // one character, four bytes
const std::string Flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";       // two regional indicators
const std::string Family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // woman, joiner, girl

struct TRuleCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Pieces;
};

// The rule's words, case by case: where a piece ends is counted here by hand.
TEST(Utf8PieceRule, ThePlainReaderCutsWhereTheRuleSays) {
  const std::string a252(252, 'a'), a253(253, 'a'), a254(254, 'a'), a255(255, 'a');
  const TRuleCase cases[] = {
      {"ShortLines", "zwei\r\n~\n", {"zwei\n", "~\n"}},
      {"MarkIsNoText", Mark + "x\n", {"x\n"}},
      {"MarkOnlyAtTheStart", "x\n" + Mark + "\n", {"x\n", Mark + "\n"}},
      {"MarkThenALongLine", Mark + a255 + "b\n", {a255, "b\n"}},
      {"ExactlyAPieceThenItsLineFeed", a253 + "\xC3\xA9\n", {a253 + "\xC3\xA9", "\n"}},
      {"OneByteShortOfAPiece", a252 + "\xC3\xA9\n", {a252 + "\xC3\xA9\n"}},
      {"CharacterAcrossThePieceEnd", a254 + "\xC3\xA9z\n", {a254, "\xC3\xA9z\n"}},
      {"ClusterAcrossThePieceEnd", a253 + "e" + Acute + "z\n", {a253, "e" + Acute + "z\n"}},
      {"ClusterEndingAtThePieceEnd", a252 + "e" + Acute + "z\n", {a252 + "e" + Acute, "z\n"}},
      {"FlagsCutBetweenPairs", Times(Flag, 40) + "\n", {Times(Flag, 31), Times(Flag, 9) + "\n"}},
      {"JoinedEmojiStayWhole", std::string(250, 'a') + Family + "b\n", {std::string(250, 'a'), Family + "b\n"}},
      {"OneClusterLongerThanAPiece", "x" + Times(Acute, 200) + "\n", {"x" + Times(Acute, 127), Times(Acute, 73) + "\n"}},
      {"FourByteCharacters", Times(Grin, 70) + "\n", {Times(Grin, 63), Times(Grin, 7) + "\n"}},
      {"CarriageReturnsAreNoBytes", Times(Han + "\r", 90) + "\r\n", {Times(Han, 85), Times(Han, 5) + "\n"}},
      {"CtrlZEndsTheData", a254 + "\xC3\xA9" + "ab\x1A" + "cd\n", {a254, "\xC3\xA9" "ab"}},
      {"LastLineWithoutLineFeed", a255 + "b", {a255, "b"}},
  };
  for (const TRuleCase& c : cases) EXPECT_EQ(ReferenceUtf8Pieces(c.Bytes), c.Pieces) << c.Name;
}

// Random UTF-8 files: lines around one, two and three pieces long made of ASCII, accented
// letters, combining marks, CJK, emoji, flags, joined emoji and runs of marks longer than a
// piece; separators of both formats, carriage returns, NUL bytes, now and then a byte-order
// mark at the start and a Ctrl-Z.
std::string RandomUtf8(std::uint64_t seed, std::size_t lines) {
  std::mt19937_64 rng(seed);
  const std::string parts[] = {"a", "b", " ", "~", "%", "\r", "\xC3\xA9", "e" + Acute, Acute, Han, Grin,
                               Flag, Family, "\xE2\x80\x8D", std::string(1, '\0')};
  const std::size_t lengths[] = {0, 1, 2, 30, 120, 250, 253, 254, 255, 256, 258, 300, 508, 510, 700};
  std::string out = seed % 3 == 0 ? Mark : "";
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t length = lengths[rng() % std::size(lengths)];
    std::string line;
    if (rng() % 5 == 0) line += rng() % 2 ? "~" : "%";
    if (rng() % 12 == 0) line += "x" + Times(Acute, 150 + static_cast<int>(rng() % 200));
    while (line.size() < length) {
      const unsigned r = static_cast<unsigned>(rng() % 100);
      line += r < 50 ? parts[r % 3] : parts[3 + r % (std::size(parts) - 3)];
    }
    out += line;
    if (rng() % 40 != 0) out += rng() % 3 == 0 ? "\r\n" : "\n";
  }
  if (seed % 5 == 4) out.insert(out.find('\n', out.size() * 3 / 4) + 1, 1, '\x1A');  // between characters
  return out;
}

using Utf8Readers = TEachInstructionSet;

TEST_P(Utf8Readers, ReadAsThePlainReaderAtEveryBlockSize) {
  for (std::uint64_t seed = 0; seed < 5; ++seed) {
    const std::string bytes = RandomUtf8(seed, 100);
    ASSERT_TRUE(ReferenceText(bytes).Valid);
    const int fd = MemoryFile(bytes);
    ASSERT_GE(fd, 0);
    for (const std::size_t block : {1, 3, 64, 255, 256, 257, 4096, 1 << 20})
      for (const TRecordFormat format : {TRecordFormat::Tilde, TRecordFormat::Percent})
        EXPECT_EQ(ReaderCheck::Mismatch(fd, {TPieceCut::Clusters, format}, block, 30), "")
            << "seed " << seed << ", blocks of " << block << (format == TRecordFormat::Percent ? ", %" : ", ~");
    close(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(Instructions, Utf8Readers, EachInstructionSet, InstructionSetName);

using Utf8DataFiles = TEngineTest;

// Both files of a random UTF-8 text read as the plain reader reads them: every address line,
// and every record of the quote file.
TEST_F(Utf8DataFiles, LoadAsThePlainReader) {
  Controls = TControls::Keep;
  for (std::uint64_t seed = 20; seed < 26; ++seed) {
    std::string bytes = RandomUtf8(seed, 300);
    std::erase(bytes, '\x1A');
    const auto pieces = ReferenceUtf8Pieces(bytes);
    std::vector<std::string> lines;
    for (const std::string& piece : pieces) lines.push_back(ReferenceStored(piece));
    WriteBytes(Dir / "ZUBADR.TXT", bytes);
    WriteBytes(Dir / "ZUBDATA.TXT", bytes);
    FreeLineLists();
    LoadAddressFile();
    EXPECT_EQ(AddressText, TTextKind::Utf8);
    EXPECT_EQ(Texts(AddressLines), lines) << "seed " << seed;

    const auto records = ReferenceRecords(pieces);
    const auto count = static_cast<std::int64_t>(records.size());
    for (std::int64_t r = 0; r < count; r += 1 + count / 25) {
      FreeLineLists();
      TQuoteRecord window;
      LoadRecord(window, r, count);
      ASSERT_EQ(window.RecordCount, count) << "seed " << seed;
      EXPECT_EQ(Texts(QuoteLines), records[static_cast<std::size_t>(r)]) << "seed " << seed << ", record " << r;
    }
  }
  Controls = TControls::Clean;
}

}  // namespace
