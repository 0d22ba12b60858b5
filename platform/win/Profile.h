// The platform's private-profile functions: one key of one section of an initialization file
// read or written per call, the file named relative to the current directory.
#pragma once

#include "win/WinTypes.h"

// Copies the value of `key` in `section` of `file` into `buf` (at most size - 1 characters and
// a terminator) and returns the number of characters copied. A missing file, section or key
// gives `deflt` without its trailing spaces; "key=" gives an empty text. A null section or key
// reads as missing.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR deflt, LPSTR buf, int size, LPCSTR file);

// The value of `key` read as an integer (see IniIntValue); `deflt` when the file, section or
// key is missing or the value is empty.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int deflt, LPCSTR file);

// Sets `key` in `section` to `value`, creating the file and the section when missing; a null
// value removes the key, a null key the whole section. The file is replaced whole or not at
// all: FALSE, with the file as it was, when its directory is missing, it is read-only, it is
// not a plain file, it cannot be read, or the names or value do not fit on one line.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// While one is open, the reads above answer every key of a file from one reading of it, for as
// long as the file stays the one read (same file, size and times; a write through
// WritePrivateProfileString counts as a change). Loading many keys then reads the file once.
class TProfileReadScope {
public:
  TProfileReadScope();
  ~TProfileReadScope();
  TProfileReadScope(const TProfileReadScope&) = delete;
  TProfileReadScope& operator=(const TProfileReadScope&) = delete;
};
