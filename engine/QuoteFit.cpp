// The fit limits, and the count of fitting records kept in the cache.
#include "engine/QuoteFit.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/CacheDirectory.h"
#include "engine/SharedState.h"
#include "engine/SignatureText.h"
#include "engine/TextCharset.h"
#include "engine/WordChecksum.h"
#include "win/FileIo.h"
#include "win/ReplaceFile.h"

namespace {

// A kept count: the file's stamp, the key, the count and a check of them all.
struct TKeptCount {
  char Magic[8];
  TFileStamp Stamp;
  std::uint64_t Key;
  std::int64_t Count;
  std::uint64_t Check;
};
static_assert(sizeof(TKeptCount) == 72 && offsetof(TKeptCount, Key) == 48, "the kept count's format");
constexpr char KeptMagic[8] = {'Z', 'U', 'B', 'Q', 'F', 'I', 'T', '2'};

std::uint64_t CheckOf(const TKeptCount& kept) {
  TWordChecksum sum(0x5A55424649543100ull);
  // Covers bytes 0 to 63, all that precedes Check; a field added after Check would go unprotected.
  sum.AddWords(&kept, offsetof(TKeptCount, Check));
  return sum.H;
}

TKeptCount KeptFor(const TFileStamp& stamp, std::uint64_t key, std::int64_t count) {
  TKeptCount kept{};
  std::memcpy(kept.Magic, KeptMagic, sizeof KeptMagic);
  kept.Stamp = stamp;
  kept.Key = key;
  kept.Count = count;
  kept.Check = CheckOf(kept);
  return kept;
}

}  // namespace

bool FitLimitsSet() { return MaxLines > 0 || MaxColumns > 0; }

namespace {

// What the stored bytes of a block tell without measuring: how many lines it stores, the
// longest in bytes, and whether any holds a TAB.
struct TStoredMeasure {
  int Lines = 0;
  int WidestBytes = 0;
  bool Tab = false;
};
TStoredMeasure StoredMeasure(LineList list) {
  TStoredMeasure m;
  for (; list; list = list->next()) {
    ++m.Lines;
    m.WidestBytes = std::max<int>(m.WidestBytes, list->length);
    m.Tab = m.Tab || std::memchr(list->text(), '\t', list->length) != nullptr;
  }
  return m;
}

}  // namespace

bool QuoteFits(LineList quote) {
  if (!quote) return false;
  // Judged by the stored bytes where they decide. Each stored line shows as one line or more
  // (wrapped), so more stored lines than MaxLines never fit. Without a TAB a line takes no more
  // display columns than it has bytes (the control rule only takes away, a wide character is
  // three bytes or four): when the widest line of either block in bytes neither wraps nor
  // passes MaxColumns, the record fits.
  const TStoredMeasure stored = StoredMeasure(quote);
  if (MaxLines > 0 && stored.Lines > MaxLines) return false;
  const TStoredMeasure address = StoredMeasure(AddressLines);
  const int widest = std::max(stored.WidestBytes, address.WidestBytes);
  if (!stored.Tab && !address.Tab && (WrapWidth <= 0 || stored.WidestBytes <= WrapWidth - SignatureColumns(BoxType, 0)) &&
      (MaxColumns <= 0 || SignatureColumns(BoxType, widest) <= MaxColumns))
    return true;
  const TShownLines shown(AddressLines, quote, BoxType);
  int lines = 0;
  shown.ForEachQuoteLine([&](std::string_view, int) { ++lines; });
  return (MaxLines <= 0 || lines <= MaxLines) && (MaxColumns <= 0 || SignatureColumns(BoxType, shown.Width()) <= MaxColumns);
}

bool AddressFits() {
  return MaxColumns <= 0 || SignatureColumns(BoxType, TShownLines(AddressLines, nullptr, BoxType).Width()) <= MaxColumns;
}

std::uint64_t FitKey() {
  const TShownLines address(AddressLines, nullptr, BoxType);
  TWordChecksum h(0x5A5542464B455931ull);
  // Any setting that changes a quote's shown lines or widths belongs in this list, or a count made
  // under its old value would still be accepted. The address block enters by its width alone.
  for (const std::int64_t w : {std::int64_t{MaxLines}, std::int64_t{MaxColumns}, std::int64_t{WrapWidth},
                               std::int64_t{static_cast<int>(Controls)}, std::int64_t{BoxType},
                               std::int64_t{static_cast<int>(Charset)}, std::int64_t{static_cast<int>(AddressText)},
                               std::int64_t{address.Width()}})
    h.Add(static_cast<std::uint64_t>(w));
  return h.H;
}

std::string NoneFitsNote() {
  std::string limits;
  if (MaxLines > 0) limits = "MaxLines=" + std::to_string(MaxLines);
  // The separator is chosen before the append, so limits of 4 and 60 give "MaxLines=4,
  // MaxColumns=60", and MaxColumns alone has no leading comma.
  if (MaxColumns > 0) limits += (limits.empty() ? "" : ", ") + std::string("MaxColumns=") + std::to_string(MaxColumns);
  return "No quote fits " + limits + ": drawn from all records";
}

std::string TopicCacheName(const TFileStamp& stamp, const char* suffix, std::uint64_t topic) {
  if (topic == 0) return QuoteCacheName(stamp, suffix);
  char tail[40];
  std::snprintf(tail, sizeof tail, "-%016llx%s", static_cast<unsigned long long>(topic), suffix);
  return QuoteCacheName(stamp, tail);
}

std::optional<std::int64_t> KeptFitCount(const TFileStamp& stamp, std::uint64_t key, std::uint64_t topic) {
  const TCacheDirectory dir(QuoteIndexDirectory(), false);
  const int fd = dir.OpenOwnFile(TopicCacheName(stamp, ".fit", topic));
  if (fd < 0) return std::nullopt;
  TKeptCount kept{};
  const bool read = ReadFull(fd, &kept, sizeof kept) == static_cast<ssize_t>(sizeof kept);
  ::close(fd);
  const TKeptCount expected = KeptFor(stamp, key, kept.Count);
  if (!read || std::memcmp(&kept, &expected, sizeof kept) != 0) return std::nullopt;
  return kept.Count;
}

void KeepFitCount(const TFileStamp& stamp, std::uint64_t key, std::int64_t count, std::uint64_t topic) {
  const TCacheDirectory dir(QuoteIndexDirectory(), true);
  if (dir.Fd() < 0) return;
  const TKeptCount kept = KeptFor(stamp, key, count);
  TReplaceFile file;
  if (!file.OpenAt(dir.Fd(), TopicCacheName(stamp, ".fit", topic))) return;
  file.Write(std::string_view(reinterpret_cast<const char*>(&kept), sizeof kept));
  file.Commit();
}
