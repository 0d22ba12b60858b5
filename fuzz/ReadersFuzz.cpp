// The data-file readers against the plain readers of the rule: the reader by either cut in
// either format at any block size (its pieces, count, skips and resumptions) and the text
// check, each on every instruction set the block scan is built for, the scan in slices side by
// side, and the two loaders on a real file. The first byte of an input chooses the block size
// and the record to reach.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/SlicedScan.h"
#include "engine/TextCharset.h"
#include "fuzz/FuzzSupport.h"
#include "tests/engine/EngineTest.h"
#include "tests/engine/ReaderCheck.h"

namespace {

struct TExpected {
  std::vector<std::string> Pieces;
  std::vector<std::size_t> AfterSeparator;  // index of the piece after each separator
  bool LastIsSeparator = false;
};

TExpected Expect(const std::string& bytes) {
  TExpected e;
  e.Pieces = ReferencePieces(bytes);
  for (std::size_t i = 0; i < e.Pieces.size(); ++i) {
    const bool separator = IsSeparatorPiece(TRecordFormat::Tilde, e.Pieces[i].data(), e.Pieces[i].size());
    if (separator) e.AfterSeparator.push_back(i + 1);
    e.LastIsSeparator = separator;
  }
  return e;
}

// The input as a file of its own, read from its start.
struct TMemoryFile {
  int Fd;
  explicit TMemoryFile(const std::string& bytes) : Fd(memfd_create("zub-fuzz", MFD_CLOEXEC)) {
    FUZZ_CHECK(Fd >= 0, "memfd_create");
    FUZZ_CHECK(write(Fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
    FUZZ_CHECK(lseek(Fd, 0, SEEK_SET) == 0, "lseek");
  }
  ~TMemoryFile() { close(Fd); }
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;
};

// The reader by either cut, in either format, in blocks of `block`, against the plain
// readers (ReaderCheck.h): some ten events and block starts resumed from, so that small blocks
// stay quick.
void CheckReader(const std::string& bytes, std::size_t block) {
  const TMemoryFile file(bytes);
  for (const TPieceCut cut : {TPieceCut::Bytes, TPieceCut::Clusters})
    for (const TRecordFormat format : {TRecordFormat::Tilde, TRecordFormat::Percent}) {
      const std::string mismatch = ReaderCheck::Mismatch(file.Fd, {cut, format}, block, 10);
      FUZZ_CHECK(mismatch.empty(), std::string(cut == TPieceCut::Bytes ? "plain" : "UTF-8") + " reader at block " +
                                       std::to_string(block) + ": " + mismatch);
    }
}

// The text check, watching a separator scan in blocks of `block` and fed blocks of it,
// against the plain decoding.
void CheckText(const std::string& bytes, std::size_t block) {
  const TReferenceText expected = ReferenceText(bytes);
  const TTextKind kind = !expected.High ? TTextKind::Ascii : expected.Valid ? TTextKind::Utf8 : TTextKind::Cp1252;
  TTextCheck watched;
  {
    const TMemoryFile file(bytes);
    TPieceReader reader(file.Fd, {}, block);
    reader.Watch(&watched);
    reader.Count();
  }
  FUZZ_CHECK(watched.Kind() == kind, "text kind, watching the scan");
  FUZZ_CHECK(watched.LongLine() == expected.LongLine, "long line, watching the scan");
  FUZZ_CHECK(watched.Bom() == expected.Bom, "byte-order mark, watching the scan");
  TTextCheck fed;
  for (std::size_t i = 0; i < bytes.size(); i += block) fed.Feed(bytes.data() + i, std::min(block, bytes.size() - i));
  FUZZ_CHECK(fed.Kind() == kind && fed.LongLine() == expected.LongLine && fed.Bom() == expected.Bom, "text check fed");
}

bool SamePoint(const TScanPoint& a, const TScanPoint& b) {
  return a.Offset == b.Offset && a.Carry == b.Carry && a.First == b.First && a.Tally.Tildes == b.Tally.Tildes &&
         a.Tally.Percents == b.Tally.Percents && a.Tally.Closings == b.Tally.Closings &&
         a.Tally.AnyPiece == b.Tally.AnyPiece && a.Tally.LastIsTilde == b.Tally.LastIsTilde &&
         a.Tally.AfterPercent == b.Tally.AfterPercent;
}

// The scan in `slices` slices of blocks of `block`, read on to the end, against one scan from
// the start: the same tally, block starts and text check; or, only for data that a Ctrl-Z ends
// before the slices' end, nothing.
void CheckSlices(const std::string& bytes, std::size_t block, unsigned slices) {
  const TMemoryFile file(bytes);
  const int fd = file.Fd;
  TPieceReader whole(fd, {}, block);
  FUZZ_CHECK(whole.Rewind(), "rewind");
  TTextCheck wholeText;
  whole.Watch(&wholeText);
  TScanPointList wholePoints;
  const TRecordTally expected = whole.Count(&wholePoints);

  const auto end = static_cast<std::int64_t>(bytes.size() / block * block);
  const auto sliced = ScanInSlices(fd, {}, end, slices, true, block);
  const std::size_t ctrlZ = bytes.find('\x1A');
  FUZZ_CHECK(sliced.has_value() == (ctrlZ == std::string::npos || static_cast<std::int64_t>(ctrlZ) >= end),
             "the slices give up only on data that ends before their end");
  if (!sliced) return;
  TPieceReader rest(fd, {}, block);
  FUZZ_CHECK(rest.SeekTo(sliced->At), "seek to the slices' end");
  TTextCheck text(sliced->Text);
  rest.Watch(&text);
  TScanPointList points;
  points.Points = sliced->Points;
  const TRecordTally tally = rest.Count(&points);
  FUZZ_CHECK(SamePoint({0, tally, 0, 0}, {0, expected, 0, 0}), "the sliced tally");
  FUZZ_CHECK(points.Points.size() == wholePoints.Points.size(), "the sliced block starts");
  for (std::size_t i = 0; i < points.Points.size(); ++i)
    FUZZ_CHECK(SamePoint(points.Points[i], wholePoints.Points[i]), "block start " + std::to_string(i) + " in slices");
  FUZZ_CHECK(text.Kind() == wholeText.Kind() && text.LongLine() == wholeText.LongLine() && text.Bom() == wholeText.Bom(),
             "the sliced text check");
}

void SetPath(int entry, const std::string& path) {
  FUZZ_CHECK(path.size() < sizeof DataPaths[entry], "temporary path too long");
  std::snprintf(DataPaths[entry], sizeof DataPaths[entry], "%s", path.c_str());
}

// The control rule leaves every line, and no more than one line for each, with no control
// character but TAB: nothing that steers a terminal reaches the signature.
void CheckControlRule(std::size_t lines) {
  Controls = TControls::Clean;
  FreeLineLists();
  if (LoadAddressFile() == TLoadResult::Loaded) {
    const auto cleaned = Texts(AddressLines);
    FUZZ_CHECK(cleaned.size() == lines, "the control rule keeps every line");
    for (const std::string& line : cleaned)
      for (const char c : line)
        FUZZ_CHECK(c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F), "a control character left");
  }
  Controls = TControls::Keep;
}

void CheckLoaders(const std::string& bytes, const TExpected& e, std::uint8_t pick) {
  const std::string path = FuzzDir() + "/DATA.TXT";
  WriteBytes(path, bytes);
  SetPath(AddressPath, path);
  SetPath(QuotePath, path);

  std::vector<std::string> stored;
  std::size_t text = 0;
  for (const std::string& piece : e.Pieces) {
    stored.push_back(ReferenceStored(piece));
    text += stored.back().size() + 1;
  }
  const bool over = text > BlockTextLimit;

  // The plain reader keeps every byte; the control rule is checked on its own below.
  Controls = TControls::Keep;
  // Under "auto" a UTF-8 file is cut between characters, never inside one, and only a file
  // with a byte-order mark or a line longer than a piece reads otherwise than the plain
  // reader's way; the checks after this one are of that way, which "CP1252" keeps.
  Charset = TCharset::Auto;
  FreeLineLists();
  LoadAddressFile();
  if (AddressText == TTextKind::Utf8) {
    for (const std::string& line : Texts(AddressLines)) {
      TTextCheck check;
      check.Feed(line.data(), line.size());
      FUZZ_CHECK(check.Kind() != TTextKind::Cp1252, "a UTF-8 line cut inside a character");
    }
    std::vector<std::string> utf8;
    for (const std::string& piece : ReferenceUtf8Pieces(bytes)) utf8.push_back(ReferenceStored(piece));
    FUZZ_CHECK(over || Texts(AddressLines) == utf8, "address lines under auto, by the UTF-8 rule");
  } else if (!over) {
    FUZZ_CHECK(Texts(AddressLines) == stored, "address lines under auto");
  }
  Charset = TCharset::Cp1252;
  FreeLineLists();
  FUZZ_CHECK(LoadAddressFile() == (over ? TLoadResult::TooLarge : stored.empty() ? TLoadResult::NoLines : TLoadResult::Loaded),
             "address load result");
  FUZZ_CHECK(Texts(AddressLines) == (over ? std::vector<std::string>{} : stored), "address lines");
  CheckControlRule(stored.size());

  // The plain reader knows the "~" format; a file with no "~" separator but "%" lines is
  // read in the other format, which this check leaves alone.
  bool percent = false;
  for (const std::string& piece : e.Pieces) percent |= IsSeparatorPiece(TRecordFormat::Percent, piece.data(), piece.size());
  if (e.AfterSeparator.empty() && percent) return;
  const auto records = ReferenceRecords(bytes);
  TQuoteRecord window;
  LoadQuoteFile(window, pick);
  FUZZ_CHECK(window.RecordCount == static_cast<std::int64_t>(records.size()), "record count");
  FUZZ_CHECK(window.RecordIndex == DrawRecordIndex(pick, window.RecordCount), "record drawn");
  const auto& record = records[static_cast<std::size_t>(window.RecordIndex)];
  FUZZ_CHECK(Texts(QuoteLines) == record, "record " + std::to_string(window.RecordIndex));
  FreeLineLists();
  Charset = TCharset::Auto;
  Controls = TControls::Clean;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  // Small blocks put every kind of piece across block ends; some inputs take the real size.
  const std::size_t block = pick >= 250 ? TPieceReader::DefaultBlockSize : 1 + pick % 97 + (pick & 0x80 ? 200 : 0);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const TExpected e = Expect(bytes);
  // The readers on every instruction set the block scan is built for, the loaders on the best.
  for (const std::int64_t target : BlockScanTargets()) {
    UseBlockScanTarget(target);
    CheckReader(bytes, block);
    CheckText(bytes, block);
  }
  UseBlockScanTarget(0);
  CheckSlices(bytes, block, 2 + static_cast<unsigned>(size % 11));
  CheckLoaders(bytes, e, pick);
  return 0;
}
