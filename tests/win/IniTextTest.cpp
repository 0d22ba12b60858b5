// The in-memory reader and editor of initialization-file text, case by case.
#include "win/IniText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Checks functions that take the whole text of an initialization file and return a value found in
// it or an edited copy. Two constant tables carry most cases: one pairs a text and a lookup with
// the expected value, the other pairs a text and an edit with the exact bytes expected afterwards.
// The tests after them cover number parsing, reading back what was written, refused input,
// deletion, and very large or random text. No test changes shared data, so they can run in any
// order, and SCOPED_TRACE names the failing row.
struct TReadCase {
  const char* Why;
  // A std::string rather than a char pointer, so that a row can hold a NUL. That row passes the
  // length 17: 10 bytes for the section line, then "Key=a", the NUL and "b"; its line end is cut
  // off.
  std::string Text;
  const char* Section;
  const char* Key;
  // Keeps a missing key apart from an empty value: "Key=" expects "", while a line "Key" without
  // "=" expects nothing.
  std::optional<std::string> Expected;  // nothing: the key is missing
};

// The rows fix the order of reading a value: split at the first "=", trim the blanks, then take
// off one matching pair of quotes. For "Key=  'x y'  " trimming leaves 'x y' in its quotes, and
// removing those gives x y. Blanks inside the quotes survive, as in " a b ". Space, tab and
// vertical tab count as blanks in the text, but around the arguments only spaces are dropped.
const TReadCase ReadCases[] = {
    {"plain", "[Config]\r\nBoxType=102\r\n", "Config", "BoxType", "102"},
    {"section and key names ignore case", "[config]\r\nBOXTYPE=102\r\n", "CONFIG", "boxtype", "102"},
    {"names of the ANSI code page ignore case", "[\xC4rger]\r\n\xD6l=1\r\n", "\xE4rger", "\xF6l", "1"},
    {"blanks around key and value", "[Config]\r\n \t Key \t= \t a b \t\r\n", "Config", "Key", "a b"},
    {"vertical tabs are blanks too", "[\vConfig\v]\r\n\vKey\v=\va\vb\v\r\n", "Config", "Key", "a\vb"},
    {"spaces around the arguments are ignored", "[Config]\r\nKey=v\r\n", "  Config ", " Key  ", "v"},
    {"tabs around the arguments are not", "[Config]\r\nKey=v\r\n", "Config", "\tKey", std::nullopt},
    {"blanks before and inside the brackets", "  [ Config ]\r\nKey=v\r\n", "Config", "Key", "v"},
    {"the rest of a section line does not count", "[Config] ; more]\r\nKey=v\r\n", "Config", "Key", "v"},
    {"a section name ends at the first bracket", "[Con]fig]\r\nKey=v\r\n", "Con", "Key", "v"},
    {"outer double quotes removed", "[Config]\r\nKey=\" a b \"\r\n", "Config", "Key", " a b "},
    {"outer single quotes removed", "[Config]\r\nKey='x'\r\n", "Config", "Key", "x"},
    {"only one pair of quotes removed", "[Config]\r\nKey=\"\"x\"\"\r\n", "Config", "Key", "\"x\""},
    {"quotes that do not match stay", "[Config]\r\nKey=\"x'\r\n", "Config", "Key", "\"x'"},
    {"a lone quote stays", "[Config]\r\nKey=\"\r\n", "Config", "Key", "\""},
    {"quotes trimmed first, then removed", "[Config]\r\nKey=  'x y'  \r\n", "Config", "Key", "x y"},
    {"a comment line is no key", "[Config]\r\n;Key=1\r\nKey=2\r\n", "Config", "Key", "2"},
    {"a comment line is found under no name", "[Config]\r\n;Key=1\r\n", "Config", ";Key", std::nullopt},
    {"an indented comment line is no key", "[Config]\r\n  ;Key=1\r\n", "Config", "Key", std::nullopt},
    {"a later semicolon is part of the value", "[Config]\r\nKey=a ; b\r\n", "Config", "Key", "a ; b"},
    {"a hash is no comment", "[Config]\r\n#Key=1\r\n", "Config", "#Key", "1"},
    {"key= is an empty text", "[Config]\r\nKey=\r\n", "Config", "Key", ""},
    {"key= with blanks is an empty text", "[Config]\r\nKey=   \r\n", "Config", "Key", ""},
    {"only the first = splits", "[Config]\r\nKey=a=b\r\n", "Config", "Key", "a=b"},
    {"missing key", "[Config]\r\nOther=1\r\n", "Config", "Key", std::nullopt},
    {"missing section", "[Other]\r\nKey=1\r\n", "Config", "Key", std::nullopt},
    {"keys before any section belong to none", "Key=1\r\n[Config]\r\n", "Config", "Key", std::nullopt},
    {"a key of the next section is not ours", "[Config]\r\n[Next]\r\nKey=1\r\n", "Config", "Key", std::nullopt},
    {"first of duplicate keys wins", "[Config]\r\nKey=1\r\nkey=2\r\n", "Config", "Key", "1"},
    {"only the first of duplicate sections", "[Config]\r\nA=1\r\n[Config]\r\nKey=2\r\n", "Config", "Key", std::nullopt},
    {"LF line ends", "[Config]\nA=1\nKey=2\n", "Config", "Key", "2"},
    {"CR line ends", "[Config]\rA=1\rKey=2\r", "Config", "Key", "2"},
    {"mixed line ends", "[Config]\r\nA=1\rB=2\nKey=3", "Config", "Key", "3"},
    {"last line without a line end", "[Config]\r\nKey=v", "Config", "Key", "v"},
    {"a line without = is no key", "[Config]\r\nKey\r\n", "Config", "Key", std::nullopt},
    {"a byte-order mark is skipped", "\xEF\xBB\xBF[Config]\r\nKey=v\r\n", "Config", "Key", "v"},
    {"a NUL inside a value is kept as a byte", std::string("[Config]\r\nKey=a\0b\r\n", 17), "Config", "Key",
     std::string("a\0b", 3)},
    {"empty text", "", "Config", "Key", std::nullopt},
};

TEST(IniTextRead, TableOfCases) {
  for (const TReadCase& c : ReadCases) {
    SCOPED_TRACE(c.Why);
    const auto found = IniFindValue(c.Text, c.Section, c.Key);
    // ASSERT ends the whole test at the first row where presence differs, so later rows do not run
    // then; it also guards the comparison of the values below.
    ASSERT_EQ(found.has_value(), c.Expected.has_value());
    if (found) {
      // Compared as std::string, so the length counts and a byte after a NUL is not overlooked.
      EXPECT_EQ(std::string(*found), *c.Expected);
    }
  }
}

// Reading takes one optional sign, then an optional 0x, then digits up to the first character that
// is none; if no digit was read, the result is 0.
TEST(IniTextRead, IntegerRules) {
  struct TCase {
    const char* Text;
    UINT Expected;
  };
  // Values wrap modulo 4294967296. So 4294967297 gives 1, and its negative gives the UINT of -1,
  // which is 4294967295. "0x1G" stops at the G with 1, "+-1" has no digit after its one sign and
  // gives 0, and "019" is decimal 19.
  const TCase cases[] = {
      {"102", 102},
      {"102abc", 102},
      {"-13", static_cast<UINT>(-13)},
      {"0", 0},
      {"007", 7},
      {"abc", 0},
      {"+5", 5},
      {"+1", 1},
      {"+-1", 0},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-0x10", static_cast<UINT>(-16)},
      {"+0x10", 16},
      {"0x", 0},
      {"0x1G", 1},
      {"0xFFFFFFFF", 4294967295u},
      {"0x100000001", 1},  // hexadecimal wraps too
      {"019", 19},         // a leading zero is no octal
      {"-", 0},
      {"- 5", 0},
      {" 5", 0},  // values arrive trimmed: a blank here is no digit
      {"4294967295", 4294967295u},
      {"4294967296", 0},  // wraps rather than clamps
      {"4294967297", 1},
      {"-4294967297", static_cast<UINT>(-1)},
      {"99999999999999999999", 1661992959u},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(IniIntValue(c.Text), c.Expected);
  }
}

struct TWriteCase {
  const char* Why;
  std::string Before;
  const char* Section;
  const char* Key;
  const char* Value;
  std::string After;
};

// A replaced value leaves the rest of its line alone, including the key's spelling, the blanks and
// the line end. Lines that are added end in CR LF even in an LF file, and an unterminated line is
// ended first. A new key goes right behind the last key of its section, or behind the section line
// if there is none, so closing comments and empty lines stay below it. Quotes are put around a
// value only where reading would otherwise strip something: " a " with its blanks is written in
// double quotes, ;#x is not.
const TWriteCase WriteCases[] = {
    {"new text", "", "Config", "Key", "Value", "[Config]\r\nKey=Value\r\n"},
    {"new section appended without a blank line", "[Other]\r\nA=1\r\n", "Config", "Key", "v",
     "[Other]\r\nA=1\r\n[Config]\r\nKey=v\r\n"},
    {"unterminated last line ended first", "[Other]\r\nA=1", "Config", "Key", "v",
     "[Other]\r\nA=1\r\n[Config]\r\nKey=v\r\n"},
    {"new section after a LF file", "[Other]\nA=1\n", "Config", "Key", "v", "[Other]\nA=1\n[Config]\r\nKey=v\r\n"},
    {"new key after the last key of its section", "[Config]\r\nA=1\r\nB=2\r\n[Next]\r\nC=3\r\n", "Config", "Key",
     "v", "[Config]\r\nA=1\r\nB=2\r\nKey=v\r\n[Next]\r\nC=3\r\n"},
    {"new key before comment lines that end the section", "[Config]\r\nA=1\r\n; end\r\n\r\n[Next]\r\n",
     "Config", "Key", "v", "[Config]\r\nA=1\r\nKey=v\r\n; end\r\n\r\n[Next]\r\n"},
    {"comment lines holding = are no keys either", "[Config]\r\nA=1\r\n; x=y\r\n", "Config", "Key", "v",
     "[Config]\r\nA=1\r\nKey=v\r\n; x=y\r\n"},
    {"new key in a section without keys", "[Config]\r\n; note\r\n", "Config", "Key", "v",
     "[Config]\r\nKey=v\r\n; note\r\n"},
    {"new key after an unterminated last key", "[Config]\r\nA=1", "Config", "Key", "v",
     "[Config]\r\nA=1\r\nKey=v\r\n"},
    {"new key after an unterminated section line", "[Config]", "Config", "Key", "v", "[Config]\r\nKey=v\r\n"},
    {"new key into the first of duplicate sections", "[Config]\r\nA=1\r\n[Config]\r\nB=2\r\n", "Config", "Key",
     "v", "[Config]\r\nA=1\r\nKey=v\r\n[Config]\r\nB=2\r\n"},
    {"existing key keeps spelling and place", "[config]\r\nA=1\r\nboxTYPE=101\r\nZ=9\r\n", "Config", "BoxType",
     "107", "[config]\r\nA=1\r\nboxTYPE=107\r\nZ=9\r\n"},
    {"blanks around an existing value stay", "[Config]\r\n  Key = old \t\r\n", "Config", "Key", "new",
     "[Config]\r\n  Key = new \t\r\n"},
    {"an existing quoted value is replaced whole", "[Config]\r\nKey=\"old\"\r\n", "Config", "Key", "new",
     "[Config]\r\nKey=new\r\n"},
    {"a replaced value on an unterminated last line is ended", "[Config]\r\nA=1\r\nKey=old", "Config", "Key",
     "new", "[Config]\r\nA=1\r\nKey=new\r\n"},
    {"so are the blanks after it", "[Config]\nKey=old \t", "Config", "Key", "new", "[Config]\nKey=new \t\r\n"},
    {"spaces around the arguments are stripped", "[Config]\r\nA=1\r\n", " Config ", "  Key ", "v",
     "[Config]\r\nA=1\r\nKey=v\r\n"},
    {"a new section's name without its spaces", "", "  New ", " Key", "v", "[New]\r\nKey=v\r\n"},
    {"an existing key found through spaced arguments", "[Config]\r\nKey=1\r\n", " Config", "Key ", "2",
     "[Config]\r\nKey=2\r\n"},
    {"a value with vertical tabs at its ends is quoted", "", "Config", "Key", "\va\v", "[Config]\r\nKey=\"\va\v\"\r\n"},
    {"an existing empty value", "[Config]\r\nKey=\r\n", "Config", "Key", "v", "[Config]\r\nKey=v\r\n"},
    {"only the first of duplicate keys changes", "[Config]\r\nKey=1\r\nKey=2\r\n", "Config", "Key", "3",
     "[Config]\r\nKey=3\r\nKey=2\r\n"},
    {"LF and CR line ends stay", "[Config]\nKey=1\rZ=2\n", "Config", "Key", "77", "[Config]\nKey=77\rZ=2\n"},
    {"an empty value", "[Config]\r\nKey=1\r\n", "Config", "Key", "", "[Config]\r\nKey=\r\n"},
    {"byte-order mark kept", "\xEF\xBB\xBF[Config]\r\nKey=1\r\n", "Config", "Key", "2",
     "\xEF\xBB\xBF[Config]\r\nKey=2\r\n"},
    {"byte-order mark alone", "\xEF\xBB\xBF", "Config", "Key", "v", "\xEF\xBB\xBF[Config]\r\nKey=v\r\n"},
    {"a value with blanks at its ends is quoted", "", "Config", "Key", " a ", "[Config]\r\nKey=\" a \"\r\n"},
    {"a value in quotes of its own is quoted", "", "Config", "Key", "'a'", "[Config]\r\nKey=\"'a'\"\r\n"},
    {"a semicolon or hash value is written as it is", "", "Config", "Key", ";#x", "[Config]\r\nKey=;#x\r\n"},
    {"other sections, comments and garbage stay", "junk\x01\r\n; c\r\n[A]\r\nx\r\n[Config]\r\nKey=1\r\n", "Config",
     "Key", "2", "junk\x01\r\n; c\r\n[A]\r\nx\r\n[Config]\r\nKey=2\r\n"},
};

TEST(IniTextWrite, ByteExactTableOfCases) {
  for (const TWriteCase& c : WriteCases) {
    SCOPED_TRACE(c.Why);
    const auto after = IniSetValue(c.Before, c.Section, c.Key, c.Value);
    ASSERT_TRUE(after.has_value());
    // Compares the complete text, so a changed byte in an unrelated section or comment fails the
    // row as well.
    EXPECT_EQ(*after, c.After);
  }
}

// Joins the two halves: whatever quoting IniSetValue adds has to be exactly what IniFindValue
// takes off again. Each of the 17 values is written into each of the 5 starting texts.
TEST(IniTextWrite, WhatIsWrittenReadsBackAsWritten) {
  // Most of these would be damaged by plain writing. The value made of two double quotes, for
  // example, would read back as empty unless it got an outer pair of its own.
  const char* values[] = {"", "plain", "C:\\ZUB\\ZUBADR.TXT", " lead", "trail ", "\ttab\t", "\vvt\v", "'q'", "\"q\"",
                          "\"", "'", "\"\"", "a=b", ";x", "[x]", "-13", "\xE4\xF6\xFC"};
  // Each start leads to a different edit: an empty text, a key to replace, a section whose last
  // line is unterminated, a byte-order mark alone, and a section with CR line ends after a stray
  // line.
  const std::string starts[] = {"", "[Config]\r\nKey=old\r\n", "[Config]\nA=1", "\xEF\xBB\xBF", "x\r[Config]\r"};
  for (const std::string& start : starts) {
    for (const char* value : values) {
      SCOPED_TRACE(start + " <- " + value);
      const auto text = IniSetValue(start, "Config", "Key", value);
      ASSERT_TRUE(text.has_value());
      // Looked up in a different case than written, so the match must not depend on the spelling
      // of the names.
      const auto back = IniFindValue(*text, "config", "KEY");
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(std::string(*back), value);
      // Writing the same value again changes nothing.
      EXPECT_EQ(IniSetValue(*text, "Config", "Key", value), text);
    }
  }
}

// A refusal is an empty optional instead of an edited text, so a caller has to test the result
// before using it.
TEST(IniTextWrite, RefusesWhatCannotBeOneLine) {
  struct TCase {
    const char* Section;
    const char* Key;
    // Holds its length, so the row with a NUL in the middle really passes three bytes.
    std::string Value;
  };
  // Each row would read back as something else. A line break in the value would turn "Evil=1" into
  // a key of its own, and "K=y" with value v would be found as key K with value "y=v". A leading
  // ";" makes a comment and "[" a section line, while "]" ends a section name early. Names are
  // judged after their spaces are stripped, so "  " counts as empty and " ;Key" as a comment. Tabs
  // and vertical tabs are not stripped from arguments but would be from the file, so such a key
  // could never be found again.
  const TCase cases[] = {
      {"Config", "Key", "a\r\nEvil=1"}, {"Config", "Key", "a\nb"},  {"Config", "Key", "a\rb"},
      {"Config", "Key", std::string("a\0b", 3)},
      {"Config", "K=y", "v"},           {"Config", "", "v"},        {"Config", ";Key", "v"},
      {"Config", "[Key", "v"},          {"Config", "\tKey", "v"},   {"Con]fig", "Key", "v"},
      {"", "Key", "v"},                 {"Con\nfig", "Key", "v"},  {"   ", "Key", "v"},
      {"Config", "  ", "v"},            {"Config", " ;Key", "v"},   {"Config", "Key\v", "v"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Section) + "/" + c.Key + "/" + c.Value);
    // The text already holds Key, so the rows with a bad value are refused even though there is a
    // line to replace.
    EXPECT_FALSE(IniSetValue("[Config]\r\nKey=1\r\n", c.Section, c.Key, c.Value).has_value());
  }
}

TEST(IniTextWrite, DeletesAKeyOrASection) {
  const std::string text = "[A]\r\nx=1\r\n[Config]\r\nKey=1\r\nkey=2\r\nZ=3\r\n[B]\r\ny=2\r\n";
  // Only the first of the duplicates goes, so a lookup of Key would now find the 2 that was hidden
  // behind it.
  EXPECT_EQ(IniDeleteKey(text, "config", "KEY"), "[A]\r\nx=1\r\n[Config]\r\nkey=2\r\nZ=3\r\n[B]\r\ny=2\r\n");
  // Deleting what is not there is no error: the text comes back unchanged.
  EXPECT_EQ(IniDeleteKey(text, "Config", "Missing"), text);
  // A section reaches from its own line up to the next section line, so both duplicate keys and Z
  // go with it.
  EXPECT_EQ(IniDeleteSection(text, "Config"), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  // The last section has no following section line and reaches to the end of the text.
  EXPECT_EQ(IniDeleteSection(text, "B"), "[A]\r\nx=1\r\n[Config]\r\nKey=1\r\nkey=2\r\nZ=3\r\n");
  EXPECT_EQ(IniDeleteSection(text, "Missing"), text);
}

TEST(IniTextRobust, GarbageAndNulBytesNeitherCrashNorConfuse) {
  std::string garbage;
  unsigned state = 12345;
  for (int i = 0; i < 200000; ++i) {
    // A fixed start value and unsigned arithmetic, which wraps by definition, give the same bytes
    // in every run, so a failure can be repeated.
    state = state * 1103515245u + 12345u;
    garbage += static_cast<char>(state >> 16);
  }
  // The length 13 keeps the NULs. The name "Con", NUL, "fig" must not be taken for "Config", and
  // the closing CR LF means the edit below need not end a line first.
  garbage += std::string("\0\0[Con\0fig]\r\n", 13);
  (void)IniFindValue(garbage, "Config", "Key");
  const auto edited = IniSetValue(garbage, "Config", "Key", "v");
  ASSERT_TRUE(edited.has_value());
  // Holds only because the noise has no section Config, so the edit is a pure addition at the end.
  EXPECT_EQ(edited->substr(0, garbage.size()), garbage);  // every old byte kept in place
  // value_or turns a missing key into a failed comparison instead of a read from an empty
  // optional.
  EXPECT_EQ(std::string(IniFindValue(*edited, "Config", "Key").value_or("")), "v");
}

TEST(IniTextRobust, TenThousandSectionsAndTheLastOneFound) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "[S" + std::to_string(i) + "]\r\nKey=" + std::to_string(i) + "\r\n";
  // The lookup has to pass 9999 other sections that all contain the same key name; "?" would show
  // that nothing was found.
  EXPECT_EQ(std::string(IniFindValue(text, "s9999", "key").value_or("?")), "9999");
  const auto edited = IniSetValue(text, "S9999", "New", "x");
  ASSERT_TRUE(edited.has_value());
  // S9999 is the last section and its key the last line, so the new key lands at the very end of
  // the text.
  EXPECT_EQ(*edited, text + "New=x\r\n");
  // An unknown name is compared with all the sections before a new one is appended.
  EXPECT_EQ(*IniSetValue(text, "Config", "Key", "v"), text + "[Config]\r\nKey=v\r\n");
}

TEST(IniTextRobust, HundredMegabyteLine) {
  // 100 times 2 to the 20th, that is 104857600 bytes.
  const std::size_t size = 100u << 20;
  std::string text = "[Config]\r\nBig=";
  text.append(size, 'x');
  text += "\r\nKey=after\r\n";
  // The value must come back in full length, with no limit on a line.
  EXPECT_EQ(IniFindValue(text, "Config", "Big")->size(), size);
  // The search has to continue correctly behind the long line.
  EXPECT_EQ(std::string(*IniFindValue(text, "Config", "Key")), "after");
  const auto edited = IniSetValue(text, "Config", "Big", "small");
  ASSERT_TRUE(edited.has_value());
  // The edited text shrinks to a few dozen bytes, and the key behind the long value must have
  // moved up intact.
  EXPECT_EQ(*edited, "[Config]\r\nBig=small\r\nKey=after\r\n");

  // A 100 MB number is read in one pass and wraps.
  std::string digits = "[Config]\r\nN=";
  // The zeros keep the running value at 0 however many there are; the last two digits then make 4
  // and 42.
  digits.append(size, '0');
  digits += "42";
  EXPECT_EQ(IniIntValue(*IniFindValue(digits, "Config", "N")), 42u);
}

}  // namespace
