// What makes a replaced file the same file to its users, beyond its bytes: its owner and
// group, its permission bits, its POSIX ACL and its user extended attributes. A replacement
// takes them all on before it is renamed into place, or the file is not replaced at all.
#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

class TFileIdentity {
public:
  TFileIdentity() = default;
  TFileIdentity(const TFileIdentity&) = delete;
  TFileIdentity& operator=(const TFileIdentity&) = delete;
  ~TFileIdentity();

  // Reads the identity of the file `name` in the directory `dirFd` (not a link), whose status
  // is `st`: through a descriptor of its own, or where the file cannot be opened for reading,
  // through `path`, another name for it. False when its ACL or attributes could not be read.
  bool Read(int dirFd, const std::string& name, const std::string& path, const struct stat& st);

  // True when a new file the running user makes may take this identity: the file has one name
  // only (another link would keep the old content), and its owner is one the user may give
  // (root any; others only themselves). Whether the group can be given shows in GiveTo.
  bool CanBeTaken() const;

  // Gives the file open as `fd` the owner, group, user attributes, ACL and mode, in an order
  // where none undoes another. False when any of it did not hold exactly.
  bool GiveTo(int fd) const;

private:
  struct stat St {};
  void* Acl = nullptr;  // the access ACL (libacl's acl_t), or none where none is kept
  std::vector<std::pair<std::string, std::string>> Attributes;  // user.* names and values
};
