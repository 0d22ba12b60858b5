// Opening a data file for a load.
#include "engine/DataFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "win/FileReason.h"

namespace {

// Files whose size says nothing of what a read gives: those the kernel makes as they are read.
bool SizeSaysNothing(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC: return true;
    default: return false;
  }
}

// How long a load may read past the sizes of its files.
constexpr std::int64_t ReadPastSizeNs = 1000000000;

}  // namespace

std::int64_t LoadDeadline() { return MonotonicNs() + ReadPastSizeNs; }

TDataFile::TDataFile(const std::string& host, std::int64_t deadlineNs) : Path(host) {
  Fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) {
    Why = SystemReason(errno);
    return;
  }
  const bool statted = fstat(Fd, &St) == 0;
  if (!statted || !S_ISREG(St.st_mode)) {
    Why = !statted ? SystemReason(errno) : S_ISDIR(St.st_mode) ? SystemReason(EISDIR) : "not a regular file";
    ::close(Fd);
    Fd = -1;
    return;
  }
  Limit.Size = SizeSaysNothing(Fd) ? 0 : static_cast<std::int64_t>(St.st_size);
  Limit.DeadlineNs = deadlineNs;
  posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TPieceReader TDataFile::Reader(TReadingRule rule) const {
  TPieceReader reader(Fd, rule);
  reader.SetLimit(&Limit);
  return reader;
}

TDataFile::~TDataFile() {
  if (Fd >= 0) ::close(Fd);
}
