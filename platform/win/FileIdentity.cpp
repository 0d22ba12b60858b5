// A file's identity, read from the file and given to its replacement.
#include "win/FileIdentity.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace {

// Our own mark on a temporary is never part of what a file is.
constexpr std::string_view TemporaryMark = "user.zub.temporary";

bool InGroup(gid_t gid) {
  if (gid == getegid()) return true;
  const int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  const int got = getgroups(n, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// The names of the file's extended attributes, or nothing (with errno) on an error.
bool ListAttributes(const std::string& path, std::string& names) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = listxattr(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = listxattr(path.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: the list grew since; asked again
  }
  return false;
}

bool ReadAttribute(const std::string& path, const std::string& name, std::string& value) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

}  // namespace

TFileIdentity::~TFileIdentity() {
  if (Acl) acl_free(Acl);
}

bool TFileIdentity::Read(const std::string& path, const struct stat& st) {
  St = st;
  if (Acl) acl_free(Acl);
  Acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (!Acl && errno != ENOTSUP) return false;
  Attributes.clear();
  std::string names;
  if (!ListAttributes(path, names)) return false;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    if (!name.starts_with("user.") || name == TemporaryMark) continue;
    std::string value;
    if (!ReadAttribute(path, name, value)) {
      if (errno == ENODATA) continue;  // removed since it was listed
      return false;
    }
    Attributes.emplace_back(name, std::move(value));
  }
  return true;
}

bool TFileIdentity::CanBeTaken() const {
  if (St.st_nlink > 1) return false;
  if (geteuid() == 0) return true;
  return St.st_uid == geteuid() && InGroup(St.st_gid);
}

bool TFileIdentity::GiveTo(int fd) const {
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  // The owner first: changing it clears the set-user and set-group bits, set last.
  if ((now.st_uid != St.st_uid || now.st_gid != St.st_gid) && fchown(fd, St.st_uid, St.st_gid) != 0) return false;
  for (const auto& [name, value] : Attributes)
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  // The ACL (which also replaces any entries the directory's default ACL gave the new file),
  // then the mode bits exactly: with an ACL the group bits are its mask, so they agree.
  const acl_t acl = static_cast<acl_t>(Acl);
  if (acl && acl_set_fd(fd, acl) != 0 && !(errno == ENOTSUP && acl_equiv_mode(acl, nullptr) == 0)) return false;
  if (fchmod(fd, St.st_mode & 07777) != 0 || fstat(fd, &now) != 0) return false;
  return (now.st_mode & 07777) == (St.st_mode & 07777) && now.st_uid == St.st_uid && now.st_gid == St.st_gid;
}
