// Initialization-file text ("[Section]" lines and "Key=Value" lines) read and edited in memory,
// byte for byte, as the platform's private-profile functions treat it. No file access here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/WinTypes.h"

// Blanks in the file are spaces, tabs and vertical tabs; the section and key arguments of every
// call lose the spaces around them.

// The value of `key` in the first section named `section` (names without regard to case), with
// blanks around it removed and one pair of matching outer quotes stripped; nothing when the
// section or the key is missing. A leading UTF-8 byte-order mark is skipped. The view points
// into `text`.
std::optional<std::string_view> IniFindValue(std::string_view text, std::string_view section,
                                             std::string_view key);

// An integer value as the profile functions read it: digits up to the first non-digit, a
// leading "-" negates and a leading "+" is allowed, "0x" begins hexadecimal digits ("0x1F" is
// 31), the result wraps modulo 2^32; no digit at the start gives 0.
UINT IniIntValue(std::string_view value);

// `text` with `key` of `section` set to `value`: an existing key keeps its spelling and place and
// only its value changes; a new key goes after the last key of its section; a new section is
// appended at the end. Every other byte stays, the byte-order mark included, except that a
// replaced value on a last line without a line end is followed by CR LF. A value that would
// not read back as written (blanks at its ends, or outer quotes of its own) is written inside
// double quotes. Nothing when the names or the value cannot be written as one line.
std::optional<std::string> IniSetValue(std::string_view text, std::string_view section,
                                       std::string_view key, std::string_view value);

// `text` without the first line of `key` in `section`, or without the whole section (from its
// line up to the next section line). Unchanged when there is nothing to remove.
std::string IniDeleteKey(std::string_view text, std::string_view section, std::string_view key);
std::string IniDeleteSection(std::string_view text, std::string_view section);
