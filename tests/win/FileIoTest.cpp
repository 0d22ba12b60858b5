// Complete reads and writes: a pipe hands over its bytes in small pieces while a timer keeps
// interrupting the calls, and every helper still moves all of it, or says where it stopped.
#include "win/FileIo.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

namespace {

// A timer that interrupts blocked calls every millisecond (no SA_RESTART) while it lives.
struct TInterruptions {
  struct sigaction Old {};
  TInterruptions() {
    struct sigaction sa {};
    sa.sa_handler = [](int) {};
    sigaction(SIGALRM, &sa, &Old);
    const itimerval every{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~TInterruptions() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &Old, nullptr);
  }
};

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23);
  return s;
}

TEST(FileIo, ReadsAndWritesWholeThroughShortTransfersAndSignals) {
  const std::string bytes = Pattern(3 << 20);  // many times a pipe's buffer
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TInterruptions interruptions;
  std::thread writer([&] {
    // Small pieces with pauses: the reader sees short reads and interrupted ones.
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 19) {
      EXPECT_TRUE(WriteFull(fds[1], std::string_view(bytes).substr(at, 1 << 19)));
      usleep(2000);
    }
    close(fds[1]);
  });
  std::string got(bytes.size() + 10, '\0');
  const ssize_t n = ReadFull(fds[0], got.data(), 1 << 20);  // stops at what was asked
  ASSERT_EQ(n, 1 << 20);
  got.resize(1 << 20);
  EXPECT_TRUE(ReadToEnd(fds[0], got));  // the rest, up to the writer's close
  writer.join();
  close(fds[0]);
  EXPECT_EQ(got, bytes);
}

TEST(FileIo, PositionedCallsStopAtTheEndAndReportErrors) {
  TTempDir dir;
  const int fd = open((dir / "f").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteFullAt(fd, "hello world", 0), 11u);
  EXPECT_EQ(WriteFullAt(fd, "W", 6), 1u);
  char buf[32];
  EXPECT_EQ(ReadFullAt(fd, buf, sizeof buf, 0), 11);  // the end comes first
  EXPECT_EQ(std::string(buf, 11), "hello World");
  EXPECT_EQ(ReadFullAt(fd, buf, 5, 20), 0);
  EXPECT_EQ(ReadSome(fd, buf, sizeof buf), 11);  // the position was left at the start
  close(fd);

  const int readOnly = open((dir / "f").c_str(), O_RDONLY);
  EXPECT_FALSE(WriteFull(readOnly, "x"));
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(WriteFullAt(readOnly, "xyz", 0), 0u);
  close(readOnly);
  EXPECT_EQ(ReadFull(readOnly, buf, 1), -1);
  std::string none;
  EXPECT_FALSE(ReadToEnd(readOnly, none));
}

}  // namespace
