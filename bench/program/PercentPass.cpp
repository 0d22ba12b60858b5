// The cheapest pass over a file that reads every byte and counts the "%" lines' starts: a
// loop of 64 KiB reads, each byte compared with the one before it without a branch, which the
// compiler turns into vector code. The yardstick of a first read of "%" records.
//   zub-percent-pass FILE     prints the count
#include <cstdio>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  static unsigned char buffer[1 + (64 << 10)];
  buffer[0] = '\n';  // the file's start counts as a line's
  std::uint64_t count = 0;
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(fd, buffer + 1, 64 << 10, at);
    if (n < 0) return 1;
    if (n == 0) break;
    std::uint32_t block = 0;
    for (ssize_t i = 1; i <= n; ++i) block += (buffer[i] == '%') & (buffer[i - 1] == '\n');
    count += block;
    buffer[0] = buffer[n];
    at += n;
  }
  close(fd);
  std::printf("%llu\n", static_cast<unsigned long long>(count));
  return 0;
}
