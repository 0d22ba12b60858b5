// The reading rule of the data files: text mode, pieces of 255 characters, trailing spaces,
// NUL bytes; and the block scan agreeing with a plain byte-by-byte reader.
#include <fcntl.h>
#include <unistd.h>

#include <limits>
#include <random>

#include "engine/TextPieces.h"
#include "tests/engine/EngineTest.h"
#include "tests/engine/ReaderCheck.h"


namespace {

// A full piece with no room left for its line feed: the line feed then makes a piece of its own,
// which is stored as an empty line.
const std::string X255(255, 'x');

struct TReadCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Lines;
};
// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name instead of
// a dump of the struct's bytes.
void PrintTo(const TReadCase& c, std::ostream* os) { *os << c.Name; }

class ReadingRule : public TEngineTest, public ::testing::WithParamInterface<TReadCase> {};

TEST_P(ReadingRule, AddressFileGivesTheseLines) {
  WriteBytes(Dir / "ZUBADR.TXT", GetParam().Bytes);
  LoadAddressFile();
  EXPECT_EQ(Texts(AddressLines), GetParam().Lines);
}

using namespace std::string_literals;

// The lengths sit on the piece limit, where the line feed counts and carriage returns do not. In
// CarriageReturnsDoNotCount, 200 + 54 characters and the line feed make 255, one piece. In
// NulBytesCountTowardThePiece, 250 x, the NUL and four y fill the first piece, stored only up to
// the NUL; the other six y open the next. The s suffix keeps the bytes after a NUL, which a plain
// literal would lose on conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingRule,
    ::testing::Values(
        TReadCase{"LfEnds", "Elm Rd.\nBonn\n", {"Elm Rd.", "Bonn"}},
        TReadCase{"CrLfEnds", "Elm Rd.\r\nBonn\r\n", {"Elm Rd.", "Bonn"}},
        TReadCase{"CrAnywhereDropped", "El\rm\r\r\nBo\rnn", {"Elm", "Bonn"}},
        TReadCase{"LastLineWithoutLineFeedKept", "a\nlast line", {"a", "last line"}},
        TReadCase{"CtrlZEndsTheData", "one\ntw\x1Ao\nthree\n", {"one", "tw"}},
        TReadCase{"CtrlZFirst", "\x1A" "one\n", {}},
        TReadCase{"EmptyFile", "", {}},
        TReadCase{"OnlyCarriageReturns", "\r\r\r", {}},
        TReadCase{"EmptyLinesStay", "\n\r\n\n", {"", "", ""}},
        TReadCase{"TrailingSpacesRemoved", "ends   \n", {"ends"}},
        TReadCase{"SpacesOnlyKeepOne", "   \n   ", {" ", " "}},
        TReadCase{"TrailingTabStays", "tab\t\n", {"tab\t"}},
        TReadCase{"LeadingSpacesStay", "  x  \n", {"  x"}},
        TReadCase{"SpacesBeforeCrLf", "x  \r\n", {"x"}},
        TReadCase{"LongLineInPieces", std::string(300, 'y') + "\n", {std::string(255, 'y'), std::string(45, 'y')}},
        TReadCase{"Exactly255ThenEmptyLine", X255 + "\nz\n", {X255, "", "z"}},
        TReadCase{"Exactly254IsOneLine", std::string(254, 'x') + "\n", {std::string(254, 'x')}},
        TReadCase{"CarriageReturnsDoNotCount", std::string(200, 'x') + "\r\r\r" + std::string(54, 'x') + "\r\n",
                  {std::string(254, 'x')}},
        TReadCase{"Exactly255WithCrLf", X255 + "\r\n", {X255, ""}},
        TReadCase{"PiecesTrimmedEach", std::string(250, 'x') + "     " + "tail  \n", {std::string(250, 'x'), "tail"}},
        TReadCase{"NulEndsStoredText", "ab\0cd\nnext\n"s, {"ab", "next"}},
        TReadCase{"NulBytesCountTowardThePiece", std::string(250, 'x') + "\0"s + std::string(10, 'y') + "\n",
                  {std::string(250, 'x'), "yyyyyy"}},
        TReadCase{"NulFirst", "\0abc\n"s, {""}},
        TReadCase{"TildeLinesAreOrdinaryAddressLines", "~\n~x\n", {"~", "~x"}}),
    [](const auto& c) { return std::string(c.param.Name); });

// Random files that stress every boundary: lines around 255 characters, separators at the
// start of pieces, carriage returns, NUL bytes, and now and then a Ctrl-Z. Plain files hold
// only line feeds and mostly ordinary lines, the kind the whole-block scan takes at once.
std::string RandomData(std::uint64_t seed, std::size_t lines, bool plain) {
  // Only raw draws and remainders are used, no library distributions, so a seed printed by a
  // failing test gives the same file with any standard library.
  std::mt19937_64 rng(seed);
  const int lengths[] = {0, 0, 1, 2, 10, 40, 80, 253, 254, 255, 256, 300, 509, 510, 511, 700};
  // None is over 254, so such a line and its line feed fit one piece; only the one in 200
  // lengthened below, to 255 to 554 characters, needs more.
  const int plainLengths[] = {0, 1, 2, 10, 30, 40, 60, 80, 120, 200, 253, 254};
  std::string out;
  for (std::size_t i = 0; i < lines; ++i) {
    int len = plain ? plainLengths[rng() % std::size(plainLengths)] : lengths[rng() % std::size(lengths)];
    if (plain && rng() % 200 == 0) len = 255 + static_cast<int>(rng() % 300);
    for (int j = 0; j < len; ++j) {
      const unsigned r = rng() % 100;
      char c = static_cast<char>('a' + r % 26);
      // The branches share one draw from 0 to 99: six values give the mark, and a NUL, needing a
      // second draw of one in eight, comes about once in 800 characters.
      if (r < 6) c = SeparatorMark;
      else if (r < 8) c = plain ? 'c' : '\r';
      else if (r < 9) c = ' ';
      else if (r == 9 && !plain && rng() % 8 == 0) c = '\0';
      out += c;
    }
    if (!plain && rng() % 3 == 0) out += '\r';
    // About one line in fifty runs on into the next, so real lines can be longer than the tables
    // say.
    if (rng() % 50 != 0) out += '\n';
    // After a line feed this mark starts the next line, whatever length is drawn for it.
    if (rng() % 4 == 0) out += SeparatorMark;
  }
  // Of the seeds 0 to 7 used below only 7 gets this, as 3 is plain. The last quarter of that file
  // must then stay unread.
  if (!plain && seed % 4 == 3) out.insert(out.size() * 3 / 4, 1, '\x1A');
  return out;
}

// Owns the descriptor for one scope, so each block size reads through a fresh one.
struct TFileFd {
  int Fd;
  explicit TFileFd(const std::string& path) : Fd(::open(path.c_str(), O_RDONLY)) {}
  ~TFileFd() { ::close(Fd); }
};

using PieceReader = TEachInstructionSet;

// The reader by the cut after bytes, in the "~" format, at every block size, against the plain
// reader (ReaderCheck.h).
TEST_P(PieceReader, AgreesWithPlainReaderAtEveryBlockSize) {
  TTempDir dir;
  const std::string path = dir / "data.txt";
  for (std::uint64_t seed = 0; seed < 8; ++seed) {
    WriteBytes(path, RandomData(seed, seed < 4 ? 1500 : 400, seed < 4));
    // From blocks much smaller than a piece, through those just around its 255 characters, to one
    // that takes a whole test file at once.
    for (std::size_t block : {1, 2, 3, 7, 64, 254, 255, 256, 257, 1000, 4096, 1 << 20}) {
      TFileFd file(path);
      // One-byte blocks give a block start at every byte, so fewer are tried there: 130,000 starts
      // and a spread of 3 make a stride of 43,334, hence three tries.
      EXPECT_EQ(ReaderCheck::Mismatch(file.Fd, {}, block, block < 64 ? 3 : 12), "")
          << "seed " << seed << ", block " << block;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Instructions, PieceReader, EachInstructionSet, InstructionSetName);

// The address file keeps every line, over many reading blocks, as the plain reader reads it.
using AddressFile = TEngineTest;

TEST_F(AddressFile, OverManyBlocksAgreesWithPlainReader) {
  std::string bytes;
  for (std::uint64_t seed = 100; bytes.size() < 12 * TPieceReader::DefaultBlockSize; ++seed)
    bytes += RandomData(seed, 500, seed % 2 == 0);
  // Must come before both the write and the reference: odd seeds such as 103 insert a Ctrl-Z, and
  // reading would end there, far short of the twelve blocks.
  std::erase(bytes, '\x1A');  // all of it is data
  WriteBytes(Dir / "ZUBADR.TXT", bytes);
  std::vector<std::string> expected;
  // The reference pieces still hold line feeds and trailing spaces, while the loaded lines hold
  // the stored text, so each piece is reduced the same way first.
  for (const auto& piece : ReferencePieces(bytes)) expected.push_back(ReferenceStored(piece));
  // Keeps the comparison from passing on a short list, should the generator or the reference stop
  // early.
  ASSERT_GT(expected.size(), 5000u);
  LoadAddressFile();
  EXPECT_EQ(Texts(AddressLines), expected);
}

TEST(StoredLength, FollowsTheRule) {
  struct TCase {
    std::string Piece;
    std::string Stored;
  };
  // The NUL cuts before spaces are trimmed: "a \0 b" becomes "a " and then "a". A piece of spaces
  // alone keeps one. The explicit lengths 6 and 2 carry the bytes past the NUL into the string.
  const TCase cases[] = {
      {"", ""}, {"\n", ""}, {" \n", " "}, {"   ", " "}, {"a b  \n", "a b"}, {"a\t \n", "a\t"},
      {std::string("a \0 b\n", 6), "a"}, {std::string("\0\n", 2), ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(std::string(c.Piece.data(), StoredLength(c.Piece.data(), c.Piece.size())), c.Stored)
        << "piece \"" << c.Piece << "\"";
}

}  // namespace
