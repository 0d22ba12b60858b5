// Whole-or-nothing file replacement.
#include "win/ReplaceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <thread>

#include "win/FileIo.h"
#include "win/FileReason.h"
#include "win/OwnTemporaries.h"
#include "win/WritePlace.h"

namespace {

// How long an in-place save waits for another one to let go of the file, and how long a pipe
// or a device may take nothing of what is written to it.
constexpr int LockWaitMs = 5000;
constexpr int WriteIdleMs = 5000;

constexpr const char* NotRegularText = "Not a regular file";
constexpr const char* ChangedText = "File changed during the save";
constexpr const char* LockedText = "File locked by another save for more than 5 seconds";
constexpr const char* IdleText = "Nothing taken for 5 seconds";

// Reads the whole file into `bytes`, which it holds only when its size is still `size`: a
// file that another writer (one that takes no lock) made shorter or longer since is refused.
bool ReadWhole(int fd, std::string& bytes, std::size_t size, const char*& why) {
  bytes.resize(size + 1);
  const ssize_t n = ReadFullAt(fd, bytes.data(), size + 1, 0);
  if (n < 0) return false;
  bytes.resize(size);
  if (static_cast<std::size_t>(n) == size) return true;
  why = ChangedText;
  return false;
}

// Takes the exclusive lock on the file open as `fd`, waiting up to LockWaitMs for the save
// that holds it. False with errno set, or with `why` when the wait ran out.
bool LockExclusive(int fd, const char*& why) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LockWaitMs);
  auto pause = std::chrono::microseconds(500);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      why = LockedText;
      return false;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(8000));
  }
}

// Read-only as users see it (see IsReadOnlyFile), for the file `name` in `dirFd`, of status `st`.
bool IsReadOnlyAt(int dirFd, const std::string& name, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return true;
  return geteuid() != 0 && faccessat(dirFd, name.c_str(), W_OK, 0) != 0;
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

bool TReplaceFile::Refuse(std::string why) {
  Discard();
  Why = std::move(why);
  return false;
}

bool TReplaceFile::FailWith(std::string why) {
  if (Why.empty()) Why = std::move(why);
  return false;
}

bool TReplaceFile::Open(const std::string& hostPath, TTemporary temporary) {
  Discard();
  Why.clear();
  if (hostPath.empty()) return false;  // names no file: nothing could be renamed into place
  TWritePlace place;
  if (!ResolveWritePlace(hostPath, place)) return Refuse(SystemReason(errno));
  // Every later name is taken relative to the directory, so a target whose full name is close
  // to the system's limit still gets a temporary beside it, and no link is followed again.
  DirFd = place.DirFd;
  BaseName = place.Name;
  Target = "/proc/self/fd/" + std::to_string(DirFd) + "/" + BaseName;

  struct stat st;
  const bool exists = fstatat(DirFd, BaseName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return Refuse(SystemReason(errno));
  if (exists && S_ISDIR(st.st_mode)) return Refuse(SystemReason(EISDIR));
  // A disk is never a signature file: writing one would overwrite what it holds.
  if (exists && S_ISBLK(st.st_mode)) return Refuse(NotRegularText);
  if (exists && IsReadOnlyAt(DirFd, BaseName, st)) return Refuse(SystemReason(EACCES));
  if (exists && !S_ISREG(st.st_mode)) {
    // A pipe or a device (a named pipe that feeds a mail client, say) cannot be replaced:
    // write to it directly, never waiting for a reader that is not there, and only as long
    // as it goes on taking bytes.
    Fd = openat(DirFd, BaseName.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return Refuse(SystemReason(errno));
    Way = TWay::Special;
    return true;
  }
  return OpenBeside(temporary, exists, st, true);
}

bool TReplaceFile::OpenAt(int dirFd, const std::string& name, TTemporary temporary) {
  Discard();
  Why.clear();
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
  int error = EPERM;  // what a file that may be written only in place says where it may not be
  if (!inPlace) {
    if (OpenTemporary(temporary) && TakeIdentity()) return true;
    error = errno;
    inPlace = exists && (error == EACCES || error == EPERM || error == EROFS || Fd >= 0);
    if (!TempName.empty()) unlinkat(DirFd, TempName.c_str(), 0);
    TempName.clear();
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }
  if (inPlace && inPlaceAllowed) {
    if (OpenInPlace()) return true;
    error = errno;
  }
  return Refuse(SystemReason(error));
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
  if (Way == TWay::Special) {
    Failed = !WriteFullWithin(Fd, bytes, WriteIdleMs);
    if (Failed) FailWith(errno == ETIME ? IdleText : SystemReason(errno));
  } else if (Way != TWay::InPlace) {
    Failed = !WriteFull(Fd, bytes);
    if (Failed) FailWith(SystemReason(errno));
    Written += bytes.size();
  } else if (Content.size() + bytes.size() > InPlaceLimit) {
    Failed = true;  // too much to hold for one safe write: the save is refused
    FailWith(InPlaceTooLargeText);
  } else {
    Content.append(bytes);
  }
}

bool TReplaceFile::Commit() {
  bool ok = false;
  errno = 0;
  switch (Way) {
    case TWay::None:
      break;
    case TWay::Special:
      ok = !Failed && ::close(Fd) == 0;
      if (Failed) ::close(Fd);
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
  if (!ok && Way != TWay::None) FailWith(SystemReason(errno ? errno : EIO));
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

// The target overwritten where it stands, under an exclusive lock on the file from the first
// read to the last fsync, so that saves in place one after another, never into each other.
// Everything that can fail without touching it comes first: the lock, the old content read
// whole (to be put back; its size looked at again once the lock is held), the room for the new
// reserved (a full disk refuses the save there). Then the new bytes go in one write, cut to
// their length at once; any failure from there on puts the old bytes and length back.
bool TReplaceFile::CommitInPlace() {
  const char* why = nullptr;
  if (!LockExclusive(Fd, why)) return why ? FailWith(why) : false;
  struct stat st;
  if (fstat(Fd, &st) != 0) return false;
  if (static_cast<std::size_t>(st.st_size) > InPlaceLimit) return FailWith(InPlaceTooLargeText);
  const std::size_t oldSize = static_cast<std::size_t>(st.st_size);
  const std::size_t newSize = Content.size();
  std::string old;
  if (!ReadWhole(Fd, old, oldSize, why)) return why ? FailWith(why) : false;
  if (newSize > 0 && fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(newSize)) != 0) {
    // Without reservation only a rewrite into blocks the file already holds is safe.
    const bool unsupported = errno == EOPNOTSUPP || errno == ENOSYS;
    const std::size_t held = static_cast<std::size_t>(st.st_blocks) * 512;
    if (!unsupported || newSize > oldSize || held < oldSize) return false;
  }
  const bool written = WriteFullAt(Fd, Content, 0) == newSize;
  if (!written || (newSize < oldSize && ftruncate(Fd, static_cast<off_t>(newSize)) != 0) || fsync(Fd) != 0) {
    const int error = errno;
    RestoreInPlace(old);
    errno = error;
    return false;
  }
  ::close(Fd);  // the bytes are on the disk, and the lock goes: what closing says changes nothing
  Fd = -1;
  return true;
}

// Puts the old bytes and length back after a failed in-place write.
void TReplaceFile::RestoreInPlace(const std::string& old) {
  (void)WriteFullAt(Fd, old, 0);
  [[maybe_unused]] const int truncated = ftruncate(Fd, static_cast<off_t>(old.size()));
  (void)fsync(Fd);
}

bool ReplaceFileContent(const std::string& hostPath, std::string_view bytes, TReplaceFile::TTemporary temporary) {
  TReplaceFile file;
  if (!file.Open(hostPath, temporary)) return false;
  file.Write(bytes);
  return file.Commit();
}

TSaveProbe ProbeSave(const std::string& hostPath) {
  TSaveProbe probe;
  TWritePlace place;
  if (hostPath.empty()) {
    probe.Why = "no file is named";
    return probe;
  }
  if (!ResolveWritePlace(hostPath, place)) {
    probe.Why = SystemReason(errno);
    return probe;
  }
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } closer{place.DirFd};
  const std::string path = "/proc/self/fd/" + std::to_string(place.DirFd) + "/" + place.Name;
  struct stat link;
  if (lstat(hostPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char dir[PATH_MAX];
    const std::string fdPath = "/proc/self/fd/" + std::to_string(place.DirFd);
    const ssize_t n = readlink(fdPath.c_str(), dir, sizeof dir);
    if (n > 0) probe.Target = std::string(dir, static_cast<std::size_t>(n)) + "/" + place.Name;
  }
  struct stat st;
  probe.Exists = fstatat(place.DirFd, place.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!probe.Exists && errno != ENOENT) {
    probe.Why = SystemReason(errno);
    return probe;
  }
  if (probe.Exists && S_ISDIR(st.st_mode)) probe.Why = SystemReason(EISDIR);
  else if (probe.Exists && S_ISBLK(st.st_mode)) probe.Why = NotRegularText;
  else if (probe.Exists && IsReadOnlyAt(place.DirFd, place.Name, st)) probe.Why = SystemReason(EACCES);
  if (!probe.Why.empty()) return probe;
  if (probe.Exists && !S_ISREG(st.st_mode)) {
    probe.Way = TSaveProbe::Through;
    return probe;
  }
  struct statvfs fs;
  const bool readOnlyFs = fstatvfs(place.DirFd, &fs) == 0 && (fs.f_flag & ST_RDONLY);
  if (readOnlyFs) {
    probe.Why = SystemReason(EROFS);
    return probe;
  }
  const bool dirTakesFile = faccessat(place.DirFd, ".", W_OK | X_OK, AT_EACCESS) == 0;
  if (!probe.Exists) {
    probe.Way = dirTakesFile ? TSaveProbe::Rename : TSaveProbe::Refused;
    if (!dirTakesFile) probe.Why = SystemReason(errno);
    return probe;
  }
  TFileIdentity identity;
  const bool taken = identity.Read(place.DirFd, place.Name, path, st) && identity.CanBeTaken();
  if (taken && dirTakesFile) {
    probe.Way = TSaveProbe::Rename;
    return probe;
  }
  probe.Way = TSaveProbe::InPlace;
  probe.Why = st.st_nlink > 1 ? "it has more than one hard link"
              : !taken        ? "its owner is one you cannot give a file"
                              : "its directory takes no new file from you";
  return probe;
}
