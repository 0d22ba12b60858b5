// The address and quote file loaders.
#include "engine/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <limits>
#include <random>
#include <string>

#include "engine/LineList.h"
#include "engine/SharedState.h"
#include "engine/TextPieces.h"

namespace {

// An open data file, closed when it goes out of scope; Fd is -1 when the file named by
// DataPaths[entry] cannot be opened for reading or is no regular file (a directory, say).
struct TDataFile {
  int Fd = -1;
  explicit TDataFile(int entry) {
    const std::string host = DataPathOnHost(entry);
    // Not blocking: a named pipe without a writer must not stall the load.
    Fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0) return;
    struct stat st;
    if (fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(Fd);
      Fd = -1;
      return;
    }
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  ~TDataFile() {
    if (Fd >= 0) ::close(Fd);
  }
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;
};

// Appends the pieces that follow as lines; stops at the end of the data, or, when
// `toSeparator`, after the next separator (which is not stored). A block that passes the
// limit is not read further and leaves the list empty.
TLoadResult AppendLines(TPieceReader& reader, TLineAppender& lines, bool toSeparator) {
  char piece[PieceMax];
  bool any = false;
  while (const std::size_t n = reader.NextPiece(piece)) {
    if (toSeparator && reader.IsSeparatorPiece(piece, n)) break;
    if (!lines.Append(piece, StoredLength(piece, n))) {
      lines.Clear();
      return TLoadResult::TooLarge;
    }
    any = true;
  }
  return any ? TLoadResult::Loaded : TLoadResult::NoLines;
}

}  // namespace

TLoadResult LoadAddressFile() {
  TLineAppender lines(AddressLines);
  TDataFile file(AddressPath);
  if (file.Fd < 0) return TLoadResult::NoLines;
  TPieceReader reader(file.Fd);
  return AppendLines(reader, lines, false);
}

std::int64_t DrawRecordIndex(std::uint64_t seed, std::int64_t count) {
  if (count <= 1) return 0;
  std::mt19937_64 generator(seed);
  return static_cast<std::int64_t>(generator() % static_cast<std::uint64_t>(count));
}

TLoadResult LoadQuoteFile(TQuoteRecord& window) {
  return LoadQuoteFile(window, static_cast<std::uint64_t>(std::time(nullptr)));
}

TLoadResult LoadQuoteFile(TQuoteRecord& window, std::uint64_t seed) {
  TLineAppender lines(QuoteLines);
  TDataFile file(QuotePath);
  if (file.Fd < 0) return TLoadResult::NoLines;
  TPieceReader reader(file.Fd);

  // Counting pass: separators, and one more record unless the last line is a separator. It
  // notes where its reading blocks began, so that reaching the record need not read the file
  // again from the start.
  TScanPoints points;
  const auto scan = reader.ScanSeparators(std::numeric_limits<std::int64_t>::max(), &points);
  const std::int64_t count = scan.Separators + (scan.LastIsSeparator ? 0 : 1);
  window.RecordCount = count;
  window.RecordIndex = DrawRecordIndex(seed, count);

  // Skip pass up to the chosen record, from the last block start before its separator; then
  // its lines up to the next separator.
  const std::int64_t index = window.RecordIndex;
  if (index == 0) {
    if (!reader.Rewind()) return TLoadResult::NoLines;
  } else {
    const TScanPoint* from = points.Before(index);
    if (!from || !reader.SeekTo(*from)) return TLoadResult::NoLines;
    if (reader.ScanSeparators(index - from->Separators).Separators < index - from->Separators)
      return TLoadResult::NoLines;
  }
  return AppendLines(reader, lines, true);
}
