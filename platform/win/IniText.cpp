// Reading and editing initialization-file text in one pass over its bytes.
#include "win/IniText.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::size_t BodyStart(std::string_view text) {
  return text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
}

// Blanks around names and values in the file: space, tab and vertical tab.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// A section or key argument loses the spaces (only spaces) around it, reading and writing alike.
std::string_view StripSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Letter case folded as the Windows ANSI code page pairs its letters.
unsigned char Fold(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
  }
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

enum class TLineKind { Section, Key, Comment, Other };

struct TLine {
  std::size_t Begin = 0;  // first byte of the line
  std::size_t End = 0;    // end of its content, before the line end
  std::size_t Next = 0;   // first byte of the following line
  TLineKind Kind = TLineKind::Other;
  std::string_view Name;  // the section name or the key
  std::size_t ValueBegin = 0, ValueEnd = 0;  // the key's value without the blanks around it
};

// Reads the line starting at `pos` (< text.size()); CR LF, LF and CR alone all end a line.
TLine ReadLine(std::string_view text, std::size_t pos) {
  TLine line;
  line.Begin = pos;
  line.End = pos;
  while (line.End < text.size() && text[line.End] != '\n' && text[line.End] != '\r') ++line.End;
  line.Next = line.End;
  if (line.Next < text.size()) {
    const bool crlf = text[line.Next] == '\r' && line.Next + 1 < text.size() && text[line.Next + 1] == '\n';
    line.Next += crlf ? 2 : 1;
  }

  std::size_t lead = pos;
  while (lead < line.End && IsBlank(text[lead])) ++lead;
  if (lead == line.End) return line;
  const std::string_view content = text.substr(lead, line.End - lead);
  if (content.front() == '[') {
    // The name ends at the first "]"; the rest of the line does not count.
    const std::size_t close = content.find(']');
    line.Kind = TLineKind::Section;
    line.Name = Trim(content.substr(1, close == std::string_view::npos ? close : close - 1));
  } else if (content.front() == ';') {
    line.Kind = TLineKind::Comment;
  } else if (const std::size_t eq = content.find('='); eq != std::string_view::npos) {
    line.Kind = TLineKind::Key;
    line.Name = Trim(content.substr(0, eq));
    line.ValueBegin = lead + eq + 1;
    while (line.ValueBegin < line.End && IsBlank(text[line.ValueBegin])) ++line.ValueBegin;
    line.ValueEnd = line.End;
    while (line.ValueEnd > line.ValueBegin && IsBlank(text[line.ValueEnd - 1])) --line.ValueEnd;
  }
  return line;
}

// Where a section and one of its keys stand in the text.
struct TPlace {
  bool SectionFound = false;
  TLine Header;               // the section's own line
  bool KeyFound = false;
  TLine KeyLine;              // the first line of the key
  TLine LastKey;              // the section's last key line, or its header when it has none
  std::size_t SectionEnd = 0; // the start of the next section line, or the end of the text
};

// Only the first section of the name counts. With `stopAtKey`, the scan ends at the key.
TPlace Locate(std::string_view text, std::string_view section, std::optional<std::string_view> key,
              bool stopAtKey) {
  TPlace place;
  std::size_t pos = BodyStart(text);
  while (pos < text.size()) {
    const TLine line = ReadLine(text, pos);
    pos = line.Next;
    if (!place.SectionFound) {
      if (line.Kind == TLineKind::Section && SameName(line.Name, section)) {
        place.SectionFound = true;
        place.Header = place.LastKey = line;
      }
      continue;
    }
    if (line.Kind == TLineKind::Section) {
      place.SectionEnd = line.Begin;
      return place;
    }
    if (line.Kind != TLineKind::Key) continue;
    place.LastKey = line;
    if (key && !place.KeyFound && SameName(line.Name, *key)) {
      place.KeyFound = true;
      place.KeyLine = line;
      if (stopAtKey) return place;
    }
  }
  place.SectionEnd = text.size();
  return place;
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

bool IsWritableSection(std::string_view s) {
  return !s.empty() && Trim(s) == s && !HasLineBreakOrNul(s) && s.find(']') == s.npos;
}

// Beyond what cannot stand on one key line, a key beginning with ";" is refused although the
// platform writes it: the line would read as a comment, and the value would be lost to every
// later read.
bool IsWritableKey(std::string_view k) {
  return !k.empty() && Trim(k) == k && !HasLineBreakOrNul(k) && k.find('=') == k.npos &&
         k.front() != '[' && k.front() != ';';
}

// The value as it goes into the file, so that reading gives back exactly `value`. The platform
// writes a value as it is; then blanks at its ends would be trimmed away and its own outer
// quotes stripped on the next read, so such a value is put inside double quotes instead.
std::string EncodeValue(std::string_view value) {
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || quoted))
    return std::string(1, '"').append(value).append(1, '"');
  return std::string(value);
}

bool EndsUnterminated(std::string_view text) {
  return text.size() > BodyStart(text) && text.back() != '\n' && text.back() != '\r';
}

}  // namespace

std::optional<std::string_view> IniFindValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
  section = StripSpaces(section);
  key = StripSpaces(key);
  const TPlace place = Locate(text, section, key, true);
  if (!place.KeyFound) return std::nullopt;
  std::string_view value = text.substr(place.KeyLine.ValueBegin,
                                       place.KeyLine.ValueEnd - place.KeyLine.ValueBegin);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

UINT IniIntValue(std::string_view value) {
  std::size_t i = 0;
  const bool negative = !value.empty() && value[0] == '-';
  if (!value.empty() && (value[0] == '-' || value[0] == '+')) ++i;
  UINT base = 10;
  if (value.size() > i + 1 && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  UINT n = 0;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    UINT digit;
    if (c >= '0' && c <= '9') digit = static_cast<UINT>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<UINT>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<UINT>(c - 'A' + 10);
    else break;
    n = n * base + digit;
  }
  return negative ? 0u - n : n;
}

std::optional<std::string> IniSetValue(std::string_view text, std::string_view section,
                                       std::string_view key, std::string_view value) {
  section = StripSpaces(section);
  key = StripSpaces(key);
  if (!IsWritableSection(section) || !IsWritableKey(key) || HasLineBreakOrNul(value))
    return std::nullopt;
  const std::string encoded = EncodeValue(value);
  const TPlace place = Locate(text, section, key, true);
  std::string out;
  out.reserve(text.size() + section.size() + key.size() + encoded.size() + 8);

  if (!place.SectionFound) {
    out.append(text);
    if (EndsUnterminated(text)) out += "\r\n";
    out.append("[").append(section).append("]\r\n");
    out.append(key).append("=").append(encoded).append("\r\n");
  } else if (place.KeyFound) {
    out.append(text.substr(0, place.KeyLine.ValueBegin));
    out.append(encoded);
    out.append(text.substr(place.KeyLine.ValueEnd));
    // A replaced value on a last line that had no line end gets one.
    if (place.KeyLine.Next == place.KeyLine.End) out += "\r\n";
  } else {
    const TLine& after = place.LastKey;
    out.append(text.substr(0, after.Next));
    if (after.Next == after.End) out += "\r\n";  // the last line of the text had no line end
    out.append(key).append("=").append(encoded).append("\r\n");
    out.append(text.substr(after.Next));
  }
  return out;
}

std::string IniDeleteKey(std::string_view text, std::string_view section, std::string_view key) {
  const TPlace place = Locate(text, StripSpaces(section), StripSpaces(key), true);
  if (!place.KeyFound) return std::string(text);
  return std::string(text.substr(0, place.KeyLine.Begin)).append(text.substr(place.KeyLine.Next));
}

std::string IniDeleteSection(std::string_view text, std::string_view section) {
  const TPlace place = Locate(text, StripSpaces(section), std::nullopt, false);
  if (!place.SectionFound) return std::string(text);
  return std::string(text.substr(0, place.Header.Begin)).append(text.substr(place.SectionEnd));
}
