// The grapheme clusters TextCells finds, held to utf8proc's own rules cluster by cluster: the
// short cuts it takes (ASCII pairs, two characters of the plain kind) never change a break or
// a width, on text mixing what makes the rules hard (combining marks, emoji sequences, flags,
// Hangul, prepended and Indic marks, controls, broken bytes).
#include "owl/TextCells.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using TCut = std::tuple<std::size_t, std::size_t, int, bool>;

// Every code point through utf8proc: its break rule with its state, and its width.
std::vector<TCut> Reference(std::string_view text) {
  std::vector<TCut> cuts;
  std::size_t begin = 0;
  int columns = 0;
  char32_t previous = 0;
  utf8proc_int32_t state = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    const std::size_t n = TextCells::Decode(text, i, cp);
    if (i > begin && utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                      static_cast<utf8proc_int32_t>(cp), &state)) {
      cuts.emplace_back(begin, i, columns, text[begin] == '\t');
      begin = i;
      columns = 0;
    }
    columns = std::max(columns, TextCells::Width(cp));
    previous = cp;
    i += n;
  }
  if (begin < text.size()) cuts.emplace_back(begin, text.size(), columns, text[begin] == '\t');
  return cuts;
}

std::string Utf8(char32_t cp) {
  std::string out(4, '\0');
  const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), reinterpret_cast<utf8proc_uint8_t*>(out.data()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST(TextCells, ClustersAndWidthsAreUtf8procs) {
  const char32_t pool[] = {U'A', U' ', U'\t', U'\r', U'\n', 0x01, 0x7F, 0x301, 0x200D, 0x1F468, 0x1F469, 0x1F1E9,
                           0x1F1EA, 0x1F3FB, 0xFE0F, 0x65E5, 0x672C, 0x436, 0xE33, 0x1100, 0x1161, 0x11A8, 0xAC00,
                           0x600, 0x915, 0x94D, 0x937, 0x2764, 0xE9, 0x645, 0x200B, 0x2014, 0x201C, 0x1F600};
  std::mt19937 random(7);
  std::vector<std::string> cases = {"", "plain", "a\r\nb", "\xFF\xFE" "ab", "e\xCC\x81" "x"};
  for (int i = 0; i < 4000; ++i) {
    std::string text;
    for (int k = static_cast<int>(random() % 12); k >= 0; --k) text += Utf8(pool[random() % std::size(pool)]);
    if (random() % 5 == 0) text.insert(random() % (text.size() + 1), "\x80");
    cases.push_back(text);
  }
  for (const std::string& text : cases) {
    std::vector<TCut> got;
    TextCells::ForEachCluster(text, [&](const TextCells::TCluster& c) { got.emplace_back(c.Begin, c.End, c.Columns, c.Tab); });
    ASSERT_EQ(got, Reference(text)) << text;
  }
}

}  // namespace
