// Whole-or-nothing file replacement.
#include "win/ReplaceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include "win/FileIo.h"
#include "win/OwnTemporaries.h"

namespace {

constexpr int MaxLinkHops = 40;  // as many as the kernel follows before it calls it a loop

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the name that is finally meant, even when that
// name does not exist yet (a link to a signature file still to be written). Nothing for a
// link that cannot be read or a chain that never ends (a loop).
std::optional<std::string> FinalTarget(std::string path) {
  for (int hops = 0; hops <= MaxLinkHops; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return std::nullopt;
    std::string link(buf, static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : DirectoryOf(path) + "/" + link;
  }
  return std::nullopt;
}

bool ReadAt(int fd, std::string& bytes, std::size_t size) {
  bytes.resize(size);
  return ReadFullAt(fd, bytes.data(), size, 0) == static_cast<ssize_t>(size);
}

// The permission bits and owner a replacement takes: those of the file it replaces, or for
// a new file 0666 less the umask.
void TakeModeOf(int fd, bool exists, const struct stat& st) {
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
    if (geteuid() == 0) (void)fchown(fd, st.st_uid, st.st_gid);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  (void)fchmod(fd, mode);
}

}  // namespace

bool IsReadOnlyFile(const std::string& hostPath) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return false;
  if ((st.st_mode & 0222) == 0) return true;
  return geteuid() != 0 && access(hostPath.c_str(), W_OK) != 0;
}

TReplaceFile::~TReplaceFile() { Discard(); }

void TReplaceFile::Discard() {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
  if (!TempName.empty()) unlinkat(DirFd, TempName.c_str(), 0);
  TempName.clear();
  if (DirFd >= 0) ::close(DirFd);
  DirFd = -1;
  std::string().swap(Content);
  Written = 0;
  Failed = false;
  Way = TWay::None;
}

bool TReplaceFile::Open(const std::string& hostPath, TTemporary temporary) {
  Discard();
  if (hostPath.empty()) return false;  // names no file: nothing could be renamed into place
  const std::optional<std::string> target = FinalTarget(hostPath);
  if (!target) return false;
  Target = *target;
  BaseName = BaseNameOf(Target);

  struct stat st;
  const bool exists = stat(Target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return false;  // a loop further down, a name too long …
  if (exists && (S_ISDIR(st.st_mode) || IsReadOnlyFile(Target))) return false;
  if (exists && !S_ISREG(st.st_mode)) {
    // A pipe or a device (a named pipe that feeds a mail client, say) cannot be replaced:
    // write to it directly, and never wait for a reader that is not there.
    Fd = ::open(Target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) return false;
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    Way = TWay::Special;
    return true;
  }

  // Every later name is taken relative to the directory, so a target whose full name is close
  // to the system's limit still gets a temporary beside it.
  DirFd = ::open(DirectoryOf(Target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (DirFd < 0) return false;
  ClearStaleTemporaries(DirFd);
  if (OpenTemporary(temporary, exists, st)) return true;
  if (exists && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // The directory takes no new file but the file itself may be written: it is overwritten in
    // place at Commit, read first so that a failed write can be undone.
    Fd = openat(DirFd, BaseName.c_str(), O_RDWR | O_CLOEXEC);
    if (Fd < 0) Fd = openat(DirFd, BaseName.c_str(), O_WRONLY | O_CLOEXEC);
    if (Fd >= 0) {
      Way = TWay::InPlace;
      return true;
    }
  }
  Discard();
  return false;
}

// An unnamed file where the file system offers one, else a named temporary; either is locked
// so that another run's clearing leaves it alone once it has a name.
bool TReplaceFile::OpenTemporary(TTemporary temporary, bool exists, const struct stat& st) {
  if (temporary == TTemporary::Unnamed) {
    Fd = openat(DirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (Fd >= 0) {
      (void)flock(Fd, LOCK_EX | LOCK_NB);
      TakeModeOf(Fd, exists, st);
      Way = TWay::Unnamed;
      return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
  Fd = CreateOwnTemporary(DirFd, TempName);
  if (Fd < 0) return false;
  TakeModeOf(Fd, exists, st);
  Way = TWay::Named;
  return true;
}

void TReplaceFile::Write(std::string_view bytes) {
  if (Way == TWay::None || Failed) return;
  if (Way != TWay::InPlace) {
    Failed = !WriteFull(Fd, bytes);
    Written += bytes.size();
  } else if (Content.size() + bytes.size() > InPlaceLimit) {
    Failed = true;  // too much to hold for one safe write: the save is refused
  } else {
    Content.append(bytes);
  }
}

bool TReplaceFile::Commit() {
  bool ok = false;
  switch (Way) {
    case TWay::None:
      break;
    case TWay::Special:
      ok = !Failed;
      ok = (::close(Fd) == 0) && ok;
      Fd = -1;
      break;
    case TWay::Unnamed:
    case TWay::Named:
      ok = !Failed && CommitByRename();
      break;
    case TWay::InPlace:
      ok = !Failed && CommitInPlace();
      break;
  }
  Discard();
  return ok;
}

// Gives an unnamed temporary a name of ours and renames the temporary over the target. A run
// killed before the rename leaves at most that name, which the next save clears.
bool TReplaceFile::CommitByRename() {
  if (fsync(Fd) != 0) return false;
  if (Way == TWay::Unnamed && !LinkUnnamed(TempName) && !CopyToNamed()) return false;
  const bool closed = ::close(Fd) == 0;
  Fd = -1;
  if (!closed || renameat(DirFd, TempName.c_str(), DirFd, BaseName.c_str()) != 0) return false;
  TempName.clear();
  return true;
}

// Where an unnamed file cannot be named (no /proc, no privilege), its content goes to a named
// temporary instead.
bool TReplaceFile::CopyToNamed() {
  struct stat st;
  const bool exists = fstatat(DirFd, BaseName.c_str(), &st, 0) == 0;
  const int unnamed = Fd;
  Fd = CreateOwnTemporary(DirFd, TempName);
  if (Fd < 0) {
    ::close(unnamed);
    return false;
  }
  TakeModeOf(Fd, exists, st);
  off_t from = 0;
  std::size_t left = Written;
  while (left > 0) {
    const ssize_t n = copy_file_range(unnamed, &from, Fd, nullptr, left, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    left -= static_cast<std::size_t>(n);
  }
  ::close(unnamed);
  return left == 0 && fsync(Fd) == 0;
}

// A link cannot replace an existing name, so the unnamed file gets a fresh name of our own,
// renamed over the target right after.
bool TReplaceFile::LinkUnnamed(std::string& name) {
  const std::string viaProc = "/proc/self/fd/" + std::to_string(Fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = NewTemporaryName();
    if (linkat(Fd, "", DirFd, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) continue;
    if (linkat(AT_FDCWD, viaProc.c_str(), DirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) continue;
    break;
  }
  name.clear();
  return false;
}

// The target overwritten where it stands: the room for the new content is reserved first, so
// that a full disk refuses the save before any old byte changes; the content goes in one write;
// a write that fails all the same puts the old bytes back.
bool TReplaceFile::CommitInPlace() {
  struct stat st;
  if (fstat(Fd, &st) != 0) return false;
  const std::size_t oldSize = static_cast<std::size_t>(st.st_size);
  const std::size_t newSize = Content.size();
  if (newSize > 0 && fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(newSize)) != 0) {
    // Without reservation only a rewrite into blocks the file already holds is safe.
    const bool unsupported = errno == EOPNOTSUPP || errno == ENOSYS;
    const std::size_t held = static_cast<std::size_t>(st.st_blocks) * 512;
    if (!unsupported || newSize > oldSize || held < oldSize) return false;
  }
  std::string old;
  const bool canUndo = ReadAt(Fd, old, std::min(oldSize, newSize));
  const std::size_t written = WriteFullAt(Fd, Content, 0);
  if (written != newSize) {
    if (canUndo && written > 0)
      WriteFullAt(Fd, std::string_view(old).substr(0, std::min(old.size(), written)), 0);
    (void)ftruncate(Fd, static_cast<off_t>(oldSize));
    return false;
  }
  if (newSize < oldSize && ftruncate(Fd, static_cast<off_t>(newSize)) != 0) {
    if (canUndo) {
      // The old content's tail is still there; the head is put back.
      WriteFullAt(Fd, old, 0);
    }
    return false;
  }
  const bool synced = fsync(Fd) == 0;
  const bool closed = ::close(Fd) == 0;
  Fd = -1;
  return synced && closed;
}

bool ReplaceFileContent(const std::string& hostPath, std::string_view bytes, TReplaceFile::TTemporary temporary) {
  TReplaceFile file;
  if (!file.Open(hostPath, temporary)) return false;
  file.Write(bytes);
  return file.Commit();
}
