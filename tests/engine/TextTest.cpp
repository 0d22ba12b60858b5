// UTF-8 and Windows-1252 data files: which text a file holds, widths by display columns,
// tabs, the piece rule at characters and clusters, wrapping, line ends, and the layouts.

#include "engine/QuoteIndex.h"
#include "engine/Signature.h"
#include "engine/SignatureText.h"
#include "engine/TextCharset.h"
#include "owl/RecordingDC.h"
#include "tests/engine/EngineTest.h"

namespace {

using TLines = std::vector<std::string>;

class TTextTest : public TEngineTest {
protected:
  void TearDown() override {
    Charset = TCharset::Auto;
    WrapWidth = 0;
    LineEnds = TLineEnds::CrLf;
    TEngineTest::TearDown();
  }
  // Writes the two data files as they are given and loads them as the window does.
  void Use(const std::string& address, const std::string& quote) {
    WriteBytes(Dir / "ZUBADR.TXT", address);
    WriteBytes(Dir / "ZUBDATA.TXT", quote);
    FreeLineLists();
    LoadAddressFile();
    LoadQuoteFile(Window, 0);
  }
  TQuoteRecord Window;
};

struct TTextCase {
  const char* Name;
  std::string Address, Quote;  // file bytes
  TCharset Setting;
  int Wrap;
  int Box;
  TLines Lines;
};
void PrintTo(const TTextCase& c, std::ostream* os) { *os << c.Name; }

// The signature file's lines as UTF-8 text, as a terminal shows them.
std::string SignatureAsUtf8() {
  std::string text;
  ForEachSignatureFileLine(LineEnds == TLineEnds::Lf ? "\n" : "\r\n", [&](std::string_view line) { text += line; });
  return AsUtf8(text, SignatureIsUtf8());
}

class TextLayout : public TTextTest, public ::testing::WithParamInterface<TTextCase> {};

TEST_P(TextLayout, FramesLineUpByWhatTheEyeSees) {
  const TTextCase& c = GetParam();
  Charset = c.Setting;
  WrapWidth = c.Wrap;
  Use(c.Address, c.Quote);
  EXPECT_EQ(SignatureLines(AddressLines, QuoteLines, c.Box), c.Lines);
}

const auto Cp = TCharset::Cp1252;
const auto Auto = TCharset::Auto;
const auto Utf8 = TCharset::Utf8;

// The issue's own example, and the same blocks in every layout.
const std::string Zoe = "Zoë Müller <zoe@example.org>\n";
const std::string Wide = "Zoë Müller\n";
const std::string Cjk = "日本語 😀\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, TextLayout,
    ::testing::Values(
        TTextCase{"AccentsDashAndCurlyQuotes", Zoe, "naïve café — “quotes”\n", Auto, 0, 101,
                  {"+------------------------------+", "| Zoë Müller <zoe@example.org> |",
                   "+------------------------------+", "| naïve café — “quotes”        |",
                   "+------------------------------+"}},
        TTextCase{"WidePlusMinus", Wide, Cjk, Auto, 0, 101,
                  {"+------------+", "| Zoë Müller |", "+------------+", "| 日本語 😀  |", "+------------+"}},
        TTextCase{"WideStar", Wide, Cjk, Auto, 0, 102,
                  {"**************", "* Zoë Müller *", "**************", "* 日本語 😀 **", "**************"}},
        TTextCase{"WideTilde", Wide, Cjk, Auto, 0, 103,
                  {"´~~~~~~~~~~~~`", "| Zoë Müller |", "|~~~~~~~~~~~~|", "| 日本語 😀  |", "`~~~~~~~~~~~~´"}},
        TTextCase{"WideRaw", Wide, Cjk, Auto, 0, 104, {" ", "Zoë Müller", " ", "日本語 😀"}},
        TTextCase{"WidePlate", Wide, Cjk, Auto, 0, 105,
                  {"[]----------[]", "| Zoë Müller |", "+------------+", "| 日本語 😀  |", "[]----------[]"}},
        TTextCase{"WideTwoLines", Wide, Cjk, Auto, 0, 106, {"----------", "Zoë Müller", " ", "日本語 😀", "----------"}},
        TTextCase{"WideThreeLines", Wide, Cjk, Auto, 0, 107,
                  {"==========", "Zoë Müller", "----------", "日本語 😀", "=========="}},
        TTextCase{"PrecomposedAndCombiningAcute", "ab\n", "caf\xC3\xA9\ncafe\xCC\x81\n", Auto, 0, 101,
                  {"+------+", "| ab   |", "+------+", "| caf\xC3\xA9 |", "| cafe\xCC\x81 |", "+------+"}},
        TTextCase{"WideAddressInTheStarBox", "日本語\n", "ab\n", Auto, 0, 102,
                  {"**********", "* 日本語 *", "**********", "* ab *****", "**********"}},
        TTextCase{"TabsAtSeveralColumns", "é\n", "\tx\na\tb\nabcdefg\th\nabcdefgh\ti\n", Auto, 0, 101,
                  {"+-------------------+", "| é                 |", "+-------------------+",
                   "|         x         |", "| a       b         |", "| abcdefg h         |",
                   "| abcdefgh        i |", "+-------------------+"}},
        TTextCase{"TabsExpandInRuledLayouts", "é\n", "a\tb\n", Auto, 0, 107,
                  {"=========", "é", "---------", "a       b", "========="}},
        TTextCase{"TabsExpandInSingleByteText", "ab\n", "a\tb\n", Auto, 0, 101,
                  {"+-----------+", "| ab        |", "+-----------+", "| a       b |", "+-----------+"}},
        TTextCase{"Cp1252BytesUnchanged", "M\xFCller\n", "Gr\xFC\xDF\n", Auto, 0, 103,
                  {"\xB4~~~~~~~~`", "| M\xFCller |", "|~~~~~~~~|", "| Gr\xFC\xDF   |", "`~~~~~~~~\xB4"}},
        TTextCase{"AsciiUnderAuto", "Bonn\n", "Good day\n", Auto, 0, 103,
                  {"\xB4~~~~~~~~~~`", "| Bonn     |", "|~~~~~~~~~~|", "| Good day |", "`~~~~~~~~~~\xB4"}},
        TTextCase{"AsciiUnderCp1252", "Bonn\n", "Good day\n", Cp, 0, 103,
                  {"\xB4~~~~~~~~~~`", "| Bonn     |", "|~~~~~~~~~~|", "| Good day |", "`~~~~~~~~~~\xB4"}},
        TTextCase{"AsciiUnderUtf8", "Bonn\n", "Good day\n", Utf8, 0, 103,
                  {"´~~~~~~~~~~`", "| Bonn     |", "|~~~~~~~~~~|", "| Good day |", "`~~~~~~~~~~´"}},
        TTextCase{"Utf8FileUnderCp1252IsBytes", "Zoë\n", "ab\n", Cp, 0, 101,
                  {"+------+", "| Zoë |", "+------+", "| ab   |", "+------+"}},
        TTextCase{"InvalidUtf8IsCp1252", "ab\n", "caf\xC3(\n", Auto, 0, 101,
                  {"+-------+", "| ab    |", "+-------+", "| caf\xC3( |", "+-------+"}},
        TTextCase{"InvalidUtf8ConvertedForAUtf8Signature", "ab\n", "caf\xC3(\n", Utf8, 0, 101,
                  {"+-------+", "| ab    |", "+-------+", "| cafÃ( |", "+-------+"}},
        TTextCase{"Cp1252QuoteBesideAUtf8Address", "Zoë\n", "M\xFCller \x80\n", Auto, 0, 101,
                  {"+----------+", "| Zoë      |", "+----------+", "| Müller € |", "+----------+"}},
        TTextCase{"ByteOrderMarkIsNoText", "\xEF\xBB\xBFZoë\n", "\xEF\xBB\xBF" "ab\n", Auto, 0, 101,
                  {"+-----+", "| Zoë |", "+-----+", "| ab  |", "+-----+"}},
        TTextCase{"WrapAtAWordBoundary", "Ada\n", "Well begun is half done.\n", Auto, 20, 101,
                  {"+---------------+", "| Ada           |", "+---------------+", "| Well begun is |",
                   "| half done.    |", "+---------------+"}},
        TTextCase{"WrapCutsAWordLongerThanTheRoom", "Ada\n", "Supercalifragilistic\n", Auto, 10, 101,
                  {"+--------+", "| Ada    |", "+--------+", "| Superc |", "| alifra |", "| gilist |",
                   "| ic     |", "+--------+"}},
        TTextCase{"WrapCutsWideCharactersWhole", "é\n", "日本語日本語\n", Auto, 9, 101,
                  {"+------+", "| é    |", "+------+", "| 日本 |", "| 語日 |", "| 本語 |", "+------+"}},
        TTextCase{"WrapFollowsAWiderAddress", "Zoë Müller <zoe>\n", "one two three four five six seven\n", Auto, 10,
                  101,
                  {"+------------------+", "| Zoë Müller <zoe> |", "+------------------+", "| one two three    |",
                   "| four five six    |", "| seven            |", "+------------------+"}},
        TTextCase{"WrapUnframed", "Ada\n", "one two three four\n", Auto, 10, 104, {" ", "Ada", " ", "one two", "three four"}},
        TTextCase{"WrapKeepsIndentAndShortLines", "Ada\n", "ok\n                -- Aristotle\n", Auto, 20, 101,
                  {"+------------------+", "| Ada              |", "+------------------+", "| ok               |",
                   "|     -- Aristotle |", "+------------------+"}}),
    [](const auto& c) { return std::string(c.param.Name); });

// The wrap of an indented line: the indent is kept where the line has text after it.
TEST(WrapText, BreaksAtSpacesAndKeepsIndent) {
  EXPECT_EQ(WrapText("  aa bb cc", 6, false), (TLines{"  aa", "bb cc"}));
  EXPECT_EQ(WrapText("aa  bb", 3, false), (TLines{"aa", "bb"}));
  EXPECT_EQ(WrapText("日本", 1, true), (TLines{"日", "本"}));  // a cluster wider than the room stands alone
  EXPECT_EQ(WrapText("", 5, true), (TLines{""}));
}

TEST(TextColumns, CountWhatTheEyeSees) {
  struct TCase {
    const char* Text;
    int Columns;
  };
  const TCase cases[] = {
      {"abc", 3},          {"caf\xC3\xA9", 4},  {"cafe\xCC\x81", 4}, {"日本語", 6}, {"😀", 2},
      {"a\xE2\x80\x8B" "b", 2}, {"ＡＢ", 4},   {"a\tb", 9},          {"\t", 8},     {"—“”", 3},
  };
  for (const TCase& c : cases) EXPECT_EQ(TextColumns(c.Text, true), c.Columns) << c.Text;
  EXPECT_EQ(TextColumns("caf\xC3\xA9", false), 5);  // single bytes: one each
  EXPECT_EQ(TextColumns("\xFC\tb", false), 9);      // but a tab, to the next multiple of 8
}

// A line longer than a piece is cut before the character or cluster that reaches past 255
// bytes; the plain rule (single bytes) still cuts at 255.
TEST_F(TTextTest, LongUtf8LinesAreCutAtClusters) {
  struct TCase {
    const char* Name;
    std::string Line;
    TLines Stored;
  };
  const std::string a254(254, 'a'), a253(253, 'a');
  const TCase cases[] = {
      {"two-byte character at 254", a254 + "\xC3\xA9" "bc", {a254, "\xC3\xA9" "bc"}},
      {"combining mark across 255", a253 + "e\xCC\x81" "z", {a253, "e\xCC\x81" "z"}},
      {"character ending at 255", a253 + "\xC3\xA9" "z", {a253 + "\xC3\xA9", "z"}},
      {"exactly 255 bytes", a253 + "\xC3\xA9", {a253 + "\xC3\xA9", ""}},
      {"three pieces", a254 + "日" + std::string(250, 'b') + "日日", {a254, "日" + std::string(250, 'b'), "日日"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Use(c.Line + "\n", "q\n");
    EXPECT_EQ(AddressText, TTextKind::Utf8);
    EXPECT_EQ(Texts(AddressLines), c.Stored);
  }
  Charset = TCharset::Cp1252;
  Use(a254 + "\xC3\xA9" "bc\n", "q\n");
  EXPECT_EQ(Texts(AddressLines), (TLines{a254 + "\xC3", "\xA9" "bc"}));
}

// The quote file read by the UTF-8 rule: counted, drawn and read the same way.
TEST_F(TTextTest, Utf8QuoteFileWithLongLinesAndAMark) {
  const std::string a254(254, 'a');
  WriteBytes(Dir / "ZUBADR.TXT", "x\n");
  WriteBytes(Dir / "ZUBDATA.TXT", "\xEF\xBB\xBF" "first\n~\n" + a254 + "\xC3\xA9" "~\n~\nlast\n");
  LoadAddressFile();
  LoadRecord(Window, 1, 3);
  EXPECT_EQ(Window.RecordCount, 3);
  EXPECT_EQ(QuoteText, TTextKind::Utf8);
  EXPECT_EQ(Texts(QuoteLines), (TLines{a254, "\xC3\xA9~"}));
  FreeLineLists();
  LoadRecord(Window, 0, 3);
  EXPECT_EQ(Texts(QuoteLines), TLines{"first"});
  FreeLineLists();
  LoadRecord(Window, 2, 3);
  EXPECT_EQ(Texts(QuoteLines), TLines{"last"});

  // A separator right after the mark is a separator.
  FreeLineLists();
  WriteBytes(Dir / "ZUBDATA.TXT", "\xEF\xBB\xBF~\nab\n");
  LoadRecord(Window, 1, 2);
  EXPECT_EQ(Window.RecordCount, 2);
  EXPECT_EQ(Texts(QuoteLines), TLines{"ab"});
}

// A quote file large enough for the quote index: what its text is survives the index, and an
// index written without looking at the text is not trusted for it.
TEST_F(TTextTest, TheQuoteIndexKeepsWhichTextTheFileHolds) {
  SetQuoteIndexDirectory((Dir / "cache").c_str());
  std::string filler;  // no line longer than a piece: the plain reader's way, which the index serves
  for (int i = 0; i < 20; ++i) filler += std::string(199, 'x') + "\n";
  std::string bytes;
  std::int64_t records = 0;
  for (; static_cast<std::int64_t>(bytes.size()) < IndexMinFileSize + 100000; ++records)
    bytes += "Zitat " + std::to_string(records) + " für Zoë\n" + filler + "~\n";
  WriteBytes(Dir / "ZUBDATA.TXT", bytes);
  StepPastRacyMargin();

  // Written under CP1252 (not looked at), then scanned again under auto, then taken from
  // the index that scan wrote.
  for (TCharset setting : {TCharset::Cp1252, TCharset::Auto, TCharset::Auto}) {
    Charset = setting;
    FreeLineLists();
    LoadRecord(Window, records - 1, records);
    EXPECT_EQ(Window.RecordCount, records);
    EXPECT_EQ(QuoteText, setting == TCharset::Auto ? TTextKind::Utf8 : TTextKind::Ascii);
    ASSERT_FALSE(Texts(QuoteLines).empty());
    EXPECT_EQ(Texts(QuoteLines)[0], "Zitat " + std::to_string(records - 1) + " für Zoë");
  }
  EXPECT_FALSE(std::filesystem::is_empty(Dir / "cache"));
  SetQuoteIndexDirectory(nullptr);
}

TEST(TextCheck, TellsUtf8FromCp1252WhereverBlocksAreCut) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    TTextKind Kind;
  };
  const TCase cases[] = {
      {"ASCII", "plain text\r\n", TTextKind::Ascii},
      {"UTF-8", "Zoë — 日本 😀\n", TTextKind::Utf8},
      {"Windows-1252", "M\xFCller \x80\n", TTextKind::Cp1252},
      {"cut sequence at the end", "caf\xC3", TTextKind::Cp1252},
      {"overlong form", "\xC0\xAF", TTextKind::Cp1252},
      {"surrogate", "\xED\xA0\x80", TTextKind::Cp1252},
      {"after a Ctrl-Z only", "ok\x1A\xFF\xFE", TTextKind::Ascii},
      {"mark only", "\xEF\xBB\xBF", TTextKind::Utf8},
  };
  for (const TCase& c : cases) {
    for (std::size_t block = 1; block <= 4; ++block) {
      TTextCheck check;
      for (std::size_t i = 0; i < c.Bytes.size(); i += block)
        check.Feed(c.Bytes.data() + i, std::min(block, c.Bytes.size() - i));
      EXPECT_EQ(check.Kind(), c.Kind) << c.Name << ", blocks of " << block;
    }
  }
}

// The file's bytes: UTF-8 text and LF line ends as set; the surface is told the text.
TEST_F(TTextTest, Utf8SignatureWithLfLineEnds) {
  LineEnds = TLineEnds::Lf;
  LeadingNL = 1;
  BoxType = 103;
  Use("Zoë\n", "日本\n");
  TRecordingDC dc;
  ASSERT_TRUE(ComposeSignature(dc, 1, Window));
  EXPECT_EQ(dc.GetTextCodePage(), CP_UTF8);
  const std::string file = "\n´~~~~~~`\n| Zoë  |\n|~~~~~~|\n| 日本 |\n`~~~~~~´\n";
  EXPECT_EQ(ReadBytes(Dir / "MYSIG.TXT"), file);
  EXPECT_EQ(SignatureAsUtf8(), file);

  // Single bytes: today's CR LF file, and its UTF-8 form for a terminal.
  LineEnds = TLineEnds::CrLf;
  Use("M\xFC\n", "ok\n");
  TRecordingDC single;
  ASSERT_TRUE(ComposeSignature(single, 1, Window));
  EXPECT_EQ(single.GetTextCodePage(), CP_ACP);
  EXPECT_EQ(ReadBytes(Dir / "MYSIG.TXT"), "\r\n\xB4~~~~`\r\n| M\xFC |\r\n|~~~~|\r\n| ok |\r\n`~~~~\xB4\r\n");
  EXPECT_EQ(SignatureAsUtf8(), "\r\n´~~~~`\r\n| Mü |\r\n|~~~~|\r\n| ok |\r\n`~~~~´\r\n");
}

// A signature wider than mail readers show gets a note under the record line, never in the file.
TEST_F(TTextTest, WideSignatureGetsANoteInThePreviewOnly) {
  LeadingNL = 0;
  Use(std::string(77, 'a') + "\n", "ok\n");  // 81 columns framed
  TRecordingDC dc;
  ASSERT_TRUE(ComposeSignature(dc, 1, Window));
  ASSERT_GE(dc.Calls.size(), 2u);
  EXPECT_EQ(dc.Calls[dc.Calls.size() - 2].Text, "    < ... selected record 1 from 1 ... >");
  EXPECT_EQ(dc.Calls.back().Text, "    ... [Widest line 81 columns: mail readers wrap lines over 80]");
  EXPECT_EQ(dc.Calls.back().Y, dc.Calls[dc.Calls.size() - 2].Y + 15);
  EXPECT_EQ(ReadBytes(Dir / "MYSIG.TXT").find("Widest"), std::string::npos);

  Use(std::string(76, 'a') + "\n", "ok\n");  // 80 columns: no note
  TRecordingDC narrow;
  ASSERT_TRUE(ComposeSignature(narrow, 0, Window));
  EXPECT_EQ(narrow.Calls.back().Text, "    < ... selected record 1 from 1 ... >");
}

}  // namespace
