// The built program on UTF-8 data files, as a mail client's hook runs it: the signature file's
// bytes with the Charset and LineEnds settings, and what AUTO and PRINT show on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;

// `settings` is appended inside [Config], so each setting must end with its own line end.
// LeadingNL=0 lets the expected files begin with the frame itself.
void WriteSetup(const TTempDir& dir, int boxType, const std::string& settings, const std::string& address,
                const std::string& quotes) {
  WriteBytes(dir / "ZUB.INI",
             "[Config]\r\nBoxType=" + std::to_string(boxType) + "\r\nLeadingNL=0\r\n" + settings);
  WriteBytes(dir / "ZUBADR.TXT", address);
  WriteBytes(dir / "ZUBDATA.TXT", quotes);
}

// 28 columns wide, the widest line of either text, so it sets the frame: 28 dashes or tildes plus
// one for the blank on each side make 30.
const std::string Address = "Zoë Müller <zoe@example.org>\r\n";
// Its second line is 9 columns, not 5: the three CJK characters and the emoji take two each, so 19
// blanks pad it to 28.
const std::string Quote = "naïve café — “quotes”\r\n日本語 😀\r\n";

struct TBytesCase {
  const char* Name;
  int BoxType;
  std::string Settings, Address, Quote;
  std::string File;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the object's raw
// bytes.
void PrintTo(const TBytesCase& c, std::ostream* os) { *os << c.Name; }

class TextFile : public testing::TestWithParam<TBytesCase> {};

TEST_P(TextFile, WritesTheseBytes) {
  const TBytesCase& c = GetParam();
  TTempDir dir;
  WriteSetup(dir, c.BoxType, c.Settings, c.Address, c.Quote);
  const TRunResult r = RunProgram(Program, {"SILENT"}, dir.Path.string());
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), c.File);
}

// Where LineEnds is absent the expected rows end in CR LF. With ASCII data, only the UTF-8 corners
// show that the Charset setting was obeyed. A lone FC byte is not valid UTF-8, so the Müller case
// without a Charset keeps single bytes, corner B4 included. WrapWidth counts the frame: 16 less 4
// for borders and blanks leaves 12 columns, so "Well begun is" (13) breaks before "is".
INSTANTIATE_TEST_SUITE_P(
    Settings, TextFile,
    testing::Values(
        TBytesCase{"Utf8WithLf", 103, "Charset=UTF-8\r\nLineEnds=LF\r\n", Address, Quote,
                   "´~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~`\n"
                   "| Zoë Müller <zoe@example.org> |\n"
                   "|~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~|\n"
                   "| naïve café — “quotes”        |\n"
                   "| 日本語 😀                    |\n"
                   "`~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~´\n"},
        TBytesCase{"AutoFindsUtf8", 105, "", Address, Quote,
                   "[]----------------------------[]\r\n"
                   "| Zoë Müller <zoe@example.org> |\r\n"
                   "+------------------------------+\r\n"
                   "| naïve café — “quotes”        |\r\n"
                   "| 日本語 😀                    |\r\n"
                   "[]----------------------------[]\r\n"},
        TBytesCase{"AsciiUnderUtf8", 103, "Charset=utf-8\r\n", "Elm Rd.\r\n", "Good day\r\n",
                   "´~~~~~~~~~~`\r\n| Elm Rd.  |\r\n|~~~~~~~~~~|\r\n| Good day |\r\n`~~~~~~~~~~´\r\n"},
        TBytesCase{"Cp1252AsToday", 103, "", "M\xFCller\r\n", "Gr\xFC\xDF\r\n",
                   "\xB4~~~~~~~~`\r\n| M\xFCller |\r\n|~~~~~~~~|\r\n| Gr\xFC\xDF   |\r\n`~~~~~~~~\xB4\r\n"},
        TBytesCase{"WrappedToAWidth", 101, "WrapWidth=16\r\nLineEnds=LF\r\n", "Ada\n", "Well begun is half done.\n",
                   "+------------+\n| Ada        |\n+------------+\n| Well begun |\n| is half    |\n"
                   "| done.      |\n+------------+\n"}),
    [](const auto& p) { return std::string(p.param.Name); });

// Without a display AUTO prints the quote as text, converted from Windows-1252 when the
// signature is UTF-8; PRINT in a UTF-8 locale gives the signature as the file has it.
TEST(TextOnTheTerminal, AutoAndPrintShowTheCharacters) {
  TTempDir dir;
  WriteSetup(dir, 101, "LineEnds=LF\r\n", Address, Quote);
  TRunResult r = RunProgram(Program, {"AUTO"}, dir.Path.string());
  EXPECT_EQ(r.Status, 0) << r.Err;
  // The line feed right after the closing quote mark rules out a framed row, which would have
  // padding and a bar there.
  EXPECT_NE(r.Out.find("naïve café — “quotes”\n日本語 😀\n"), std::string::npos) << r.Out;

  r = RunProgram(Program, {"PRINT"}, dir.Path.string(), {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, ReadBytes(dir / "MYSIG.TXT"));

  WriteBytes(dir / "ZUBDATA.TXT", "Gr\xFC\xDF \x80\r\n");  // beside the UTF-8 address
  r = RunProgram(Program, {"AUTO"}, dir.Path.string());
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("Grüß €\n"), std::string::npos) << r.Out;
  // "Grüß €" is 6 columns, so 22 blanks fill it to the address's 28; counting UTF-8 bytes instead
  // would misplace the bar.
  EXPECT_NE(ReadBytes(dir / "MYSIG.TXT").find("| Grüß €" + std::string(28 - 6, ' ') + " |\n"), std::string::npos);
}

}  // namespace
