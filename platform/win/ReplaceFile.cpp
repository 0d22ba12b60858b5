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

// The permission bits of a new file: 0666 less the umask.
void GiveNewFileMode(int fd) {
  const mode_t mask = umask(0);
  umask(mask);
  (void)fchmod(fd, 0666 & ~mask);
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
  // The temporary's name goes while its lock is still held.
  if (!TempName.empty()) unlinkat(DirFd, TempName.c_str(), 0);
  TempName.clear();
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
  if (DirFd >= 0) ::close(DirFd);
  DirFd = -1;
  std::string().swap(Content);
  Written = 0;
  Failed = false;
  Exists = false;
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
  return OpenBeside(temporary, exists, st, true);
}

bool TReplaceFile::OpenAt(int dirFd, const std::string& name, TTemporary temporary) {
  Discard();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  DirFd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (DirFd < 0) return false;
  BaseName = name;
  Target = "/proc/self/fd/" + std::to_string(DirFd) + "/" + name;
  struct stat st;
  const bool exists = fstatat(DirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if ((!exists && errno != ENOENT) || (exists && !S_ISREG(st.st_mode))) {
    Discard();
    return false;
  }
  return OpenBeside(temporary, exists, st, false);
}

// Clears what killed saves left in the directory, then makes the temporary and gives it what
// the target is; where that cannot be (the directory takes no new file, the file's identity
// is not one the user can give), the target is written in place, when allowed.
bool TReplaceFile::OpenBeside(TTemporary temporary, bool exists, const struct stat& st, bool inPlaceAllowed) {
  ClearStaleTemporaries(DirFd);
  Exists = exists;
  bool inPlace = exists && !(Identity.Read(DirFd, BaseName, Target, st) && Identity.CanBeTaken());
  if (!inPlace) {
    if (OpenTemporary(temporary) && TakeIdentity()) return true;
    inPlace = exists && (errno == EACCES || errno == EPERM || errno == EROFS || Fd >= 0);
    if (!TempName.empty()) unlinkat(DirFd, TempName.c_str(), 0);
    TempName.clear();
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }
  if (inPlace && inPlaceAllowed && OpenInPlace()) return true;
  Discard();
  return false;
}

// An unnamed file where the file system offers one, else a named temporary; either is locked
// and marked before it has a name, so that another run's clearing leaves it alone.
bool TReplaceFile::OpenTemporary(TTemporary temporary) {
  if (temporary == TTemporary::Unnamed) {
    Fd = openat(DirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (Fd >= 0) {
      (void)flock(Fd, LOCK_EX | LOCK_NB);
      (void)MarkOwnTemporary(Fd);
      Way = TWay::Unnamed;
      return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
  Fd = CreateOwnTemporary(DirFd, TempName);
  if (Fd < 0) return false;
  Way = TWay::Named;
  return true;
}

// The temporary takes on what the target is (a new file: the usual mode).
bool TReplaceFile::TakeIdentity() {
  if (!Exists) {
    GiveNewFileMode(Fd);
    return true;
  }
  return Identity.GiveTo(Fd);
}

// The directory takes no new file, or a new file could not be the same file to its users: it
// is overwritten in place at Commit, read first so that a failed write can be undone.
bool TReplaceFile::OpenInPlace() {
  Fd = openat(DirFd, BaseName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) return false;
  Way = TWay::InPlace;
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

// Gives an unnamed temporary a name of ours and renames the temporary over the target, its
// lock held until the rename is done so that no other run's clearing can take it first. A run
// killed before the rename leaves at most that name, which the next save clears.
bool TReplaceFile::CommitByRename() {
  if (fsync(Fd) != 0) return false;
  if (Way == TWay::Unnamed && !LinkUnnamed(TempName) && !CopyToNamed()) return false;
  if (renameat(DirFd, TempName.c_str(), DirFd, BaseName.c_str()) != 0) return false;
  TempName.clear();
  // The file is the target now: our mark comes off, and what closing says changes nothing.
  UnmarkOwnTemporary(Fd);
  ::close(Fd);
  Fd = -1;
  return true;
}

// Where an unnamed file cannot be named (no /proc, no privilege), its content goes to a named
// temporary instead.
bool TReplaceFile::CopyToNamed() {
  const int unnamed = Fd;
  Fd = CreateOwnTemporary(DirFd, TempName);
  if (Fd < 0) {
    ::close(unnamed);
    return false;
  }
  off_t from = 0;
  std::size_t left = Written;
  while (left > 0) {
    const ssize_t n = copy_file_range(unnamed, &from, Fd, nullptr, left, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    left -= static_cast<std::size_t>(n);
  }
  ::close(unnamed);
  return left == 0 && TakeIdentity() && fsync(Fd) == 0;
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

// The target overwritten where it stands. Everything that can fail without touching it comes
// first: the old content is read whole (to be put back), the room for the new is reserved (a
// full disk refuses the save there). Then the new bytes go in one write, cut to their length
// at once; any failure from there on puts the old bytes and length back.
bool TReplaceFile::CommitInPlace() {
  struct stat st;
  if (fstat(Fd, &st) != 0 || static_cast<std::size_t>(st.st_size) > InPlaceLimit) return false;
  const std::size_t oldSize = static_cast<std::size_t>(st.st_size);
  const std::size_t newSize = Content.size();
  std::string old;
  if (!ReadAt(Fd, old, oldSize)) return false;
  if (newSize > 0 && fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(newSize)) != 0) {
    // Without reservation only a rewrite into blocks the file already holds is safe.
    const bool unsupported = errno == EOPNOTSUPP || errno == ENOSYS;
    const std::size_t held = static_cast<std::size_t>(st.st_blocks) * 512;
    if (!unsupported || newSize > oldSize || held < oldSize) return false;
  }
  const bool written = WriteFullAt(Fd, Content, 0) == newSize;
  if (!written || (newSize < oldSize && ftruncate(Fd, static_cast<off_t>(newSize)) != 0) || fsync(Fd) != 0) {
    RestoreInPlace(old);
    return false;
  }
  ::close(Fd);  // the bytes are on the disk: what closing says changes nothing
  Fd = -1;
  return true;
}

// Puts the old bytes and length back after a failed in-place write.
void TReplaceFile::RestoreInPlace(const std::string& old) {
  (void)WriteFullAt(Fd, old, 0);
  (void)ftruncate(Fd, static_cast<off_t>(old.size()));
  (void)fsync(Fd);
}

bool ReplaceFileContent(const std::string& hostPath, std::string_view bytes, TReplaceFile::TTemporary temporary) {
  TReplaceFile file;
  if (!file.Open(hostPath, temporary)) return false;
  file.Write(bytes);
  return file.Commit();
}
