// The temporary files ZUB makes beside a file it replaces (the signature file, the quote
// index): how they are named and marked, making one that is locked for as long as its save
// runs, and clearing those that a killed save left behind. A file is ours only when all of
// it holds: the name (".zub-tmp-" and 32 hex digits, the last 8 a check of the first 24), the
// mark ZUB sets on the file (the extended attribute "user.zub.temporary", and until that is
// on, the sticky bit it is created with; where the file system keeps no such attributes, the
// name alone), the running user as its owner, and no lock on it. Anything else in the
// directory, whatever its name, is left alone.
#pragma once

#include <string>
#include <string_view>

// True for a name of our own temporaries (the check digits included).
bool IsOwnTemporaryName(std::string_view name);

// A fresh name of our own temporaries (not checked against the directory).
std::string NewTemporaryName();

// Marks the file open as `fd` as one of our temporaries. False when the file system keeps no
// such mark (the name and the owner are then what is checked) or refused it.
bool MarkOwnTemporary(int fd);
// Takes the mark off again, once the file has become what it replaced.
void UnmarkOwnTemporary(int fd);

// Creates a new temporary in the directory `dirFd`, opened for writing, locked (flock) until
// it is closed so that another run's clearing leaves it alone, and marked. Its descriptor, or
// -1 with errno set; `name` gets its name.
int CreateOwnTemporary(int dirFd, std::string& name);

// Removes every temporary of ours in the directory `dirFd` that no running save holds: what a
// save killed before it could rename or remove its temporary left. Entries that are not ours
// by every rule above, or cannot be opened or removed, are left alone.
void ClearStaleTemporaries(int dirFd);
