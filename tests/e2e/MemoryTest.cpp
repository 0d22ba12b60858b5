// The built program's memory bound: the address block and the chosen quote are held to 4 MiB
// of text each, hostile data files of gigabytes stay under 64 MiB of memory, and running out
// of memory is a message and status 1, never an abort.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;
const std::string PeakRss = ZUB_PEAK_RSS;
constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr long PeakLimitKiB = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;  // shadow memory and quarantine: neither RSS nor limits mean much
#else
constexpr bool Sanitized = false;
#endif

// Lines of 63 characters and a line feed: 65,536 of them are exactly 4 MiB of text.
std::string Lines64(std::size_t count, char c) {
  std::string line(63, c);
  line += '\n';
  std::string bytes;
  bytes.reserve(count * line.size());
  for (std::size_t i = 0; i < count; ++i) bytes += line;
  return bytes;
}

// A file of `size` bytes that begins with `head`; the rest is a hole, read as NUL bytes
// (no line feed), so gigabytes cost neither disk nor time to make.
void WriteSparse(const std::string& path, const std::string& head, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

void WriteIni(const TTempDir& dir) {
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\n"
                              "BoxType=101\r\nLeadingNL=0\r\n");
}

struct TMeasuredRun {
  TRunResult Run;
  long PeakKiB = -1;  // the program's largest resident set
};

// Runs the program in `dir` through the small helper that reports its peak memory, with
// its address space limited to `addressSpace` bytes when that is not 0.
TMeasuredRun RunMeasured(const TTempDir& dir, const char* mode, std::size_t addressSpace = 0) {
  TTempDir reportDir;
  const std::string report = reportDir / "peak";
  TMeasuredRun m;
  // The quote index of a large file goes to the run's own cache, not the user's.
  m.Run = RunProgram(PeakRss, {report, Program, mode}, dir.Path.string(),
                     {"XDG_CACHE_HOME=" + reportDir / "cache"}, addressSpace);
  const std::string kib = ReadBytes(report);
  if (!kib.empty()) m.PeakKiB = std::stol(kib);
  return m;
}

struct TLargeCase {
  const char* Name;
  std::function<void(const TTempDir&)> Make;  // writes ZUBADR.TXT and ZUBDATA.TXT
  const char* Title;                           // the box's title: the file it names
  const char* Text;                            // "" when the signature is written
};
void PrintTo(const TLargeCase& c, std::ostream* os) { *os << c.Name; }

const std::string AddressTooLarge = "Address file too large (more than 4 MiB)";
const std::string QuoteTooLarge = "Quote too large (more than 4 MiB)";

const TLargeCase LargeCases[] = {
    {"BothAtTheLimit",
     [](const TTempDir& d) {
       WriteBytes(d / "ZUBADR.TXT", Lines64(65536, 'a'));
       WriteBytes(d / "ZUBDATA.TXT", Lines64(65536, 'q'));
     },
     "", ""},
    {"AddressOneLineOver",
     [](const TTempDir& d) {
       WriteBytes(d / "ZUBADR.TXT", Lines64(65537, 'a'));
       WriteBytes(d / "ZUBDATA.TXT", "Good day\n");
     },
     "ZUBADR.TXT", "Address file too large (more than 4 MiB)"},
    {"QuoteOneLineOver",
     [](const TTempDir& d) {
       WriteBytes(d / "ZUBADR.TXT", "Elm Rd.\n");
       WriteBytes(d / "ZUBDATA.TXT", Lines64(65537, 'q'));
     },
     "ZUBDATA.TXT", "Quote too large (more than 4 MiB)"},
    // Hostile files: one record of 1 GB; 1 GB with no line feed; a 2 GB address file.
    {"QuoteOneRecordOf1GB",
     [](const TTempDir& d) {
       WriteBytes(d / "ZUBADR.TXT", "Elm Rd.\n");
       WriteSparse(d / "ZUBDATA.TXT", Lines64(8 * 16384, 'q'), 1024 * MiB);
     },
     "ZUBDATA.TXT", "Quote too large (more than 4 MiB)"},
    {"QuoteOf1GBWithoutLineFeed",
     [](const TTempDir& d) {
       WriteBytes(d / "ZUBADR.TXT", "Elm Rd.\n");
       WriteSparse(d / "ZUBDATA.TXT", "", 1024 * MiB);  // 4,210,752 pieces of 255 NUL bytes
     },
     "ZUBDATA.TXT", "Quote too large (more than 4 MiB)"},
    {"AddressOf2GB",
     [](const TTempDir& d) {
       WriteSparse(d / "ZUBADR.TXT", Lines64(8 * 16384, 'a'), 2048 * MiB);
       WriteBytes(d / "ZUBDATA.TXT", "Good day\n");
     },
     "ZUBADR.TXT", "Address file too large (more than 4 MiB)"},
};

class LargeDataFiles : public testing::TestWithParam<std::tuple<TLargeCase, const char*>> {};

// Beyond the limit: a line on standard error naming the file, status 1, the signature file
// as it was; within it, the whole signature. Either way under 64 MiB of resident memory, and
// the same within an address space of 64 MiB.
TEST_P(LargeDataFiles, AreRefusedWithTheirMessageOrSavedWholeUnder64MiB) {
  const auto& [c, mode] = GetParam();
  TTempDir dir;
  WriteIni(dir);
  c.Make(dir);
  std::vector<std::size_t> limits{0};
  if (!Sanitized) limits.push_back(64 * MiB);
  for (const std::size_t addressSpace : limits) {
    WriteBytes(dir / "MYSIG.TXT", "old signature\r\n");
    const TMeasuredRun m = RunMeasured(dir, mode, addressSpace);
    const TRunResult& r = m.Run;
    const std::string sig = ReadBytes(dir / "MYSIG.TXT");
    if (*c.Text) {
      EXPECT_EQ(r.Status, 1) << r.Err.substr(0, 200);
      EXPECT_EQ(r.Err, "zub: " + std::string(c.Title) + "\nzub: " + c.Text + "\n");
      EXPECT_TRUE(sig == "old signature\r\n") << sig.size() << " bytes";
      EXPECT_TRUE(r.Out.empty()) << r.Out.size() << " bytes";
    } else {
      EXPECT_EQ(r.Status, 0) << r.Err.substr(0, 200);
      EXPECT_EQ(sig.size(), (65536 * 2 + 3) * (63 + 6)) << "every line framed, none cut";
    }
    if (!Sanitized) {
      EXPECT_LT(m.PeakKiB, PeakLimitKiB) << "peak resident memory";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeDataFiles,
                         testing::Combine(testing::ValuesIn(LargeCases), testing::Values("AUTO", "SILENT")),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).Name) + "_" + std::get<1>(p.param);
                         });

// Hostile quotes within the limits: four million empty lines, shown plainly (Raw) or framed
// beside one line of 254 columns, where every line is padded to the widest (a gigabyte).
// PRINT streams the signature, so a plain one of any length is printed whole within the
// bound; a framed one past 32 MiB is refused by PRINT and SILENT alike, with its message and
// nothing written. Both stay under 64 MiB, measured and as an address-space limit.
struct THostileCase {
  const char* Name;
  int BoxType;
  std::string Address, Quote;
  std::size_t Printed;  // PRINT's bytes; 0: refused
};
void PrintTo(const THostileCase& c, std::ostream* os) { *os << c.Name; }

const THostileCase HostileCases[] = {
    {"RawFourMillionEmptyLines", 104, "Elm Rd.\n", "q\n" + std::string(4 * MiB - 2, '\n'),
     2 + 8 + 2 + 2 + (4 * MiB - 2)},
    {"FramedWideLineAndFourMillionEmptyLines", 101, "Elm Rd.\n",
     std::string(254, 'w') + "\n" + std::string(4 * MiB - 255, '\n'), 0},
    {"FramedBothAtTheLimit", 101, Lines64(65536, 'a'), Lines64(65536, 'q'), (65536 * 2 + 3) * (63 + 5)},
};

class HostileQuotes : public testing::TestWithParam<std::tuple<THostileCase, const char*>> {};

TEST_P(HostileQuotes, ArePrintedOrRefusedUnder64MiB) {
  const auto& [c, mode] = GetParam();
  const bool print = std::string(mode) == "PRINT";
  TTempDir dir;
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\n"
                              "BoxType=" + std::to_string(c.BoxType) + "\r\nLeadingNL=0\r\n");
  WriteBytes(dir / "ZUBADR.TXT", c.Address);
  WriteBytes(dir / "ZUBDATA.TXT", c.Quote);
  std::vector<std::size_t> limits{0};
  if (!Sanitized) limits.push_back(64 * MiB);
  for (const std::size_t addressSpace : limits) {
    WriteBytes(dir / "MYSIG.TXT", "old signature\r\n");
    const TMeasuredRun m = RunMeasured(dir, mode, addressSpace);
    const TRunResult& r = m.Run;
    const std::size_t sig = std::filesystem::file_size(dir / "MYSIG.TXT");
    if (c.Printed == 0) {
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Err, std::string(print ? "" : "zub: MYSIG.TXT\n") + "zub: Signature too large (more than 32 MiB)\n");
      EXPECT_EQ(r.Out.size(), 0u);
      EXPECT_EQ(ReadBytes(dir / "MYSIG.TXT"), "old signature\r\n");
    } else {
      EXPECT_EQ(r.Status, 0) << r.Err.substr(0, 200);
      EXPECT_EQ(r.Err, "");
      if (print) {
        EXPECT_EQ(r.Out.size(), c.Printed);
        EXPECT_EQ(sig, 15u) << "PRINT writes no file";
      } else {
        EXPECT_GT(sig, c.Printed) << "the file's lines end in CR LF";
      }
    }
    if (!Sanitized) {
      EXPECT_LT(m.PeakKiB, PeakLimitKiB) << "peak resident memory";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileQuotes,
                         testing::Combine(testing::ValuesIn(HostileCases), testing::Values("PRINT", "SILENT")),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).Name) + "_" + std::get<1>(p.param);
                         });

// PRINT's bound counts the bytes it prints, which are not the file's: LF line ends where the
// file takes CR LF, and Windows-1252 text converted to UTF-8 in a UTF-8 locale ("\x80" is
// three bytes there). Each quote is framed beside one line of 254 columns, so that each of its
// empty lines is 258 bytes and its line end; what PRINT refuses it prints nothing of, and a
// save of the same signature is judged by the file's own bytes.
struct TPrintBoundCase {
  const char* Name;
  std::string Quote;
  const char* Locale;
  bool Printed;  // PRINT prints it (else refuses it)
  bool Saved;    // SILENT writes it (else refuses it)
};
void PrintTo(const TPrintBoundCase& c, std::ostream* os) { *os << c.Name; }

// `wideLines` lines of `wide`, the last of them after the empty lines.
std::string WideLineAndEmptyLines(const std::string& wide, std::size_t wideLines, std::size_t emptyLines) {
  std::string quote;
  for (std::size_t i = 1; i < wideLines; ++i) quote += wide + "\n";
  return quote + std::string(emptyLines, '\n') + wide + "\n";
}

const TPrintBoundCase PrintBoundCases[] = {
    // 129,304 framed lines: 33.6 MB with CR LF, 33.5 MB (under 32 MiB) with LF.
    {"OverOnlyWithCrLf", WideLineAndEmptyLines(std::string(254, 'w'), 2, 129298), "C.UTF-8", true, false},
    // 16,000 lines of 254 euro signs and 113,000 empty lines: 33.54 MB with CR LF (under
    // 32 MiB), 41.5 MB as UTF-8; in the C locale PRINT prints the file's bytes.
    {"OverOnlyAsUtf8", WideLineAndEmptyLines(std::string(254, '\x80'), 16000, 113000), "C.UTF-8", false, true},
    {"Cp1252InCLocale", WideLineAndEmptyLines(std::string(254, '\x80'), 16000, 113000), "C", true, true},
};

class PrintBound : public testing::TestWithParam<TPrintBoundCase> {};

TEST_P(PrintBound, CountsTheBytesPrinted) {
  const TPrintBoundCase& c = GetParam();
  TTempDir dir;
  WriteIni(dir);
  WriteBytes(dir / "ZUBADR.TXT", "Elm Rd.\n");
  WriteBytes(dir / "ZUBDATA.TXT", c.Quote);
  const std::vector<std::string> env{std::string("LC_ALL=") + c.Locale, "XDG_CACHE_HOME=" + dir / "cache"};

  const TRunResult print = RunProgram(Program, {"PRINT"}, dir.Path.string(), env);
  const std::string tooLarge = "Signature too large (more than 32 MiB)\n";
  if (c.Printed) {
    EXPECT_EQ(print.Status, 0) << print.Err;
    EXPECT_EQ(print.Err, "");
    EXPECT_LE(print.Out.size(), 32 * MiB);
    EXPECT_GT(print.Out.size(), 30 * MiB);
    EXPECT_EQ(print.Out.substr(print.Out.size() - 259), "+" + std::string(256, '-') + "+\n") << "printed whole";
  } else {
    EXPECT_EQ(print.Status, 1);
    EXPECT_EQ(print.Out.size(), 0u) << "nothing printed of a refused signature";
    EXPECT_NE(print.Err.find(tooLarge), std::string::npos) << print.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "MYSIG.TXT")) << "PRINT writes no file";

  const TRunResult silent = RunProgram(Program, {"SILENT"}, dir.Path.string(), env);
  EXPECT_EQ(silent.Status, c.Saved ? 0 : 1) << silent.Err;
  EXPECT_EQ(std::filesystem::exists(dir / "MYSIG.TXT"), c.Saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintBound, testing::ValuesIn(PrintBoundCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// Under every address-space limit from far too little to enough, the program ends with the
// whole new signature (status 0) or says it ran out of memory (status 1) and leaves the old
// one; it is never killed by a signal.
TEST(OutOfMemory, IsAMessageAndStatusOneNeverAnAbort) {
  if (Sanitized) GTEST_SKIP() << "the sanitizers reserve terabytes of address space";
  TTempDir dir;
  WriteIni(dir);
  WriteBytes(dir / "ZUBADR.TXT", Lines64(65536, 'a'));
  WriteBytes(dir / "ZUBDATA.TXT", Lines64(65536, 'q'));
  ASSERT_EQ(RunMeasured(dir, "SILENT").Run.Status, 0);
  const std::string whole = ReadBytes(dir / "MYSIG.TXT");

  int ranOut = 0, saved = 0;
  for (std::size_t limit = 4 * MiB; limit <= 48 * MiB; limit += 2 * MiB) {
    WriteBytes(dir / "MYSIG.TXT", "old signature\r\n");
    const TRunResult r = RunMeasured(dir, "SILENT", limit).Run;
    const std::string sig = ReadBytes(dir / "MYSIG.TXT");
    ASSERT_LT(r.Status, 128) << "killed by a signal at a limit of " << limit / MiB << " MiB: " << r.Err;
    if (r.Status == 126 || r.Status == 127) continue;  // too little even to start the program
    if (r.Status == 0) {
      ++saved;
      EXPECT_TRUE(sig == whole) << "a cut signature at " << limit / MiB << " MiB";
    } else {
      ++ranOut;
      EXPECT_EQ(r.Status, 1) << limit / MiB << " MiB";
      EXPECT_EQ(r.Err, "zub: out of memory\n") << limit / MiB << " MiB";
      EXPECT_EQ(sig, "old signature\r\n") << limit / MiB << " MiB";
    }
  }
  EXPECT_GT(ranOut, 0) << "no limit made the program run out of memory";
  EXPECT_GT(saved, 0) << "no limit let the program finish";
}

}  // namespace
