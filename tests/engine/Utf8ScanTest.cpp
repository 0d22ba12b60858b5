// The reader by the cut at clusters against the rule's plain reader (ReferenceUtf8Pieces), over
// block sizes that put long lines at every kind of block edge; and a large file's records drawn
// through the count's block starts and through the quote index its load writes.
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/QuoteIndex.h"
#include "engine/TextCharset.h"
#include "tests/engine/EngineTest.h"
#include "tests/engine/ReaderCheck.h"

namespace {

struct TCase {
  const char* Name;
  std::string Bytes;
};

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string A253(253, 'a'), A254(254, 'a'), A255(255, 'a');
const std::string Acute = "\xCC\x81";  // a combining mark

// Lines of a piece or more, each between short lines and separators of both formats.
std::vector<TCase> Cases() {
  const std::string shortLines = "short line\n~\nzwei\n%\n";
  std::vector<TCase> cases = {
      {"ClusterAcrossThePieceEnd", A253 + "e" + Acute + "z" + Times("b", 200) + "\n"},
      {"OneClusterLongerThanAPiece", "x" + Times(Acute, 200) + "\n"},
      {"FourByteCharacters", Times("\xF0\x9F\x98\x80", 130) + "\n"},
      {"CjkLine", Times("\xE6\xBC\xA2", 300) + "\n"},
      {"CrLf", Times("\xD0\x96\r", 200) + "\r\n"},
      {"TildePieceByACut", A254 + "~" + Acute + "rest of it\n"},
      {"PercentPieceByACut", "%" + Times("y" + Acute, 150) + "\n"},
      {"TildeAfterAPiece", A255 + "~\n"},
      {"CutRightBeforeALineFeed", A254 + "\xC3\xA9\n"},
      {"ExactlyAPiece", A253 + "\xC3\xA9\n"},
      {"LastLineWithoutLineFeed", A254 + "\xC3\xA9" "end"},
  };
  for (TCase& c : cases) {
    std::string bytes;
    // The long line at shifting places, each after a run of a different length.
    for (int shift = 0; shift < 5; ++shift) bytes += std::string(1 + 37 * shift, 'k') + "\n" + shortLines + c.Bytes + "\n~\n";
    c.Bytes = bytes + shortLines + c.Bytes;
  }
  cases.push_back({"MarkAndALongFirstLine", "\xEF\xBB\xBF" + A254 + "\xC3\xA9~\n~\n" + Times("\xD0\x96", 140) + "\n%\nq\n"});
  cases.push_back({"MarkAndASeparator", "\xEF\xBB\xBF~\n" + A254 + "\xC3\xA9\n"});
  cases.push_back({"CtrlZInALongLine", A254 + "\xC3\xA9" + "ab\x1A" + A255 + "\n~\nx\n"});
  return cases;
}

class Utf8Scan : public TEachInstructionSet {};

TEST_P(Utf8Scan, FindsWhatThePieceReaderFinds) {
  for (const TCase& c : Cases()) {
    const int fd = MemoryFile(c.Bytes);
    ASSERT_GE(fd, 0);
    for (const std::size_t block : {1, 3, 64, 255, 256, 258, 259, 511, 4096})
      for (const TRecordFormat format : {TRecordFormat::Tilde, TRecordFormat::Percent})
        EXPECT_EQ(ReaderCheck::Mismatch(fd, {TPieceCut::Clusters, format}, block), "")
            << c.Name << ", blocks of " << block << (format == TRecordFormat::Percent ? ", %" : ", ~");
    close(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(Instructions, Utf8Scan, EachInstructionSet, InstructionSetName);

// A block start that the file's bytes do not show is refused: a piece that does not begin
// there, or a piece before it of another kind.
TEST(Utf8ScanPoint, IsHeldAgainstTheFile) {
  const std::string bytes = "~\n" + A254 + "\xC3\xA9" + "xyz\n" + std::string(100, 'q') + "\n";
  const int fd = MemoryFile(bytes);
  ASSERT_GE(fd, 0);
  TPieceReader reader(fd, ReaderCheck::Clusters);
  const auto seekTo = [&](const TScanPoint& p) {
    return PointShownByFile(fd, TPieceCut::Clusters, p) == TPointShown::Yes && reader.SeekTo(p);
  };
  TScanPoint point;
  point.Offset = 2 + 254 + 2;  // two bytes into the line's second piece, "\xC3\xA9xyz"
  point.Tally.AnyPiece = true;
  point.Tally.AfterPercent = false;
  point.Carry = 2;
  point.First = 'a';
  EXPECT_TRUE(seekTo(point));
  EXPECT_EQ(ReaderCheck::Next(reader), "\xC3\xA9xyz\n");
  point.Carry = 3;  // no piece begins there
  EXPECT_FALSE(seekTo(point));
  point.Carry = 2;
  point.Tally.LastIsTilde = true;  // the piece before is the line's first, no separator
  EXPECT_FALSE(seekTo(point));
  point.Offset = 2 + 10;  // inside the first piece of the line after "~": it comes after a separator
  point.Carry = 10;
  EXPECT_TRUE(seekTo(point));
  EXPECT_EQ(ReaderCheck::Next(reader), A254);
  close(fd);
}

// A quote file large enough for the index, with long lines across block starts: its records
// drawn from the first load's block starts and from the index, as the plain reader reads them.
class TLargeUtf8File : public TEngineTest {};

TEST_F(TLargeUtf8File, RecordsFromTheScanAndFromTheIndexAreThePlainReaders) {
  SetQuoteIndexDirectory((Dir / "cache").c_str());
  std::string bytes;
  const std::string filler = Times("Цитата номер\n", 150);
  for (int i = 0; static_cast<std::int64_t>(bytes.size()) < IndexMinFileSize + 200000; ++i) {
    bytes += "Zitat " + std::to_string(i) + "\n" + filler;
    // a long line across every third block start
    if (i % 3 == 0) {
      const std::int64_t edge = (static_cast<std::int64_t>(bytes.size()) / 65536 + 1) * 65536;
      const std::int64_t room = edge - static_cast<std::int64_t>(bytes.size());
      if (room > 300) bytes += std::string(static_cast<std::size_t>(room - 300), 'f') + "\n";
      bytes += Times("\xE6\xBC\xA2", 84) + "ab~" + Acute + Times("\xE6\xBC\xA2", 50) + "\n";  // a "~" piece by the cut
    }
    bytes += "~\n";
  }
  WriteBytes(Dir / "ZUBDATA.TXT", bytes);
  const auto records = ReferenceRecords(ReferenceUtf8Pieces(bytes));
  StepPastRacyMargin();
  const auto count = static_cast<std::int64_t>(records.size());
  for (const bool indexed : {false, true}) {
    SetQuoteIndexDirectory(indexed ? (Dir / "cache").c_str() : "");
    for (std::int64_t r = 0; r < count; r += 1 + count / 60) {
      FreeLineLists();
      TQuoteRecord window;
      LoadRecord(window, r, count);
      ASSERT_EQ(window.RecordCount, count);
      EXPECT_EQ(Texts(QuoteLines), records[static_cast<std::size_t>(r)]) << "record " << r << (indexed ? ", indexed" : "");
    }
  }
  // "CP1252" reads the file by the plain rule, whose pieces and count differ: the index of the
  // UTF-8 rule's counts is not taken for it.
  Charset = TCharset::Cp1252;
  FreeLineLists();
  TQuoteRecord window;
  LoadQuoteFile(window, 1);
  EXPECT_EQ(window.RecordCount, static_cast<std::int64_t>(ReferenceRecords(bytes).size()));
  EXPECT_NE(window.RecordCount, count);
  Charset = TCharset::Auto;
  SetQuoteIndexDirectory(nullptr);
}

// The same for a file read after its byte-order mark: its index counts without the mark, which
// "CP1252" reads as text; and the index "CP1252" writes, its text not looked at, is not taken
// when the text is looked at again.
TEST_F(TLargeUtf8File, AnIndexCountedAfterTheMarkIsNotTakenForCp1252) {
  SetQuoteIndexDirectory((Dir / "cache").c_str());
  std::string bytes = "\xEF\xBB\xBF~\n";  // a separator after the mark; text before it without
  while (static_cast<std::int64_t>(bytes.size()) < IndexMinFileSize + 200000) bytes += "Zoë\n" + std::string(2000, 'x') + "\n~\n";
  WriteBytes(Dir / "ZUBDATA.TXT", bytes);
  StepPastRacyMargin();
  const auto plain = static_cast<std::int64_t>(ReferenceRecords(bytes).size());
  for (const TCharset setting : {TCharset::Auto, TCharset::Auto, TCharset::Cp1252, TCharset::Auto}) {
    Charset = setting;
    FreeLineLists();
    TQuoteRecord window;
    LoadQuoteFile(window, 1);
    EXPECT_EQ(window.RecordCount, setting == TCharset::Cp1252 ? plain : plain + 1);
  }
  Charset = TCharset::Auto;
  SetQuoteIndexDirectory(nullptr);
}

}  // namespace
