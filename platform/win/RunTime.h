// The C run time's extras that the program calls beyond the standard library: file existence
// and write tests, the current drive and directory, creating a file. Paths are the program's
// spellings and go through HostPath.
#pragma once

constexpr int ACCESS_EXISTS = 0, ACCESS_WRITE = 2, ACCESS_READ = 4;

// 0 when the test passes, -1 when not, with errno saying why. ACCESS_EXISTS: something of that name exists.
// ACCESS_WRITE: the file exists and may be written as users see it (no write bit means
// read-only, even for root), and a save may reach it: another user's link in a shared sticky
// directory fails (win/WritePlace.h); a directory that exists passes both tests.
int FileAccess(const char* path, int mode);

// Drive numbers count 1 = A:, 2 = B:, 3 = C: and so on. This host has no drives: the current
// drive is always C:, and setting a drive (1 to 26) succeeds without doing anything.
int GetCurrentDrive();
int SetCurrentDrive(int drive);  // 0 on success, -1 for a number that names no drive

// The full current directory in `buf` (`size` bytes with the terminator); null when it does
// not fit or cannot be found.
char* GetCurrentDir(char* buf, int size);
int ChangeDir(const char* path);  // 0 on success, -1 on failure

// Creates a new empty file, readable and writable (0666 less the umask), and opens it for
// reading and writing: its descriptor, or -1. A file that already exists is opened as it is,
// never emptied. Links are followed as a save follows them: another user's link in a shared
// sticky directory is refused (EACCES) and nothing is made.
int CreateFileReadWrite(const char* path);
int CloseFile(int fd);  // 0 on success, -1 on failure
