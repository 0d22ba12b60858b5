// Shared pieces of the engine tests: a fixture with its own temporary directory that points
// the data paths into it, helpers to read the line lists, and a plain reference reader.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utf8proc.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/BlockScan.h"
#include "engine/DataFiles.h"
#include "engine/LayoutCodes.h"
#include "engine/LineList.h"
#include "engine/QuoteIndex.h"
#include "engine/SharedState.h"
#include "engine/TextPieces.h"
#include "tests/support/TempDir.h"

inline void SetDataPath(int entry, const std::string& path) {
  ASSERT_LT(path.size(), static_cast<std::size_t>(DataPathSize));
  std::memset(DataPaths[entry], 0, DataPathSize);
  std::memcpy(DataPaths[entry], path.data(), path.size());
}

// A test run once for each instruction set the block scan is built for and the processor has.
class TEachInstructionSet : public ::testing::TestWithParam<std::int64_t> {
protected:
  void SetUp() override { UseBlockScanTarget(GetParam()); }
  void TearDown() override { UseBlockScanTarget(0); }
};
// Its values and their names: INSTANTIATE_TEST_SUITE_P(Instructions, Suite, EachInstructionSet,
// InstructionSetName).
inline const auto EachInstructionSet = ::testing::ValuesIn(BlockScanTargets());
inline std::string InstructionSetName(const ::testing::TestParamInfo<std::int64_t>& info) {
  return BlockScanTargetName(info.param);
}

// A file in memory holding `bytes`, its position at their end (readers seek before they
// read); -1 when it cannot be made.
inline int MemoryFile(const std::string& bytes) {
  const int fd = memfd_create("zub-engine-test", MFD_CLOEXEC);
  if (fd >= 0 && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

inline std::vector<std::string> Texts(LineList list) {
  std::vector<std::string> texts;
  for (; list; list = list->next()) texts.emplace_back(list->text(), list->length);
  return texts;
}

// The quote index's clock moved ahead of the real one, a step at a time: after a step, every
// file written so far is past the margin its times need before an index of it is trusted (two
// seconds on a file system of whole seconds), and nothing waits for that. TEngineTest puts the
// real clock back after each test.
inline std::int64_t IndexClockAheadNs = 0;
inline std::int64_t IndexClockAhead() {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec + IndexClockAheadNs;
}
inline void StepPastRacyMargin() {
  IndexClockAheadNs += std::int64_t{3} * 1000000000;
  SetQuoteIndexClock(&IndexClockAhead);
}
inline void RealIndexClock() {
  SetQuoteIndexClock(nullptr);
  IndexClockAheadNs = 0;
}

class TEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    FreeLineLists();
    SetDataPath(AddressPath, Dir / "ZUBADR.TXT");
    SetDataPath(QuotePath, Dir / "ZUBDATA.TXT");
    SetDataPath(SignaturePath, Dir / "MYSIG.TXT");
    BoxType = BoxPlusMinus;
    LeadingNL = 0;
  }
  void TearDown() override {
    FreeLineLists();
    RealIndexClock();
  }

  // Loads the quote file with a seed that draws record `index` of `count`.
  void LoadRecord(TQuoteRecord& window, std::int64_t index, std::int64_t count) {
    std::uint64_t seed = 0;
    while (DrawRecordIndex(seed, count) != index) ++seed;
    LoadQuoteFile(window, seed);
  }

  TTempDir Dir;
};

// The reading rule written the plain way, one byte at a time: the data up to a Ctrl-Z without
// its carriage returns, cut into pieces at each line feed and after 255 characters.
inline std::vector<std::string> ReferencePieces(const std::string& bytes) {
  std::string data;
  for (char c : bytes) {
    if (c == '\x1A') break;
    if (c != '\r') data += c;
  }
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : data) {
    piece += c;
    if (c == '\n' || piece.size() == 255) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// The UTF-8 piece rule written the plain way, one code point at a time: the data as above,
// without a byte-order mark at the file's start, cut at each line feed; of a line longer than a
// piece (255 bytes), each piece ends at the last grapheme cluster boundary at most 255 bytes
// from its start, or, where no boundary is that near (one cluster longer than a piece), at the
// last code point that fits. The boundaries are asked of utf8proc for each pair of code points
// along the whole line. For data that is valid UTF-8 (the rule reads no other).
inline std::vector<std::string> ReferenceUtf8Pieces(const std::string& bytes) {
  std::string data;
  const bool mark = bytes.starts_with("\xEF\xBB\xBF");
  for (std::size_t i = mark ? 3 : 0; i < bytes.size() && bytes[i] != '\x1A'; ++i)
    if (bytes[i] != '\r') data += bytes[i];
  std::vector<std::string> pieces;
  for (std::size_t start = 0; start < data.size();) {
    const std::size_t lf = data.find('\n', start);
    const std::size_t end = lf == std::string::npos ? data.size() : lf;
    // Where each code point of the line begins, and whether a cluster begins there.
    std::vector<std::size_t> points;
    std::vector<bool> breaks;
    utf8proc_int32_t previous = 0, state = 0;
    for (std::size_t i = start; i < end;) {
      const auto lead = static_cast<unsigned char>(data[i]);
      const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      utf8proc_int32_t cp = n == 1 ? lead : lead & (0x7F >> n);
      for (std::size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(data[i + k]) & 0x3F);
      points.push_back(i);
      breaks.push_back(i == start || utf8proc_grapheme_break_stateful(previous, cp, &state));
      previous = cp;
      i += n;
    }
    points.push_back(end);
    breaks.push_back(true);
    std::size_t at = start;
    while (end - at > 255) {
      std::size_t cut = at, within = at;
      for (std::size_t j = 0; j < points.size(); ++j) {
        if (points[j] <= at || points[j] > at + 255) continue;
        within = points[j];
        if (breaks[j]) cut = points[j];
      }
      if (cut == at) cut = within;
      pieces.push_back(data.substr(at, cut - at));
      at = cut;
    }
    // The rest, with its line feed where that fits in the piece.
    if (lf != std::string::npos && end - at == 255) {
      pieces.push_back(data.substr(at, 255));
      at = end;
    }
    if (lf != std::string::npos || at < end) pieces.push_back(data.substr(at, end - at + (lf != std::string::npos)));
    start = end + 1;
  }
  return pieces;
}

// A stored line the plain way: no line feed, up to a NUL, trailing spaces off but one kept.
inline std::string ReferenceStored(std::string piece) {
  if (!piece.empty() && piece.back() == '\n') piece.pop_back();
  piece = piece.substr(0, piece.find('\0'));
  while (piece.size() > 1 && piece.back() == ' ') piece.pop_back();
  return piece;
}

// The records of a quote file's pieces, in the "~" format, as the stored lines of each; and
// those of a file read the plain way.
inline std::vector<std::vector<std::string>> ReferenceRecords(const std::vector<std::string>& pieces) {
  std::vector<std::vector<std::string>> records(1);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (IsSeparatorPiece(TRecordFormat::Tilde, pieces[i].data(), pieces[i].size())) {
      if (i + 1 < pieces.size()) records.emplace_back();
    } else {
      records.back().push_back(ReferenceStored(pieces[i]));
    }
  }
  return records;
}
inline std::vector<std::vector<std::string>> ReferenceRecords(const std::string& bytes) {
  return ReferenceRecords(ReferencePieces(bytes));
}

// What the text check should find, the plain way: the data up to a Ctrl-Z decoded character
// by character (a sequence is UTF-8 when its lead, C2 to F4, gives its length, every further
// byte is a continuation and the code point is neither overlong, a surrogate nor past
// U+10FFFF; 80 to C1 and F5 to FF lead none), and its lines measured without their carriage
// returns.
struct TReferenceText {
  bool High = false, Valid = true, LongLine = false, Bom = false;
};
inline TReferenceText ReferenceText(const std::string& bytes) {
  const std::string data = bytes.substr(0, bytes.find('\x1A'));
  TReferenceText t;
  t.Bom = data.compare(0, 3, "\xEF\xBB\xBF") == 0;
  std::size_t line = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '\n') line = 0;
    else if (c != '\r' && ++line > 255) t.LongLine = true;
  }
  for (std::size_t i = 0; i < data.size() && t.Valid;) {
    const auto lead = static_cast<unsigned char>(data[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    t.High = true;
    const std::size_t n = lead > 0xF4 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > data.size()) {
      t.Valid = false;
      break;
    }
    std::uint32_t cp = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(data[i + k]);
      if ((b & 0xC0) != 0x80) t.Valid = false;
      cp = cp << 6 | (b & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) t.Valid = false;
    i += n;
  }
  for (char c : data) t.High = t.High || static_cast<unsigned char>(c) >= 0x80;
  return t;
}

// The tally of both record formats over the plain reader's pieces.
struct TReferenceTally {
  std::int64_t Tildes = 0, Percents = 0, Closings = 0;
  bool LastIsTilde = false, AfterPercent = true;
  std::vector<std::size_t> AfterClosing;  // index of the piece after each closing "%" piece
};
inline TReferenceTally ReferenceTally(const std::vector<std::string>& pieces) {
  TReferenceTally t;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const bool percent = pieces[i] == "%\n" || pieces[i] == "%";
    t.LastIsTilde = pieces[i][0] == '~';
    t.Tildes += t.LastIsTilde;
    if (percent) {
      ++t.Percents;
      if (!t.AfterPercent) {
        ++t.Closings;
        t.AfterClosing.push_back(i + 1);
      }
    }
    t.AfterPercent = percent;
  }
  return t;
}
