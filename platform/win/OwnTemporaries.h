// The temporary files a save makes beside the file it replaces: their names (".zub-" and six
// letters or digits), making one that is locked for as long as its save runs, and clearing
// those that a killed save left behind.
#pragma once

#include <string>

// True for a name of our own temporaries.
bool IsOwnTemporaryName(const std::string& name);

// A fresh name of our own temporaries (not checked against the directory).
std::string NewTemporaryName();

// Creates a new temporary in the directory `dirFd`, opened for writing and locked (flock)
// until it is closed, so that another run's clearing leaves it alone. Its descriptor, or -1
// with errno set; `name` gets its name.
int CreateOwnTemporary(int dirFd, std::string& name);

// Removes every temporary of ours in the directory `dirFd` that no running save holds (its
// lock can be taken): what a save killed before it could rename or remove its temporary left.
// Entries that cannot be opened or removed are left alone.
void ClearStaleTemporaries(int dirFd);
