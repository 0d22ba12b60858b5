// Tabs as a terminal shows them: in every layout but Raw a tab becomes spaces up to the next
// multiple of 8, counted from the start of the line's text, whatever the text's character set,
// so that frames and rules line up; Raw keeps its tabs. The fit limits count the same columns.
#include "engine/QuoteFit.h"
#include "engine/Signature.h"
#include "engine/SignatureText.h"
#include "engine/TextCharset.h"
#include "tests/engine/EngineTest.h"

namespace {

using TLines = std::vector<std::string>;

std::string N(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }

class TTabTest : public TEngineTest {
protected:
  void TearDown() override {
    Charset = TCharset::Auto;
    WrapWidth = MaxColumns = 0;
    TEngineTest::TearDown();
  }
  void Use(const std::string& address, const std::string& quote) {
    WriteBytes(Dir / "ZUBADR.TXT", address);
    WriteBytes(Dir / "ZUBDATA.TXT", quote);
    FreeLineLists();
    LoadAddressFile();
    TQuoteRecord window;
    LoadQuoteFile(window, 0);
  }
};

// An attribution indented by tabs, as the fortune collections write it, beside an ASCII, a
// Windows-1252 and a UTF-8 address. "ab\tc" takes 9 columns, "\t\t-- T" 20.
const std::string Quote = "ab\tc\n\t\t-- T\n";
const std::string Tabbed = "ab      c", Attribution = N(16, ' ') + "-- T";

struct TTabCase {
  const char* Name;
  std::string Address;  // file bytes
  TCharset Setting;
  int Box;
  TLines Lines;  // in the signature's text
};
void PrintTo(const TTabCase& c, std::ostream* os) { *os << c.Name; }

class TabLayout : public TTabTest, public ::testing::WithParamInterface<TTabCase> {};

TEST_P(TabLayout, ExpandsTabsButInRaw) {
  const TTabCase& c = GetParam();
  Charset = c.Setting;
  Use(c.Address, Quote);
  EXPECT_EQ(SignatureLines(AddressLines, QuoteLines, c.Box), c.Lines);
}

const auto Auto = TCharset::Auto;
const std::string Frame = "+" + N(22, '-') + "+";

INSTANTIATE_TEST_SUITE_P(
    Tabs, TabLayout,
    ::testing::Values(
        TTabCase{"AsciiPlusMinus", "Ada\n", Auto, 101,
                 {Frame, "| Ada" + N(17, ' ') + " |", Frame, "| " + Tabbed + N(11, ' ') + " |", "| " + Attribution + " |", Frame}},
        TTabCase{"AsciiStar", "Ada\n", Auto, 102,
                 {N(24, '*'), "* Ada " + N(18, '*'), N(24, '*'), "* " + Tabbed + " " + N(12, '*'),
                  "* " + Attribution + " *", N(24, '*')}},
        TTabCase{"Cp1252Tilde", "M\xFC\tx\n", Auto, 103,
                 {"\xB4" + N(22, '~') + "`", "| M\xFC      x" + N(11, ' ') + " |", "|" + N(22, '~') + "|",
                  "| " + Tabbed + N(11, ' ') + " |", "| " + Attribution + " |", "`" + N(22, '~') + "\xB4"}},
        TTabCase{"Cp1252SettingPlate", "M\xFCller\n", TCharset::Cp1252, 105,
                 {"[]" + N(20, '-') + "[]", "| M\xFCller" + N(14, ' ') + " |", Frame, "| " + Tabbed + N(11, ' ') + " |",
                  "| " + Attribution + " |", "[]" + N(20, '-') + "[]"}},
        TTabCase{"Utf8TwoLines", "Zoë\t<z>\n", Auto, 106, {N(20, '-'), "Zoë     <z>", " ", Tabbed, Attribution, N(20, '-')}},
        TTabCase{"Utf8SettingThreeLines", "Ada\n", TCharset::Utf8, 107,
                 {N(20, '='), "Ada", N(20, '-'), Tabbed, Attribution, N(20, '=')}},
        TTabCase{"RawKeepsTabsInSingleBytes", "A\tda\n", Auto, 104, {" ", "A\tda", " ", "ab\tc", "\t\t-- T"}},
        TTabCase{"RawKeepsTabsInUtf8", "Zoë\t<z>\n", Auto, 104, {" ", "Zoë\t<z>", " ", "ab\tc", "\t\t-- T"}}),
    [](const auto& c) { return std::string(c.param.Name); });

// A wrapped single-byte quote is cut by the columns its tabs take, and its parts hold no tab.
TEST_F(TTabTest, WrapCountsTabColumnsInSingleBytes) {
  WrapWidth = 16;
  Use("Ada\n", "a\tb\tcd\n");
  EXPECT_EQ(SignatureLines(AddressLines, QuoteLines, BoxPlusMinus),
            (TLines{"+-----------+", "| Ada       |", "+-----------+", "| a       b |", "| cd        |",
                    "+-----------+"}));
}

// MaxColumns counts a single-byte tab as the columns it shows: "\t\t-- T" is 20 wide, not 6.
TEST_F(TTabTest, FitLimitCountsTabColumns) {
  BoxType = BoxThreeLines;
  Use("Ada\n", Quote);
  MaxColumns = 19;
  EXPECT_FALSE(QuoteFits(QuoteLines));
  MaxColumns = 20;
  EXPECT_TRUE(QuoteFits(QuoteLines));
}

}  // namespace
