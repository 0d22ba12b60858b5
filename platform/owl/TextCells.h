// UTF-8 text as the eye sees it on a grid of character cells: grapheme clusters and their
// display columns, both from utf8proc. The engine measures with it and the Qt surface places
// text with it, so the file and the preview agree.
#pragma once

#include <utf8proc.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace TextCells {

constexpr int TabStop = 8;

// The code point at `i` and its length in bytes; a byte that starts no valid sequence counts
// as one code point of its own (U+FFFD), so nothing is ever skipped.
inline std::size_t Decode(std::string_view text, std::size_t i, char32_t& cp) {
  utf8proc_int32_t c = -1;
  const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                                              static_cast<utf8proc_ssize_t>(text.size() - i), &c);
  if (n <= 0 || c < 0) {
    cp = 0xFFFD;
    return 1;
  }
  cp = static_cast<char32_t>(c);
  return static_cast<std::size_t>(n);
}

// East Asian wide and full-width characters and emoji 2, combining marks, zero-width and
// control characters 0, everything else 1.
inline int Width(char32_t cp) { return std::max(0, utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp))); }

struct TCluster {
  std::size_t Begin;  // byte offsets in the text
  std::size_t End;
  int Columns;        // the widest of its code points; 0 for a TAB, whose width depends on its place
  bool Tab;           // the cluster is a TAB (always a cluster of its own)
};

// Calls `f` with each grapheme cluster of `text`, in order. Between two ASCII characters there
// is always a break (but inside CR LF) and a printable one takes one column, so those are told
// without asking utf8proc; so is the break between two characters of the plain kind ("Other":
// letters, CJK, most symbols). Everything else is utf8proc's rules, with its state.
template <class F>
void ForEachCluster(std::string_view text, F&& f) {
  std::size_t begin = 0;
  int columns = 0;
  char32_t previous = 0;
  int previousClass = static_cast<int>(UTF8PROC_BOUNDCLASS_OTHER);
  utf8proc_int32_t state = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = static_cast<unsigned char>(text[i]);
    const std::size_t n = cp < 0x80 ? 1 : Decode(text, i, cp);
    const utf8proc_property_t* property = cp < 0x80 ? nullptr : utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
    const int boundClass = property ? static_cast<int>(property->boundclass) : static_cast<int>(UTF8PROC_BOUNDCLASS_OTHER);
    if (i > begin) {
      bool cut;
      if (cp < 0x80 && previous < 0x80) {
        cut = !(previous == '\r' && cp == '\n');
        state = 0;  // utf8proc starts afresh from the character before
      } else if (property && boundClass == UTF8PROC_BOUNDCLASS_OTHER && previousClass == UTF8PROC_BOUNDCLASS_OTHER &&
                 previous >= 0x80) {
        cut = true;
        state = 0;
      } else {
        cut = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous), static_cast<utf8proc_int32_t>(cp),
                                               &state);
      }
      if (cut) {
        f(TCluster{begin, i, columns, text[begin] == '\t'});
        begin = i;
        columns = 0;
      }
    }
    const int width = cp < 0x80 ? (cp >= 0x20 && cp < 0x7F ? 1 : 0) : std::max(0, static_cast<int>(property->charwidth));
    columns = std::max(columns, width);
    previousClass = boundClass;
    previous = cp;
    i += n;
  }
  if (begin < text.size()) f(TCluster{begin, text.size(), columns, text[begin] == '\t'});
}

// The columns a TAB at column `column` (counted from the start of the text) takes.
inline int TabColumns(int column) { return TabStop - column % TabStop; }

// The display columns of `text`, a TAB reaching the next multiple of TabStop.
inline int Columns(std::string_view text) {
  int columns = 0;
  ForEachCluster(text, [&](const TCluster& c) { columns += c.Tab ? TabColumns(columns) : c.Columns; });
  return columns;
}

}  // namespace TextCells
