// Quotes on a topic: the words of the Match setting (or of --match for one run), and whether a
// record's text, as it will be shown, holds every one of them without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/LineList.h"
#include "engine/TextCharset.h"

// The words in force: the --match words when the command line gave them, else the Match key's.
const std::string& MatchWords();
// Whether the words in force hold at least one word (blanks alone are none).
bool MatchSet();

// `text` folded for matching: UTF-8 by full Unicode case folding (utf8proc), as composed
// characters; Windows-1252 text (`utf8` false) folded as its characters are, into UTF-8.
std::string FoldForMatch(const std::string& text, bool utf8);

// The words in force, each folded; a record matches when its text holds each as a part
// ("cat" matches "Catalogue"), within one of its lines.
class TMatchWords {
public:
  TMatchWords();
  TMatchWords(const TMatchWords&) = delete;
  TMatchWords& operator=(const TMatchWords&) = delete;
  bool Empty() const { return Words.empty(); }
  // Whether the quote block `quote`, from a file that holds text `kind`, holds every word. A
  // record without lines holds none.
  bool Matches(LineList quote, TTextKind kind) const;
  // What the matching depends on: the folded words, in any order.
  std::uint64_t Key() const { return WordsKey; }

private:
  using TSearcher = std::boyer_moore_horspool_searcher<std::string::const_iterator>;
  std::vector<std::string> Words;
  std::vector<TSearcher> Searchers;  // one for each word, which it refers to
  std::uint64_t WordsKey = 0;
  mutable std::string Text;  // the record being matched, folded
};

// The line the preview and the AUTO report add when no record matches `words`.
std::string NoneMatchesNote(const std::string& words);
