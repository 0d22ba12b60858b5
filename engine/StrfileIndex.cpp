// Reading the header of strfile's ".dat" index.
#include "engine/StrfileIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/TextPieces.h"
#include "win/FileIo.h"

namespace {

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never reaches
// an int's sign bit; 00 00 01 02 gives 258.
std::uint32_t BigEndian(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

std::string StrfileIndexPath(const std::string& path) {
  std::string dat = path + ".dat";
  struct stat st;
  if (::stat(dat.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return dat;
  // Follows the whole chain of links to the final file; the result is malloc'ed, hence the free
  // below.
  char* target = ::realpath(path.c_str(), nullptr);
  if (!target) return dat;
  dat = std::string(target) + ".dat";
  std::free(target);
  return dat;
}

std::optional<TStrfileHeader> ReadStrfileHeader(const std::string& datPath) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the S_ISREG test then
  // turns it away.
  const int fd = ::open(datPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  unsigned char h[StrfileHeaderSize];
  struct stat st;
  const bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadFull(fd, h, sizeof h) == static_cast<ssize_t>(sizeof h);
  ::close(fd);
  if (!read) return std::nullopt;
  const std::uint32_t version = BigEndian(h), records = BigEndian(h + 4);
  const std::uint32_t longest = BigEndian(h + 8), shortest = BigEndian(h + 12), flags = BigEndian(h + 16);
  if ((version != 1 && version != 2) || h[20] != static_cast<unsigned char>(PercentMark) || shortest > longest)
    return std::nullopt;
  // Counted in 64 bits, as a record count near 2^32 would wrap in 32; 10 records need 4 * 11 = 44
  // bytes after the header, 68 in all.
  const std::int64_t offsets = 4 * (std::int64_t{records} + 1);
  if (st.st_size < static_cast<off_t>(StrfileHeaderSize + offsets)) return std::nullopt;
  return TStrfileHeader{std::int64_t{records}, (flags & StrfileRotatedFlag) != 0};
}

void RotateLetters(char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const char c = bytes[i];
    // 'n' is 13 places in: (13 + 13) % 26 = 0 gives 'a'.
    if (c >= 'a' && c <= 'z') bytes[i] = static_cast<char>('a' + (c - 'a' + 13) % 26);
    else if (c >= 'A' && c <= 'Z') bytes[i] = static_cast<char>('A' + (c - 'A' + 13) % 26);
  }
}
