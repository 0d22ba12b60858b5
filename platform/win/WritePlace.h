// Where a write to a path goes: the directory that holds the file finally meant and its last
// name there, found a name at a time with every symbolic link on the way followed by us, not
// by the kernel, so that one rule holds on every machine and for every user, root included:
// a link that sits in a sticky directory everyone may write (/tmp, a shared drop folder) is
// followed only when it is the running user's own or the directory owner's. Another user's
// link there cannot steer a write to a file of ours, whatever fs.protected_symlinks says.
#pragma once

#include <string>

struct TWritePlace {
  int DirFd = -1;    // the directory (O_PATH), the caller's to close
  std::string Name;  // the last name within it, not a link (it need not exist yet)
};

// Resolves `path` (relative to the current directory unless it begins with "/"). False, with
// errno set and nothing opened, when it cannot be: EACCES for a link the rule refuses
// (dangling or not), ELOOP for more links than the kernel follows, EISDIR for a path that can
// only name a directory ("dir/", ".."), and what the system said for a missing or unusable
// directory on the way (ENOENT, ENOTDIR, ENAMETOOLONG …).
bool ResolveWritePlace(const std::string& path, TWritePlace& place);

// Whether the rule lets the running user follow a link owned by `linkOwner` that sits in a
// directory of `dirMode` owned by `dirOwner`.
bool MayFollowLink(unsigned linkOwner, unsigned dirMode, unsigned dirOwner);
