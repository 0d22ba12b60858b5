// A file's identity, read from the file and given to its replacement.
#include "win/FileIdentity.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace {

// Our own mark on a temporary is never part of what a file is.
constexpr std::string_view TemporaryMark = "user.zub.temporary";

// The file whose identity is read: by descriptor where it could be opened, else by path.
struct TSource {
  int Fd;
  const std::string& Path;

  ssize_t List(char* names, std::size_t size) const {
    return Fd >= 0 ? flistxattr(Fd, names, size) : listxattr(Path.c_str(), names, size);
  }
  ssize_t Get(const std::string& name, char* value, std::size_t size) const {
    return Fd >= 0 ? fgetxattr(Fd, name.c_str(), value, size) : getxattr(Path.c_str(), name.c_str(), value, size);
  }
  acl_t Acl() const { return Fd >= 0 ? acl_get_fd(Fd) : acl_get_file(Path.c_str(), ACL_TYPE_ACCESS); }
};

// The names of the file's extended attributes; false (with errno) on an error.
bool ListAttributes(const TSource& file, std::string& names) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = file.List(nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = file.List(names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: the list grew since; asked again
  }
  return false;
}

bool ReadAttribute(const TSource& file, const std::string& name, std::string& value) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = file.Get(name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = file.Get(name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

bool ReadFrom(const TSource& file, void*& acl, std::vector<std::pair<std::string, std::string>>& attributes) {
  acl = file.Acl();
  if (!acl && errno != ENOTSUP) return false;
  std::string names;
  if (!ListAttributes(file, names)) return false;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    if (!name.starts_with("user.") || name == TemporaryMark) continue;
    std::string value;
    if (!ReadAttribute(file, name, value)) {
      if (errno == ENODATA) continue;  // removed since it was listed
      return false;
    }
    attributes.emplace_back(name, std::move(value));
  }
  return true;
}

}  // namespace

TFileIdentity::~TFileIdentity() {
  if (Acl) acl_free(Acl);
}

bool TFileIdentity::Read(int dirFd, const std::string& name, const std::string& path, const struct stat& st) {
  St = st;
  if (Acl) acl_free(Acl);
  Acl = nullptr;
  Attributes.clear();
  const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const bool read = ReadFrom(TSource{fd, path}, Acl, Attributes);
  if (fd >= 0) ::close(fd);
  return read;
}

bool TFileIdentity::CanBeTaken() const {
  if (St.st_nlink > 1) return false;
  if (geteuid() == 0) return true;
  // The group is tried when the identity is given: a new file may get it from a set-group-ID
  // directory without being given it, or the user may give one of their groups.
  return St.st_uid == geteuid();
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
