// The draw history's file: a header (a mark, the data's stamp, the count), the records drawn,
// oldest first, as 8-byte numbers, and a check of it all.
#include "engine/DrawHistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/CacheDirectory.h"
#include "engine/QuoteFit.h"
#include "engine/WordChecksum.h"
#include "win/FileIo.h"

namespace {

// Keeps the records drawn for one stamp and topic in memory, backed by a small file. Construction
// takes the file's records only when size, header and checksum all agree; otherwise the list stays
// empty. Queries look only at the list in memory, while adding a record changes the list first and
// then writes the file anew from it. Reading and writing share the header builder and the
// checksum.
constexpr char Magic[8] = {'Z', 'U', 'B', 'H', 'I', 'S', 'T', '1'};

struct THeader {
  char Magic[8];
  TFileStamp Stamp;
  std::uint64_t Count;
};
// The header is written and compared as raw bytes, so a member that changed size would shift the
// file's layout; this stops the build instead.
static_assert(sizeof(THeader) == 56 && offsetof(THeader, Count) == 48, "the history's format");

std::uint64_t CheckOf(std::string_view bytes) {
  TWordChecksum sum(0x5A55424849535431ull);
  sum.AddWords(bytes.data(), bytes.size());
  return sum.H;
}

// Unset and empty differ: unset asks the environment, an empty string is itself the answer.
std::optional<std::string> DirectoryOverride;

std::string HistoryName(const TFileStamp& stamp, std::uint64_t topic) {
  return TopicCacheName(stamp, ".hist", topic);
}

THeader HeaderFor(const TFileStamp& stamp, std::size_t count) {
  THeader h{};
  std::memcpy(h.Magic, Magic, sizeof Magic);
  h.Stamp = stamp;
  h.Count = count;
  return h;
}

}  // namespace

std::string DrawHistoryDirectory() {
  if (DirectoryOverride) return *DirectoryOverride;
  return UserDirectory("XDG_STATE_HOME", ".local/state");
}

void SetDrawHistoryDirectory(const char* directory) {
  if (directory) DirectoryOverride = directory;
  else DirectoryOverride.reset();
}

TDrawHistory::TDrawHistory(const TFileStamp& stamp, std::uint64_t topic) : Stamp(stamp), Topic(topic) {
  const TCacheDirectory dir(DrawHistoryDirectory(), false);
  const int fd = dir.OpenOwnFile(HistoryName(stamp, Topic));
  if (fd < 0) return;
  std::string bytes;
  struct stat st;
  // Bounds the size before reading: at most 56 + 8 * 1001 = 8064 bytes, the last 8 being the
  // check.
  const bool small = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     st.st_size <= static_cast<off_t>(sizeof(THeader) + 8 * (MaxRecords + 1));
  const bool read = small && ReadToEnd(fd, bytes);
  ::close(fd);
  if (!read || bytes.size() < sizeof(THeader) + 8) return;
  THeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  // The file's own count goes into the expected header, so comparing tests just the mark and the
  // stamp. The count is tested by its limit and the size: 3 records need 56 + 8 * 4 = 88 bytes.
  const THeader expected = HeaderFor(stamp, h.Count);
  if (std::memcmp(&h, &expected, sizeof h) != 0 || h.Count > MaxRecords ||
      bytes.size() != sizeof(THeader) + 8 * (h.Count + 1))
    return;
  std::uint64_t check;
  std::memcpy(&check, bytes.data() + bytes.size() - 8, 8);
  if (check != CheckOf(std::string_view(bytes).substr(0, bytes.size() - 8))) return;
  Records.resize(h.Count);
  std::memcpy(Records.data(), bytes.data() + sizeof h, 8 * h.Count);
}

bool TDrawHistory::Holds(std::int64_t record, std::size_t count) const {
  // Clamping keeps the subtraction from wrapping; with 5 records and count 2 the search starts at
  // index 3.
  const std::size_t from = Records.size() - std::min(count, Records.size());
  return std::find(Records.begin() + static_cast<std::ptrdiff_t>(from), Records.end(), record) != Records.end();
}

std::vector<std::int64_t> TDrawHistory::Last(std::size_t count) const {
  std::vector<std::int64_t> last(Records.end() - static_cast<std::ptrdiff_t>(std::min(count, Records.size())),
                                 Records.end());
  std::sort(last.begin(), last.end());
  // unique drops only neighbouring repeats, hence the sort: the last 3 of 4, 9, 2, 9 become 2, 9.
  last.erase(std::unique(last.begin(), last.end()), last.end());
  return last;
}

void TDrawHistory::Add(std::int64_t record) {
  Records.push_back(record);
  // One erase is enough, since the constructor admits at most MaxRecords and each call adds one.
  if (Records.size() > MaxRecords) Records.erase(Records.begin());
  const THeader h = HeaderFor(Stamp, Records.size());
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(Records.data()), 8 * Records.size());
  const std::uint64_t check = CheckOf(bytes);
  bytes.append(reinterpret_cast<const char*>(&check), 8);
  TCacheDirectory(DrawHistoryDirectory(), true).ReplaceOwnFile(HistoryName(Stamp, Topic), bytes);
}
