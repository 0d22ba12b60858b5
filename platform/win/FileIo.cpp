// Complete reads and writes over the system's calls.
#include "win/FileIo.h"

#include <unistd.h>

#include <cerrno>

// Loops over the system calls until the request is met, the file ends or a real error comes.
// ReadFull and ReadToEnd build on ReadSome, which handles the interrupted call for them; the
// others retry in their own loops.
ssize_t ReadSome(int fd, void* buf, std::size_t size) {
  ssize_t n;
  do n = ::read(fd, buf, size);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t ReadFull(int fd, void* buf, std::size_t size) {
  char* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ReadSome(fd, p + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Less than `size` here means the file ended early, which is not an error.
  return static_cast<ssize_t>(done);
}

ssize_t ReadFullAt(int fd, void* buf, std::size_t size, off_t offset) {
  char* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < size) {
    // The offset moves with the progress: after 30 bytes from offset 100 the next read starts at
    // 130.
    const ssize_t n = ::pread(fd, p + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool ReadToEnd(int fd, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    const ssize_t n = ReadSome(fd, chunk, sizeof chunk);
    // What was appended before the error stays in `bytes`.
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

bool WriteFull(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write that returns 0 sets no errno, and trying again could loop forever.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::size_t WriteFullAt(int fd, std::string_view bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The count also tells how much was written before an error.
  return done;
}
