// The place a write goes, resolved a name at a time under the rule for links in shared
// sticky directories.
#include "win/WritePlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace {

constexpr int MaxLinkHops = 40;  // as many as the kernel follows before it calls it a loop

// Puts the names of `path` on `pending` so that its first name is taken first (the last
// element). A path ending in "/" can only name a directory: it ends in "." here.
void PushNames(std::vector<std::string>& pending, const std::string& path) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  if (!path.empty() && path.back() == '/' && !names.empty()) names.emplace_back(".");
  pending.insert(pending.end(), names.rbegin(), names.rend());
}

// Closes `fd` and fails with `error`.
bool Fail(int fd, int error) {
  if (fd >= 0) ::close(fd);
  errno = error;
  return false;
}

}  // namespace

bool MayFollowLink(unsigned linkOwner, unsigned dirMode, unsigned dirOwner) {
  if ((dirMode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return linkOwner == geteuid() || linkOwner == dirOwner;
}

bool ResolveWritePlace(const std::string& path, TWritePlace& place) {
  if (path.empty()) return Fail(-1, ENOENT);
  int dir = ::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  std::vector<std::string> pending;
  PushNames(pending, path);
  int hops = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    if (name == "." || name == "..") {
      if (last) return Fail(dir, EISDIR);
      if (name == ".") continue;
      const int up = openat(dir, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (up < 0) return Fail(dir, errno);
      ::close(dir);
      dir = up;
      continue;
    }
    struct stat st;
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && last) {
        place = {dir, name};
        return true;
      }
      return Fail(dir, errno);
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat dirSt;
      if (fstat(dir, &dirSt) != 0) return Fail(dir, errno);
      if (!MayFollowLink(st.st_uid, dirSt.st_mode, dirSt.st_uid)) return Fail(dir, EACCES);
      if (++hops > MaxLinkHops) return Fail(dir, ELOOP);
      char buf[PATH_MAX];
      const ssize_t n = readlinkat(dir, name.c_str(), buf, sizeof buf);
      if (n < 0) return Fail(dir, errno);
      if (n == 0) return Fail(dir, ENOENT);
      if (n >= static_cast<ssize_t>(sizeof buf)) return Fail(dir, ENAMETOOLONG);
      const std::string link(buf, static_cast<std::size_t>(n));
      if (link.front() == '/') {
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return Fail(dir, errno);
        ::close(dir);
        dir = root;
      }
      PushNames(pending, link);
      if (pending.empty()) return Fail(dir, EISDIR);  // a link to "/"
      continue;
    }
    if (last) {
      place = {dir, name};
      return true;
    }
    // Opened without following: a link put in its place since it was looked at fails here.
    const int next = openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return Fail(dir, errno);
    ::close(dir);
    dir = next;
  }
  return Fail(dir, EISDIR);  // "/" alone
}
