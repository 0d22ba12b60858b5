// The platform's private-profile functions: one key of one section of an initialization file
// read or written per call, the file named relative to the current directory.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "win/WinTypes.h"

// The largest initialization file these functions read or write: 1 MiB, far more than any
// settings need. A larger file is never held in memory: it reads as one that cannot be read,
// and a write to it, or one that would make it larger, fails and leaves it as it was.
inline constexpr std::size_t ProfileFileLimit = std::size_t{1} << 20;

// Copies the value of `key` in `section` of `file` into `buf` (at most size - 1 characters and
// a terminator) and returns the number of characters copied. A missing file, section or key
// gives `deflt` without its trailing spaces; "key=" gives an empty text. A null section or key
// reads as missing.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR deflt, LPSTR buf, int size, LPCSTR file);

// The value of `key` read as an integer (see IniIntValue); `deflt` when the file, section or
// key is missing or the value is empty.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int deflt, LPCSTR file);

// The value of `key` as stored, every byte of it: unlike the reads above it does not end at a
// NUL byte. Nothing when the file, section or key is missing or the file cannot be read.
std::optional<std::string> GetPrivateProfileValue(LPCSTR section, LPCSTR key, LPCSTR file);

// Why `file` cannot be read: 0 when it can, ENOENT when there is none, EFBIG when it is larger
// than ProfileFileLimit, EINVAL when it is no plain file (a pipe, a device: never waited on),
// else the system's reason (EISDIR, EACCES, …).
int ProfileReadError(LPCSTR file);

// Sets `key` in `section` to `value`, creating the file and the section when missing; a null
// value removes the key, a null key the whole section. The file is replaced whole or not at
// all: FALSE, with the file as it was, when its directory is missing, it is read-only, it is
// not a plain file, it cannot be read, it would be larger than ProfileFileLimit, or the names
// or value do not fit on one line. The file is read afresh for every write, so that whatever
// it holds besides the key stays byte for byte.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// One write of a batch, with WritePrivateProfileString's arguments and their meaning.
struct TProfileWrite {
  LPCSTR Section;
  LPCSTR Key;
  LPCSTR Value;
};
// Makes the writes in order on one reading of `file` and one replacement of it: the bytes are
// those the same writes one by one would leave, each edited by WritePrivateProfileString's
// own rule. TRUE when every write was made (an empty batch touches nothing); FALSE, with the
// file as it was, when any of them would fail. Settings that belong together (a window's place
// and size, the options of a dialog) so take one reading and one write.
BOOL WritePrivateProfileBatch(std::span<const TProfileWrite> writes, LPCSTR file);

// While one is open, the reads above (ProfileReadError included) answer every key of a file
// from one reading of it, for as long as the file stays the one read (same file, size and
// times; a write through WritePrivateProfileString counts as a change). A file that cannot be
// read is kept as such too. Loading many keys then opens the file once.
class TProfileReadScope {
public:
  TProfileReadScope();
  ~TProfileReadScope();
  TProfileReadScope(const TProfileReadScope&) = delete;
  TProfileReadScope& operator=(const TProfileReadScope&) = delete;
};
