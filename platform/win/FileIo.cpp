// Complete reads and writes over the system's calls.
#include "win/FileIo.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

// EINTR means the call was interrupted before any byte came in, so repeating it loses nothing;
// other errors, EAGAIN included, go back to the caller.
ssize_t ReadSome(int fd, void* buf, std::size_t size) {
  ssize_t n;
  do n = ::read(fd, buf, size);
  while (n < 0 && errno == EINTR);
  return n;
}

// Asks each time only for what is still missing: with `size` 10, reads of 4, 3 and then 0 bytes
// return 7. An error after some bytes still returns -1, although the file position has moved past
// them.
ssize_t ReadFull(int fd, void* buf, std::size_t size) {
  char* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ReadSome(fd, p + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

ssize_t ReadFullAt(int fd, void* buf, std::size_t size, off_t offset) {
  char* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, p + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Bytes appended before a failed read stay in `bytes`.
bool ReadToEnd(int fd, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    const ssize_t n = ReadSome(fd, chunk, sizeof chunk);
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
    // A write that takes nothing sets no errno, and repeating it could loop forever.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Unlike WriteFull, this tells how far it came: 10 bytes of which 6 went in before an error return
// 6.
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
  return done;
}

namespace {

// SIGPIPE held back while a pipe is written, so that a reader that went is an error (EPIPE)
// rather than the end of the program; one raised meanwhile is taken away again.
class TNoBrokenPipeSignal {
public:
  TNoBrokenPipeSignal() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Remembers whether a SIGPIPE was already waiting, so that the destructor leaves that one
    // pending.
    sigpending(&Pending);
    pthread_sigmask(SIG_BLOCK, &pipe, &Previous);
  }
  ~TNoBrokenPipeSignal() {
    sigset_t pending;
    if (!sigismember(&Pending, SIGPIPE) && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      const timespec none{0, 0};
      // The destructor runs after the writer has set errno for its caller, and sigtimedwait may
      // overwrite it.
      const int saved = errno;
      while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
      }
      errno = saved;
    }
    // Restored only after the signal is taken: unblocking first would deliver it.
    pthread_sigmask(SIG_SETMASK, &Previous, nullptr);
  }
  TNoBrokenPipeSignal(const TNoBrokenPipeSignal&) = delete;
  TNoBrokenPipeSignal& operator=(const TNoBrokenPipeSignal&) = delete;

private:
  sigset_t Previous;
  sigset_t Pending;
};

}  // namespace

// The limit is on each wait, not on the whole write: with `idleMs` 1000, a reader that makes room
// every 900 ms keeps it going.
bool WriteFullWithin(int fd, std::string_view bytes, int idleMs) {
  const TNoBrokenPipeSignal noSignal;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // No room: wait for some, the whole idle time at most (a signal restarts the wait).
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do ready = ::poll(&p, 1, idleMs);
    while (ready < 0 && errno == EINTR);
    // A positive result may also mean an error or hang-up on `fd`; the next write then reports it.
    if (ready < 0) return false;
    if (ready == 0) {
      errno = ETIME;
      return false;
    }
  }
  return true;
}
