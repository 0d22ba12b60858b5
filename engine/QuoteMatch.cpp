// The words of a topic, and matching a record's shown text against them.
#include "engine/QuoteMatch.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

#include "engine/SharedState.h"
#include "engine/Signature.h"
#include "engine/WordChecksum.h"
#include "owl/Cp1252.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Blanks only separate words, so "  cat  dog " gives "cat" and "dog", and blanks alone give an
// empty list.
std::vector<std::string> SplitWords(const std::string& words) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.size();) {
    while (i < words.size() && IsBlank(words[i])) ++i;
    std::size_t end = i;
    while (end < words.size() && !IsBlank(words[end])) ++end;
    // After trailing blanks `i` and `end` both stand at the end, and no empty word is added.
    if (end > i) out.push_back(words.substr(i, end - i));
    i = end;
  }
  return out;
}

bool ValidUtf8(const std::string& bytes) {
  char32_t cp;
  for (std::size_t i = 0, n; i < bytes.size(); i += n)
    if ((n = Cp1252::DecodeUtf8(bytes, i, cp)) == 0) return false;
  return true;
}

// Valid UTF-8 folded by utf8proc; "" when utf8proc refuses it.
bool FoldUtf8(const std::string& text, std::string& folded) {
  utf8proc_uint8_t* out = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                   &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
  // A negative result is an error code, with no folded text to copy or free.
  if (n < 0) return false;
  folded.assign(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
  std::free(out);
  return true;
}

void FoldAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
}

// Taken by value because it is sorted here: with duplicates dropped as well, "dog cat cat" and
// "cat dog" give the same key.
std::uint64_t KeyOf(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  TWordChecksum h(0x5A5542574F524453ull);
  for (const std::string& word : words) {
    // Each word is hashed from a fresh start and added as one value, so that "ab c" and "a bc"
    // feed the checksum differently.
    std::uint64_t fnv = 0xCBF29CE484222325ull;
    for (unsigned char c : word) fnv = (fnv ^ c) * 0x100000001B3ull;
    h.Add(fnv);
  }
  return h.H;
}

}  // namespace

const std::string& MatchWords() { return MatchForRun ? *MatchForRun : Match; }

bool MatchSet() { return !SplitWords(MatchWords()).empty(); }

std::string FoldForMatch(const std::string& text, bool utf8) {
  // Pure ASCII has the same bytes in both charsets and folds by its letters alone, so utf8proc is
  // not needed.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string folded = text;
    FoldAscii(folded);
    return folded;
  }
  std::string folded;
  if (FoldUtf8(utf8 ? text : Cp1252::ToUtf8(text), folded)) return folded;
  folded = text;  // not UTF-8 after all: its ASCII letters alone fold
  FoldAscii(folded);
  return folded;
}

TMatchWords::TMatchWords() {
  for (const std::string& word : SplitWords(MatchWords()))
    // A word is taken for UTF-8 when it is, else for Windows-1252 (a ZUB.INI written so).
    Words.push_back(FoldForMatch(word, ValidUtf8(word)));
  WordsKey = Words.empty() ? 0 : KeyOf(Words);
  // Built only once Words is complete: a searcher keeps iterators into its word, which a growing
  // vector could move.
  for (const std::string& word : Words) Searchers.emplace_back(word.begin(), word.end());
}

// Text is reused from call to call, so one object must not match on two threads at once.
bool TMatchWords::Matches(LineList quote, TTextKind kind) const {
  if (!quote) return false;
  // The lines joined and their ASCII letters folded in one go; text beyond ASCII is folded
  // again whole, by its own rules.
  Text.clear();
  unsigned high = 0;
  for (LineList node = quote; node; node = node->next()) {
    const std::size_t at = Text.size();
    Text.resize(at + node->length + 1);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(node->text());
    char* out = Text.data() + at;
    for (std::size_t i = 0; i < node->length; ++i) {
      const unsigned c = in[i];
      high |= c;
      // The unsigned subtraction wraps below 'A', so one comparison tests both ends: 'A' (0x41)
      // gains bit 0x20 and becomes 'a' (0x61), while '@' (0x40) stays.
      out[i] = static_cast<char>(c | (static_cast<unsigned>(c - 'A' < 26u) << 5));
    }
    // No word can hold a line feed, since SplitWords splits there, so no match runs from one line
    // into the next.
    out[node->length] = '\n';
  }
  // `high` gathers the bits of every byte, so bit 0x80 shows that at least one was beyond ASCII.
  if (high & 0x80) {
    Text.clear();
    for (LineList node = quote; node; node = node->next()) Text.append(node->text(), node->length) += '\n';
    Text = FoldForMatch(Text, kind == TTextKind::Utf8);
  }
  const std::string& text = Text;
  // Every word must be found; the first one missing settles it.
  for (const TSearcher& searcher : Searchers)
    if (std::search(text.begin(), text.end(), searcher) == text.end()) return false;
  return true;
}

std::string NoneMatchesNote(const std::string& words) {
  std::string shown;
  // Joining the split words shows them with single spaces, however they were typed.
  for (const std::string& word : SplitWords(words)) shown += (shown.empty() ? "" : " ") + word;
  return "No quote matches \"" + ShownFileName(shown) + "\": drawn from all records";
}
