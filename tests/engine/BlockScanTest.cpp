// The block scan against the plain reader and the plain text check, on every instruction set
// it is built for: each case at every offset within a 64-byte chunk, read in blocks that cut
// it everywhere, so that every separator, line end, carriage return, Ctrl-Z and UTF-8
// sequence (valid or not) lands on each edge.
#include <unistd.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/TextCharset.h"
#include "tests/engine/EngineTest.h"

namespace {

struct TScanCase {
  const char* Name;
  std::string Bytes;
};

const TScanCase ScanCases[] = {
    {"TildeRecords", "one\n~\ntwo\n~ sep text\nthree"},
    {"CrLf", "one\r\n~\r\ntwo\r\n%\r\n"},
    {"PercentRecords", "%\none\n%\n%\ntwo\n%\n"},
    {"PercentCrLf", "%\r\none\r\n%\r\n%\r\ntwo\r\n%"},
    {"PercentNotAlone", "%x\n%%\n %\n%\r\r\n"},
    {"StrayCr", "on\re\n\r~x\n%\r\r\n"},
    {"CtrlZ", "one\n~\ntw\x1Ao\n~\n"},
    {"Line254", std::string(254, 'a') + "\n~\n"},
    {"Line255", std::string(255, 'a') + "\n~\n"},
    {"Line256", std::string(256, 'a') + "\n~\n"},
    {"Line255CrLf", std::string(255, 'a') + "\r\n%\r\n"},
    {"Line255WithCrs", std::string(200, 'a') + "\r\r\r" + std::string(55, 'b') + "\n~x\n"},
    {"TildeCutAt255", std::string(255, 'a') + "~\n%\n" + std::string(600, 'b')},
    {"Cyrillic", "Привет, мир\n~\nДо свидания\n"},
    {"Cjk", "日本語のテキスト\n%\n中文\n"},
    {"FourByte", "😀😀\n~😀\n"},
    {"LongUtf8Line", std::string(130, 'x') + "дддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддддд\n"},
    {"Bom", "\xEF\xBB\xBFtext\n~\n"},
    {"Overlong", "ab\xC0\xAF\n"},
    {"OverlongThree", "\xE0\x80\xAF\n"},
    {"Surrogate", "\xED\xA0\x80\n"},
    {"CutAtEnd", "ok\n\xE2\x82"},
    {"LoneContinuation", "a\x80\n"},
    {"PastU10FFFF", "\xF4\x90\x80\x80"},
    {"LeadF5", "\xF5\x80\x80\x80\n"},
    {"Cp1252", "M\xFCller \x80\n"},
    {"CutBeforeCtrlZ", "x\xE2\x82\x1A\xAC\n"},
    {"InvalidAfterCtrlZ", "ok\n\x1A\xFF\xFE"},
    // Each edge of the lead bytes' classes, the sequence complete and then text.
    {"LeastTwoByteLead", "\xC2\x80x\n"},
    {"TopOfTwoBytes", "\xDF\xBFx\n"},
    {"LeastThreeByteLead", "\xE0\xA0\x80x\n"},
    {"TopOfThreeBytes", "\xEF\xBF\xBFx\n"},
    {"LeastFourByteLead", "\xF0\x90\x80\x80x\n"},
    {"TopOfFourBytes", "\xF4\x8F\xBF\xBFx\n"},
    {"LeadC0", "\xC0\x80x\n"},
    {"LeadC1", "\xC1\xBFx\n"},
    {"LeadF5AfterText", "x\xF5\x80\x80\x80x\n"},
    {"LeadF8", "\xF8\x9F\x98\x80\n"},
    // A sequence cut short, or whole, in a chunk's last bytes before a chunk of ASCII: the
    // check of that chunk must look back at all three bytes before it.
    {"LeadBeforeAsciiChunk", "\xE9" + std::string(70, 'b') + "\n"},
    {"TwoOfThreeBeforeAsciiChunk", "\xE2\x82" + std::string(70, 'b') + "\n"},
    {"ThreeOfFourBeforeAsciiChunk", "\xF0\x9F\x98" + std::string(70, 'b') + "\n"},
    {"WholeBeforeAsciiChunk", "\xE2\x82\xAC" + std::string(70, 'b') + "\n"},
};

TTextKind KindOf(const TReferenceText& t) {
  return !t.High ? TTextKind::Ascii : t.Valid ? TTextKind::Utf8 : TTextKind::Cp1252;
}

// One input read in blocks of `block`: its pieces, its tally with the text check watching,
// the text check fed block by block, and skips to its first and last "~" separators.
void CheckInput(const std::string& bytes, std::size_t block) {
  const auto pieces = ReferencePieces(bytes);
  const TReferenceTally tally = ReferenceTally(pieces);
  const TReferenceText text = ReferenceText(bytes);
  const int fd = MemoryFile(bytes);
  ASSERT_GE(fd, 0);
  TPieceReader reader(fd, {}, block);
  ASSERT_TRUE(reader.Rewind());
  std::vector<std::string> read;
  char piece[PieceMax];
  while (const std::size_t n = reader.NextPiece(piece)) read.emplace_back(piece, n);
  EXPECT_EQ(read, pieces);

  ASSERT_TRUE(reader.Rewind());
  TTextCheck watched;
  reader.Watch(&watched);
  const TRecordTally scan = reader.Count();
  reader.Watch(nullptr);
  EXPECT_EQ(scan.Tildes, tally.Tildes);
  EXPECT_EQ(scan.Percents, tally.Percents);
  EXPECT_EQ(scan.Closings, tally.Closings);
  EXPECT_EQ(scan.AnyPiece, !pieces.empty());
  EXPECT_EQ(scan.LastIsTilde, tally.LastIsTilde);
  EXPECT_EQ(scan.AfterPercent, tally.AfterPercent);
  EXPECT_EQ(watched.Kind(), KindOf(text)) << "watching the scan";
  EXPECT_EQ(watched.LongLine(), text.LongLine) << "watching the scan";
  EXPECT_EQ(watched.Bom(), text.Bom) << "watching the scan";

  TTextCheck fed;
  for (std::size_t i = 0; i < bytes.size(); i += block) fed.Feed(bytes.data() + i, std::min(block, bytes.size() - i));
  EXPECT_EQ(fed.Kind(), KindOf(text)) << "fed";
  EXPECT_EQ(fed.LongLine(), text.LongLine) << "fed";
  EXPECT_EQ(fed.Bom(), text.Bom) << "fed";

  std::vector<std::size_t> afterTilde;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i][0] == '~') afterTilde.push_back(i + 1);
  for (const std::size_t k : {std::size_t{1}, afterTilde.size()}) {
    if (k == 0 || k > afterTilde.size()) continue;
    ASSERT_TRUE(reader.Rewind());
    EXPECT_EQ(reader.Skip(static_cast<std::int64_t>(k)).Tildes, static_cast<std::int64_t>(k));
    const std::size_t next = afterTilde[k - 1];
    EXPECT_EQ(std::string(piece, reader.NextPiece(piece)), next < pieces.size() ? pieces[next] : "") << "skip to " << k;
  }
  close(fd);
}

using BlockScan = TEachInstructionSet;

TEST_P(BlockScan, AgreesWithThePlainReaderAtEveryEdge) {
  // Offsets that put each case across the staged first chunk, the edge after it (a chunk of
  // 64 bytes, looking 8 back and 8 ahead) and the start of the data.
  std::vector<std::size_t> offsets;
  for (std::size_t offset = 0; offset <= 66; ++offset)
    if (offset <= 10 || offset >= 54) offsets.push_back(offset);
  for (const TScanCase& c : ScanCases) {
    for (const std::size_t offset : offsets) {
      // Once at the end of the data, once followed by itself.
      const std::string lead = offset == 0 ? "" : std::string(offset - 1, 'p') + "\n";
      for (const std::string& bytes : {lead + c.Bytes, lead + c.Bytes + c.Bytes}) {
        for (const std::size_t block : {1, 64, 65, 4096}) {
          SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(offset) + ", " + std::to_string(bytes.size()) +
                       " bytes in blocks of " + std::to_string(block));
          CheckInput(bytes, block);
          if (HasFailure()) return;
        }
      }
    }
  }
}

// Separators at every second byte of a whole block: each lane of the counts at its fullest.
TEST_P(BlockScan, CountsSeparatorsAtEveryOtherByte) {
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes += "~\n";
  for (const char* separator : {"~\n", "%\n"}) {
    std::string data;
    for (int i = 0; i < 40000; ++i) data += std::string("x\n") + separator;
    for (const std::string& input : {bytes, data}) {
      const TBlockScan scan = ScanBlock(input.data(), input.size(), false, std::numeric_limits<std::int64_t>::max(), nullptr);
      const TReferenceTally tally = ReferenceTally(ReferencePieces(input));
      EXPECT_EQ(scan.Tildes, tally.Tildes);
      EXPECT_EQ(scan.Percents, tally.Percents);
      EXPECT_EQ(scan.Closings, tally.Closings);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Instructions, BlockScan, EachInstructionSet, InstructionSetName);

}  // namespace
