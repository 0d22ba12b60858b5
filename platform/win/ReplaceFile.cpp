// Whole-or-nothing file replacement.
#include "win/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links to the name that is finally meant, even when that
// name does not exist yet (a link to a signature file still to be written).
std::string FinalTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return path;
    std::string link(buf, static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : DirectoryOf(path) + "/" + link;
  }
  return path;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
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
  if (!TempPath.empty()) ::unlink(TempPath.c_str());
  TempPath.clear();
}

bool TReplaceFile::Open(const std::string& hostPath) {
  Discard();
  Failed = false;
  InPlace = false;
  Special = false;
  if (hostPath.empty()) return false;  // names no file: nothing could be renamed into place
  Target = FinalTarget(hostPath);

  struct stat st;
  const bool exists = stat(Target.c_str(), &st) == 0;
  if (exists && (S_ISDIR(st.st_mode) || IsReadOnlyFile(Target))) return false;
  if (exists && !S_ISREG(st.st_mode)) {
    // A pipe or a device (a named pipe that feeds a mail client, say) cannot be replaced:
    // write to it directly, and never wait for a reader that is not there.
    Fd = ::open(Target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) return false;
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    InPlace = true;
    Special = true;
    return true;
  }

  std::string temp = DirectoryOf(Target) + "/.zub-XXXXXX";
  Fd = mkstemp(temp.data());
  if (Fd >= 0) {
    TempPath = temp;
    mode_t mode;
    if (exists) {
      mode = st.st_mode & 07777;
      if (geteuid() == 0) (void)fchown(Fd, st.st_uid, st.st_gid);
    } else {
      const mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    (void)fchmod(Fd, mode);
    return true;
  }
  if (exists && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // The directory takes no new file but the file itself may be written: write through it,
    // cutting it to the new length only after everything is written.
    Fd = ::open(Target.c_str(), O_WRONLY | O_CLOEXEC);
    InPlace = Fd >= 0;
    return InPlace;
  }
  return false;
}

void TReplaceFile::Write(std::string_view bytes) {
  if (Fd < 0 || Failed) return;
  if (!WriteAll(Fd, bytes)) Failed = true;
}

bool TReplaceFile::Commit() {
  if (Fd < 0) return false;
  bool ok = !Failed;
  if (ok && InPlace && !Special) {
    const off_t end = lseek(Fd, 0, SEEK_CUR);
    ok = end >= 0 && ftruncate(Fd, end) == 0;
  }
  ok = ok && (Special || fsync(Fd) == 0);
  ok = (::close(Fd) == 0) && ok;
  Fd = -1;
  if (!InPlace) {
    ok = ok && ::rename(TempPath.c_str(), Target.c_str()) == 0;
    if (ok) TempPath.clear();
  }
  Discard();
  return ok;
}

bool ReplaceFileContent(const std::string& hostPath, std::string_view bytes) {
  TReplaceFile file;
  if (!file.Open(hostPath)) return false;
  file.Write(bytes);
  return file.Commit();
}
