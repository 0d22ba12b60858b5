// The signature layouts, their rows on the surface, and the saved signature file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "engine/PreviewRows.h"
#include "engine/Signature.h"
#include "engine/SignatureText.h"
#include "owl/RecordingDC.h"
#include "tests/engine/EngineTest.h"
#include "tests/support/Layouts.h"

namespace {

namespace fs = std::filesystem;
using TLines = std::vector<std::string>;

const std::string Acute = "\xB4";

class TSignatureTest : public TEngineTest {
protected:
  // Writes the two data files from these lines (CR LF ends, as the platform writes them) and
  // loads them as the window does.
  void Use(const TLines& address, const TLines& quote) {
    std::string a, q;
    for (const auto& l : address) a += l + "\r\n";
    for (const auto& l : quote) q += l + "\r\n";
    WriteBytes(Dir / "ZUBADR.TXT", a);
    WriteBytes(Dir / "ZUBDATA.TXT", q);
    FreeLineLists();
    LoadAddressFile();
    LoadQuoteFile(Window, 0);
  }
  std::string SigPath() const { return Dir / "MYSIG.TXT"; }

  TQuoteRecord Window;
};

using Signature = TSignatureTest;

// By layout code (which names the test), each case one of the shared table's.
class Layout : public TSignatureTest, public ::testing::WithParamInterface<int> {};

std::vector<int> ExpectedLayoutCodes() {
  std::vector<int> codes;
  for (const TExpectedLayout& c : ExpectedLayouts) codes.push_back(c.BoxType);
  return codes;
}

// Two address lines "Elm Rd." and "Bonn", one quote line "Good day": W = 8.
TEST_P(Layout, WorkedExampleLinesRowsAndFile) {
  const TExpectedLayout& c = *std::find_if(ExpectedLayouts.begin(), ExpectedLayouts.end(),
                                           [](const TExpectedLayout& l) { return l.BoxType == GetParam(); });
  Use({"Elm Rd.", "Bonn"}, {"Good day"});
  BoxType = static_cast<std::int16_t>(c.BoxType);
  EXPECT_EQ(SignatureLines(AddressLines, QuoteLines, c.BoxType), c.Lines);

  TRecordingDC dc;  // no text metrics: rows 15 apart
  ASSERT_TRUE(ComposeSignature(dc, 1, Window));
  ASSERT_EQ(dc.Calls.size(), c.Lines.size() + 1);
  std::string file;
  for (std::size_t i = 0; i < c.Lines.size(); ++i) {
    EXPECT_EQ(dc.Calls[i].Text, c.Lines[i]);
    EXPECT_EQ(dc.Calls[i].X, 10);
    EXPECT_EQ(dc.Calls[i].Y, 10 + 15 * static_cast<int>(i));
    file += c.Lines[i] + "\r\n";
  }
  EXPECT_EQ(dc.Calls.back().Text, "    < ... selected record 1 from 1 ... >");
  EXPECT_EQ(dc.Calls.back().Y, 10 + 15 * static_cast<int>(c.Lines.size() + 1));
  EXPECT_EQ(ReadBytes(SigPath()), file);
}

// Walked again from any line's place, the layout gives the same lines from there on (wrapped
// parts, empty lines and wide characters among them); the kept rows draw what the composer
// draws.
TEST_P(Layout, WalkedAgainFromAnyLineGivesTheRestAndTheKeptRowsDrawTheSame) {
  Use({"Zoë Müller", "", "12 Inkwell Lane"}, {"日本語 and a line long enough to wrap twice over", "", "end"});
  BoxType = static_cast<std::int16_t>(GetParam());
  LeadingNL = 1;
  WrapWidth = 16;
  const std::unique_ptr<int, void (*)(int*)> unwrap(&WrapWidth, [](int* w) { *w = 0; });
  const TShownLines shown(AddressLines, QuoteLines, BoxType);
  TLines lines;
  std::vector<TLayoutPlace> places;
  WalkSignatureLines(shown, BoxType, {}, [&](std::string_view line, const TLayoutPlace& place) {
    lines.emplace_back(line);
    places.push_back(place);
    return true;
  });
  EXPECT_EQ(lines, SignatureLines(AddressLines, QuoteLines, BoxType));
  for (std::size_t i = 0; i < places.size(); ++i) {
    TLines rest;
    WalkSignatureLines(shown, BoxType, places[i], [&](std::string_view line, const TLayoutPlace&) {
      rest.emplace_back(line);
      return true;
    });
    EXPECT_EQ(rest, TLines(lines.begin() + static_cast<long>(i), lines.end())) << "from line " << i;
  }
  TRecordingDC composed(TRecordingDC::MetricsOf(14, 2)), kept(TRecordingDC::MetricsOf(14, 2));
  ComposeSignature(composed, 0, Window);
  TPreviewRows(Window).Draw(kept);
  ASSERT_EQ(kept.Calls.size(), composed.Calls.size());
  for (std::size_t i = 0; i < kept.Calls.size(); ++i) {
    EXPECT_EQ(kept.Calls[i].Text, composed.Calls[i].Text);
    EXPECT_EQ(kept.Calls[i].Y, composed.Calls[i].Y);
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, Layout, ::testing::ValuesIn(ExpectedLayoutCodes()),
                         [](const auto& c) { return std::to_string(c.param); });

TEST_F(Signature, AllLinesEmptyGiveWidthZero) {
  Use({""}, {""});
  ASSERT_EQ(SignatureWidth(AddressLines, QuoteLines), 0);
  const struct {
    int Box;
    TLines Lines;
  } cases[] = {
      {BoxPlusMinus, {"+--+", "|  |", "+--+", "|  |", "+--+"}},
      {BoxStar, {"****", "*  *", "****", "*  *", "****"}},
      {BoxPlate, {"[][]", "|  |", "+--+", "|  |", "[][]"}},
      {BoxTwoLines, {"", "", " ", "", ""}},
      {BoxThreeLines, {"", "", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SignatureLines(AddressLines, QuoteLines, c.Box), c.Lines) << c.Box;
}

TEST_F(Signature, StarBoxLongestLineEndsInOneStar) {
  Use({"ab", "abcdef"}, {"abcd"});
  EXPECT_EQ(SignatureLines(AddressLines, QuoteLines, BoxStar),
            (TLines{"**********", "* ab *****", "* abcdef *", "**********", "* abcd ***", "**********"}));
}

TEST_F(Signature, EmptyBlocksAddNoLinesAndWidthComesFromTheOthers) {
  const struct {
    TLines Address, Quote;
    int Box;
    TLines Lines;
  } cases[] = {
      {{"Bonn"}, {}, BoxPlusMinus, {"+------+", "| Bonn |", "+------+", "+------+"}},
      {{}, {"Good day"}, BoxTilde, {Acute + "~~~~~~~~~~`", "|~~~~~~~~~~|", "| Good day |", "`~~~~~~~~~~" + Acute}},
      {{}, {}, BoxPlusMinus, {"+--+", "+--+", "+--+"}},
      {{}, {}, BoxRaw, {" ", " "}},
      {{}, {}, BoxThreeLines, {"", "", ""}},
  };
  for (const auto& c : cases) {
    Use(c.Address, c.Quote);
    EXPECT_EQ(SignatureLines(AddressLines, QuoteLines, c.Box), c.Lines) << c.Box;
    BoxType = static_cast<std::int16_t>(c.Box);
    TRecordingDC dc;
    EXPECT_TRUE(ComposeSignature(dc, 1, Window));
    EXPECT_EQ(dc.Calls.size(), c.Lines.size() + 1);
  }
}

// Without its address or its quote a signature is never saved: the old file stays whole and a
// missing one is not made, though the preview is drawn.
TEST_F(Signature, NoSaveWhileABlockIsMissing) {
  const struct {
    TLines Address, Quote;
    TMissingBlock Missing;
  } cases[] = {
      {{}, {"Good day"}, TMissingBlock::Address},
      {{"Bonn"}, {}, TMissingBlock::Quote},
      {{}, {}, TMissingBlock::Address},
  };
  for (const auto& c : cases) {
    for (const bool existing : {true, false}) {
      Use(c.Address, c.Quote);
      if (existing) {
        WriteBytes(SigPath(), "old\r\n");
      } else {
        fs::remove(SigPath());
      }
      EXPECT_EQ(MissingBlock(), c.Missing);
      TRecordingDC dc;
      EXPECT_TRUE(ComposeSignature(dc, 1, Window));
      EXPECT_FALSE(dc.Calls.empty());
      EXPECT_EQ(fs::exists(SigPath()), existing);
      if (existing) {
        EXPECT_EQ(ReadBytes(SigPath()), "old\r\n");
      }
    }
  }
  Use({"Bonn"}, {"Good day"});
  EXPECT_EQ(MissingBlock(), TMissingBlock::None);
}

// The record line stands one empty row below the layout: y = 10 + (p + q + 4) * L for the
// PlusMinus box; the leading-blank marker takes the first row and moves everything down.
TEST_F(Signature, MarkerAndRecordLineRows) {
  const struct {
    bool Metrics;
    int Height, Leading;
    int LeadingNL;
    int L;
  } cases[] = {{false, 0, 0, 0, 15}, {false, 0, 0, 1, 15}, {true, 16, 3, 0, 19}, {true, 16, 3, 1, 19}, {true, 13, 0, 1, 13}};
  Use({"a", "b", "c"}, {"q1", "q2"});  // p = 3, q = 2
  for (const auto& c : cases) {
    TRecordingDC dc;
    if (c.Metrics) dc.Metrics = TRecordingDC::MetricsOf(c.Height, c.Leading);
    LeadingNL = static_cast<std::int16_t>(c.LeadingNL);
    EXPECT_TRUE(ComposeSignature(dc, 0, Window));
    const int shift = c.LeadingNL ? c.L : 0;
    ASSERT_EQ(dc.Calls.size(), 3 + 2 + 3 + 1 + (c.LeadingNL ? 1u : 0u));
    if (c.LeadingNL) {
      EXPECT_EQ(dc.Calls.front().Text, "    ... [Leading blank line]");
      EXPECT_EQ(dc.Calls.front().Y, 10);
    }
    EXPECT_EQ(dc.Calls[c.LeadingNL ? 1 : 0].Y, 10 + shift);
    EXPECT_EQ(dc.Calls.back().Y, 10 + shift + (3 + 2 + 4) * c.L);
    for (const auto& call : dc.Calls) EXPECT_EQ(call.X, 10);
  }
}

// With no quote read (none loaded yet, a file that could not be read since) the line names no
// record and no count: never "selected record 1 from 0".
TEST_F(Signature, RecordLineNamesRecordOneBasedInDecimal) {
  const struct {
    std::int64_t Index, Count;
    const char* Text;
    bool Quote = true;
  } cases[] = {
      {0, 5, "    < ... selected record 1 from 5 ... >"},
      {32767, 40000, "    < ... selected record 32768 from 40000 ... >"},
      {4999999999, 5000000000, "    < ... selected record 5000000000 from 5000000000 ... >"},
      {0, 0, "    < ... no quote read ... >"},
      {2, 5, "    < ... no quote read ... >", false},
  };
  for (const auto& c : cases) {
    Use({"Elm Rd."}, c.Quote ? std::vector<std::string>{"Good day"} : std::vector<std::string>{});
    TQuoteRecord window;
    window.RecordIndex = c.Index;
    window.RecordCount = c.Count;
    TRecordingDC dc;
    ComposeSignature(dc, 0, window);
    EXPECT_EQ(dc.Calls.back().Text, c.Text);
  }
}

TEST_F(Signature, UnknownBoxTypeDrawsOnlyMarkerAndRecordLine) {
  Use({"Elm Rd."}, {"Good day"});
  for (int box : {0, 100, 108, -1, 32767}) {
    for (int leading : {0, 1}) {
      BoxType = static_cast<std::int16_t>(box);
      LeadingNL = static_cast<std::int16_t>(leading);
      WriteBytes(SigPath(), "old signature\r\n");
      TRecordingDC dc;
      EXPECT_TRUE(ComposeSignature(dc, 1, Window));
      ASSERT_EQ(dc.Calls.size(), leading ? 2u : 1u) << box;
      EXPECT_EQ(dc.Calls.back().Y, leading ? 40 : 25);
      EXPECT_EQ(ReadBytes(SigPath()), leading ? "\r\n" : "");
    }
  }
}

TEST_F(Signature, SavedFileHoldsCrLfLinesAndTildeCornerBytes) {
  Use({"Elm Rd.", "Bonn"}, {"Good day"});
  BoxType = BoxTilde;
  LeadingNL = 1;
  WriteBytes(SigPath(), std::string(5000, 'o'));  // an old, longer signature is replaced whole
  TRecordingDC dc(TRecordingDC::MetricsOf(12, 1));
  ASSERT_TRUE(ComposeSignature(dc, 1, Window));
  EXPECT_EQ(ReadBytes(SigPath()),
            "\r\n\xB4~~~~~~~~~~`\r\n| Elm Rd.  |\r\n| Bonn     |\r\n|~~~~~~~~~~|\r\n| Good day |\r\n"
            "`~~~~~~~~~~\xB4\r\n");
  EXPECT_EQ(dc.Calls.front().Text, "    ... [Leading blank line]");

  // Without the save flag nothing is written.
  WriteBytes(SigPath(), "kept");
  TRecordingDC preview;
  EXPECT_TRUE(ComposeSignature(preview, 0, Window));
  EXPECT_EQ(ReadBytes(SigPath()), "kept");
}

struct TSaveFailureCase {
  const char* Name;
  void (*Prepare)(const TTempDir&);
  const char* Path;
  bool Exists;
  const char* Reason;  // what the failure says
};
void PrintTo(const TSaveFailureCase& c, std::ostream* os) { *os << c.Name; }

class SaveFailure : public TSignatureTest, public ::testing::WithParamInterface<TSaveFailureCase> {};

std::vector<std::string> DrawnTexts(const TRecordingDC& dc) {
  std::vector<std::string> texts;
  for (const auto& call : dc.Calls) texts.push_back(call.Text);
  return texts;
}

// A signature file that cannot be written: false with the system's reason, the preview drawn as
// without a save, whatever was there untouched.
TEST_P(SaveFailure, PreviewStandsNothingChanged) {
  Use({"Elm Rd."}, {"Good day"});
  GetParam().Prepare(Dir);
  const std::string path = *GetParam().Path ? Dir / GetParam().Path : std::string();
  SetDataPath(SignaturePath, path);
  const std::string before = GetParam().Exists && fs::is_regular_file(path) ? ReadBytes(path) : "";
  for (int leading : {0, 1}) {
    LeadingNL = static_cast<std::int16_t>(leading);
    TRecordingDC preview;
    ASSERT_TRUE(ComposeSignature(preview, 0, Window));
    TRecordingDC dc;
    ::TSaveFailure why;
    EXPECT_FALSE(ComposeSignature(dc, 1, Window, &why));
    EXPECT_EQ(DrawnTexts(dc), DrawnTexts(preview));
    EXPECT_FALSE(why.TooLarge);
    EXPECT_EQ(why.Reason, GetParam().Reason);
    EXPECT_EQ(fs::exists(path), GetParam().Exists);
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(ReadBytes(path), before);
    }
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(Dir.Path)) ++entries;
  EXPECT_EQ(entries, std::size_t{2} + (GetParam().Exists ? 1 : 0)) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFailure,
    ::testing::Values(TSaveFailureCase{"MissingDirectory", [](const TTempDir&) {}, "nodir/MYSIG.TXT", false,
                                       "No such file or directory"},
                      TSaveFailureCase{"EmptyPath", [](const TTempDir&) {}, "", false, "no file is named"},
                      TSaveFailureCase{"ReadOnlyFile",
                                       [](const TTempDir& d) {
                                         WriteBytes(d / "MYSIG.TXT", "old signature\r\n");
                                         chmod((d / "MYSIG.TXT").c_str(), 0444);
                                       },
                                       "MYSIG.TXT", true, "Permission denied"},
                      TSaveFailureCase{"Directory", [](const TTempDir& d) { fs::create_directory(d.Path / "SIGDIR"); },
                                       "SIGDIR", true, "Is a directory"}),
    [](const auto& c) { return std::string(c.param.Name); });

// A write that fails at the end (a full device) is reported, though the preview was drawn.
TEST_F(Signature, FailedFinalWriteReturnsFalseAfterDrawing) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  Use({"Elm Rd."}, {"Good day"});
  SetDataPath(SignaturePath, "/dev/full");
  TRecordingDC dc;
  ::TSaveFailure why;
  EXPECT_FALSE(ComposeSignature(dc, 1, Window, &why));
  ASSERT_EQ(dc.Calls.size(), 6u);
  EXPECT_EQ(dc.Calls.back().Text, "    < ... selected record 1 from 1 ... >");
  EXPECT_EQ(why.Reason, "No space left on device");
}

// Every framed line is padded to the widest: one line of 200 columns beside 163,000 empty
// ones frames to 34 MB, more than a signature may be. It is refused before the file is
// touched; the preview is still drawn. Just under the bound it is written.
TEST_F(Signature, SignatureOver32MiBIsRefusedAndTheOldFileStays) {
  const auto use = [&](std::size_t emptyLines) {
    WriteBytes(Dir / "ZUBADR.TXT", std::string(200, 'w') + "\n");
    WriteBytes(Dir / "ZUBDATA.TXT", "q\n" + std::string(emptyLines, '\n'));
    FreeLineLists();
    LoadAddressFile();
    LoadQuoteFile(Window, 0);
  };
  BoxType = BoxPlusMinus;
  LeadingNL = 0;
  LineEnds = TLineEnds::CrLf;
  // 206 bytes a line: three rules, the address, the quote's first line, the empty ones.
  const std::size_t fitting = SignatureLimit / 206 - 5;
  for (const std::size_t empty : {fitting, fitting + 1}) {
    use(empty);
    WriteBytes(SigPath(), "old signature\r\n");
    TRecordingDC dc;
    ::TSaveFailure why;
    const bool over = empty > fitting;
    EXPECT_EQ(SignatureTooLarge(), over) << empty;
    EXPECT_EQ(ComposeSignature(dc, 1, Window, &why), !over) << empty;
    EXPECT_EQ(dc.Calls.size(), empty + 7) << "the preview is drawn either way";
    if (over) {
      EXPECT_TRUE(why.TooLarge);
      EXPECT_EQ(why.Reason, "Signature too large (more than 32 MiB)");
      EXPECT_EQ(ReadBytes(SigPath()), "old signature\r\n");
    } else {
      EXPECT_EQ(fs::file_size(SigPath()), (empty + 5) * 206);
    }
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir.Path)) ++entries;
  EXPECT_EQ(entries, 3u) << "no temporary file is left";
}

// A pipe cannot take back what it was given: a signature past the bound is refused before a
// byte of it reaches a pipe that a reader holds open, as it is for a file.
TEST_F(Signature, SignatureOver32MiBNeverReachesAPipe) {
  WriteBytes(Dir / "ZUBADR.TXT", std::string(200, 'w') + "\n");
  WriteBytes(Dir / "ZUBDATA.TXT", "q\n" + std::string(SignatureLimit / 206, '\n'));
  FreeLineLists();
  LoadAddressFile();
  LoadQuoteFile(Window, 0);
  BoxType = BoxPlusMinus;
  const std::string pipe = Dir / "sig.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  SetDataPath(SignaturePath, pipe);
  // Held for reading and writing, so the reader waits for bytes; the save's would come before
  // the one this test writes last.
  const int fd = ::open(pipe.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  std::size_t received = 0;
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      received += static_cast<std::size_t>(n);
      if (buffer[n - 1] == '\x01') break;
    }
  });
  TRecordingDC dc;
  ::TSaveFailure why;
  EXPECT_FALSE(ComposeSignature(dc, 1, Window, &why));
  EXPECT_TRUE(why.TooLarge);
  ASSERT_EQ(::write(fd, "\x01", 1), 1);
  reader.join();
  ::close(fd);
  EXPECT_EQ(received, 1u) << "only the test's own byte came through the pipe";
}

TEST_F(Signature, SaveThroughSymbolicLinkKeepsLinkAndPermissions) {
  Use({"Elm Rd."}, {"Good day"});
  BoxType = BoxRaw;
  const std::string target = Dir / "real.sig";
  WriteBytes(target, "old");
  chmod(target.c_str(), 0640);
  fs::create_symlink("real.sig", SigPath());
  TRecordingDC dc;
  ASSERT_TRUE(ComposeSignature(dc, 1, Window));
  EXPECT_TRUE(fs::is_symlink(SigPath()));
  EXPECT_EQ(ReadBytes(target), " \r\nElm Rd.\r\n \r\nGood day\r\n");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A stored line of 255 characters makes framed lines of 259: drawn and saved whole.
TEST_F(Signature, LongFramedLinesAreNeverCut) {
  const std::string longest(255, 'w');
  Use({longest}, {"q"});
  ASSERT_EQ(SignatureWidth(AddressLines, QuoteLines), 255);
  const struct {
    int Box;
    std::string Line;
  } cases[] = {
      {BoxPlusMinus, "| " + longest + " |"},
      {BoxStar, "* " + longest + " *"},
      {BoxTilde, "| " + longest + " |"},
      {BoxPlate, "| " + longest + " |"},
  };
  for (const auto& c : cases) {
    BoxType = static_cast<std::int16_t>(c.Box);
    TRecordingDC dc;
    ASSERT_TRUE(ComposeSignature(dc, 1, Window));
    ASSERT_GE(dc.Calls.size(), 2u);
    EXPECT_EQ(dc.Calls[1].Text, c.Line) << c.Box;
    EXPECT_EQ(dc.Calls[0].Text.size(), 259u) << c.Box;
    const std::string file = ReadBytes(SigPath());
    EXPECT_NE(file.find(c.Line + "\r\n"), std::string::npos) << c.Box;
  }
}

// Blocks near the limit make a file many times the output buffer: every layout's file is
// still its lines in order, each with CR LF, and what the preview drew.
TEST_F(Signature, BlocksAtTheLimitAreSavedWholeInEveryLayout) {
  TLines address, quote;
  for (int i = 0; i < 60000; ++i) address.push_back("address line " + std::to_string(i) + std::string(i % 50, 'a'));
  for (int i = 0; i < 60000; ++i) quote.push_back("quote line " + std::to_string(i) + std::string(i % 45, 'q'));
  Use(address, quote);
  ASSERT_EQ(LineCount(AddressLines), address.size());
  LeadingNL = 1;
  for (int box = 101; box <= 107; ++box) {
    BoxType = static_cast<std::int16_t>(box);
    TRecordingDC dc;
    ASSERT_TRUE(ComposeSignature(dc, 1, Window)) << box;
    std::string expected = "\r\n";
    for (const std::string& line : SignatureLines(AddressLines, QuoteLines, box)) expected += line + "\r\n";
    const std::string file = ReadBytes(SigPath());
    EXPECT_GT(file.size(), std::size_t{4} << 20) << box;
    EXPECT_TRUE(file == expected) << box << ": " << file.size() << " bytes, expected " << expected.size();
    ASSERT_EQ(dc.Calls.size(), SignatureLines(AddressLines, QuoteLines, box).size() + 2) << box;
  }
}

TEST(AppendFill, AppendsCountCopiesAndNothingForZeroOrLess) {
  const struct {
    int Count;
    const char* Result;
  } cases[] = {{-5, "ab"}, {0, "ab"}, {1, "ab-"}, {4, "ab----"}};
  for (const auto& c : cases) {
    std::string line = "ab";
    AppendFill(line, '-', c.Count);
    EXPECT_EQ(line, c.Result) << c.Count;
  }
}

}  // namespace
