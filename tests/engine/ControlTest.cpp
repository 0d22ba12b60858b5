// The control rule: what is left of escape sequences, overstrikes and control characters in
// the lines the loaders store, in either text, and Controls=keep giving the bytes back.
#include "engine/SharedState.h"
#include "engine/Signature.h"
#include "tests/engine/EngineTest.h"

namespace {

using TLines = std::vector<std::string>;

struct TControlCase {
  const char* Name;
  std::string File;  // the data file's bytes
  TLines Lines;      // the lines stored
};
void PrintTo(const TControlCase& c, std::ostream* os) { *os << c.Name; }
std::string CaseName(const ::testing::TestParamInfo<TControlCase>& info) { return info.param.Name; }

class TControlTest : public TEngineTest {
protected:
  void TearDown() override {
    Controls = TControls::Clean;
    Charset = TCharset::Auto;
    TEngineTest::TearDown();
  }
  // Loads `bytes` as the address file and as a one-record quote file.
  void Load(const std::string& bytes) {
    WriteBytes(Dir / "ZUBADR.TXT", bytes);
    WriteBytes(Dir / "ZUBDATA.TXT", bytes);
    FreeLineLists();
    LoadAddressFile();
    TQuoteRecord window;
    LoadQuoteFile(window, 0);
  }
};

class ControlRule : public TControlTest, public ::testing::WithParamInterface<TControlCase> {};

TEST_P(ControlRule, LeavesWhatTheEyeSees) {
  Load(GetParam().File);
  EXPECT_EQ(Texts(AddressLines), GetParam().Lines);
  EXPECT_EQ(Texts(QuoteLines), GetParam().Lines);
}

const std::string Long(250, 'a');

INSTANTIATE_TEST_SUITE_P(Cases, ControlRule, ::testing::Values(
  TControlCase{"Csi", "\x1b[1;33mGold\x1b[0m and \x1b[2Kplain\n", {"Gold and plain"}},
  TControlCase{"CsiWithIntermediate", "a\x1b[1 qb\x1b[?25lc\n", {"abc"}},
  TControlCase{"OscEndedByBel", "\x1b]0;window title\x07Text\n", {"Text"}},
  TControlCase{"OscEndedBySt", "\x1b]8;;http://x.example/\x1b\\link\x1b]8;;\x1b\\ here\n", {"link here"}},
  TControlCase{"OscOpenToTheLineEnd", "before\x1b]0;never ended\nnext line\n", {"before", "next line"}},
  TControlCase{"TwoByteEscapes", "\x1b" "7saved\x1b" "8 \x1b(Bset\x1b=\n", {"saved set"}},
  TControlCase{"BoldOverstrike", "B\bBo\bol\bld\bd\n", {"Bold"}},
  TControlCase{"UnderlineOverstrike", "_\bu_\bn_\bd x\b_\n", {"und x"}},
  TControlCase{"LaterCharacterShows", "a\bb\n", {"b"}},
  TControlCase{"BackspaceAtLineStart", "\bx\n", {"x"}},
  TControlCase{"UnderlineRunBeforeTheWord", "*_____\b\b\b\b\bnever*\n", {"*never*"}},
  TControlCase{"UnderlineRunAfterTheWord", "kids\b\b\b\b____!\n", {"kids!"}},
  TControlCase{"UnderscoreOverItself", "a_\b_b\n", {"a_b"}},
  TControlCase{"RunLongerThanWhatItCovers", "_____\b\b\b\b\bno\n", {"no___"}},
  TControlCase{"RunPastTheLineStart", "ab\b\b\b\bcd\n", {"cd"}},
  TControlCase{"BackspacesAtTheLineEnd", "abc\b\b\n", {"abc"}},
  TControlCase{"UnderlinedBlankShowsTheLaterOne", "a \b_b_\b c\n", {"a_b c"}},
  TControlCase{"OverstrikeAcrossAnEscape", "_\b\x1b[1mx\n", {"x"}},
  TControlCase{"Utf8Characters", "\xc3\xbc\b\xc3\xbc _\b\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\b\b__ a\b\xc3\xa9\n",
               {"\xc3\xbc \xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xc3\xa9"}},
  TControlCase{"BackspaceAfterThePieceCut", std::string(254, 'a') + "_\bx\n", {std::string(254, 'a') + "_", "x"}},
  TControlCase{"Bel", "ding\x07 dong\n", {"ding dong"}},
  TControlCase{"Del", "de\x7fl\n", {"del"}},
  TControlCase{"OtherC0KeepsTab", "a\x01\x02\tb\x0b\x0c\x1f\n", {"a\tb"}},
  TControlCase{"C1InUtf8", "caf\xc3\xa9 \xc2\x9b" "1m\xc2\x85x\n", {"caf\xc3\xa9 1mx"}},
  // The only control of its line, in the first eight bytes: no other byte sends the line to
  // the byte-by-byte look.
  TControlCase{"C1AloneInTheFirstBytes", "\xc2\x9b" "1mplain text that follows\n", {"1mplain text that follows"}},
  TControlCase{"Cp1252HighBytesStay", "\x80 and \x9b\n", {"\x80 and \x9b"}},
  TControlCase{"LoneEscAtLineEnd", "end\x1b\nnext\n", {"end", "next"}},
  TControlCase{"LoneEscAtFileEnd", "last\x1b", {"last"}},
  TControlCase{"EscBeforeControl", "a\x1b\x01" "b\n", {"ab"}},
  TControlCase{"TrailingSequenceLeavesNoBlanks", "text  \x1b[0m\n", {"text"}},
  TControlCase{"OnlyControlsLeaveAnEmptyLine", "\x1b[0m\nx\n", {"", "x"}},
  TControlCase{"ControlsPastTheFirstWords", std::string(21, 'p') + "\x07q" + std::string(9, 'r') + "\x7fs\xc2\x85t\n",
               {std::string(21, 'p') + "q" + std::string(9, 'r') + "st"}},
  TControlCase{"SequenceAcrossThePieceCut", Long + "\x1b[1;31mbc\n", {Long, "bc"}}),
  CaseName);

TEST_F(TControlTest, KeepGivesTheBytesBack) {
  Controls = TControls::Keep;
  Load("\x1b[1mB\bB\x07\x7f\n");
  EXPECT_EQ(Texts(AddressLines), TLines{"\x1b[1mB\bB\x07\x7f"});
  EXPECT_EQ(Texts(QuoteLines), TLines{"\x1b[1mB\bB\x07\x7f"});
}

TEST_F(TControlTest, Cp1252SettingKeepsHighBytesAsText) {
  Charset = TCharset::Cp1252;
  Load("caf\xc3\xa9 \xc2\x9b\n");
  EXPECT_EQ(Texts(QuoteLines), TLines{"caf\xc3\xa9 \xc2\x9b"});
}

// Separators are the bytes as they are: a "~" behind an escape sequence is text in the
// counting scan, and so in the draw.
TEST_F(TControlTest, SeparatorsAreToldFromTheBytesAsTheyAre) {
  WriteBytes(Dir / "ZUBDATA.TXT", "one\n\x1b[0m~\ntwo\n~\nthree\n");
  TQuoteRecord window;
  LoadRecord(window, 0, 2);
  EXPECT_EQ(window.RecordCount, 2);
  EXPECT_EQ(Texts(QuoteLines), (TLines{"one", "~", "two"}));
}

// The frame is measured on what is left, so it lines up.
TEST_F(TControlTest, FramesLineUp) {
  WriteBytes(Dir / "ZUBADR.TXT", "Ada\n");
  WriteBytes(Dir / "ZUBDATA.TXT", "\x1b[1;33mGold\x1b[0m\n");
  LoadAddressFile();
  TQuoteRecord window;
  LoadQuoteFile(window, 0);
  EXPECT_EQ(SignatureLines(AddressLines, QuoteLines, BoxPlusMinus),
            (TLines{"+------+", "| Ada  |", "+------+", "| Gold |", "+------+"}));
}

}  // namespace
