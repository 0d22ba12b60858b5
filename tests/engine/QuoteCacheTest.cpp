// The quote index cache trusts only itself: a cache directory that is not the user's alone is
// never read or written, an index that passed its checksum but disagrees with the file's bytes
// never decides a draw, and the cache keeps the indexes of every file of a pool in use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <random>

#include "engine/QuoteIndex.h"
#include "engine/ScanPointCheck.h"
#include "tests/engine/EngineTest.h"
#include "tests/support/Confinement.h"

namespace {

namespace fs = std::filesystem;

// Records "r0000000" ... of ten 100-character lines each, past the size indexes are kept for.
std::string BigQuoteFile(std::int64_t& records) {
  std::string filler;
  for (int i = 0; i < 10; ++i) filler += std::string(99, static_cast<char>('a' + i)) + "\n";
  std::string bytes;
  char line[32];
  for (records = 0; static_cast<std::int64_t>(bytes.size()) < IndexMinFileSize + 100000; ++records) {
    std::snprintf(line, sizeof line, "r%07lld\n", static_cast<long long>(records));
    bytes += line + filler + "~\n";
  }
  return bytes;
}

std::string RecordText(std::int64_t k) {
  char line[32];
  std::snprintf(line, sizeof line, "r%07lld", static_cast<long long>(k));
  return line;
}


// The index format as a forger sees it: one 8-byte entry per 64 KiB block, then a 96-byte
// header (the record count at 64 in it, the entry count at 72, the checksum at 88); the
// checksum is a public mix of the header's words and of the entries.
struct TForgedIndex {
  std::string Bytes;
  std::size_t Header() const { return Bytes.size() - 96; }
  std::size_t Entries() const { return Header() / 8; }
  std::uint64_t Word(std::size_t at) const {
    std::uint64_t w;
    std::memcpy(&w, Bytes.data() + at, 8);
    return w;
  }
  void SetWord(std::size_t at, std::uint64_t w) { std::memcpy(Bytes.data() + at, &w, 8); }
  std::uint64_t Records() const { return Word(Header() + 64); }
  void SetRecords(std::uint64_t n) { SetWord(Header() + 64, n); }
  static std::uint64_t Mix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  void Seal() {
    std::uint64_t entries = 0x5A55425149445831ull, header = 0x5A55425149445831ull;
    for (std::size_t at = 0; at < Header(); at += 8) entries = Mix(entries, Word(at));
    for (std::size_t at = Header(); at < Header() + 88; at += 8) header = Mix(header, Word(at));
    SetWord(Header() + 88, Mix(header, entries));
  }
};

class QuoteCache : public TEngineTest {
protected:
  void SetUp() override {
    TEngineTest::SetUp();
    Cache = Dir / "cache/zub";
    SetQuoteIndexDirectory(Cache.c_str());
    WriteBytes(Path(), BigQuoteFile(Records));
    StepPastRacyMargin();
  }
  void TearDown() override {
    SetQuoteIndexDirectory(nullptr);
    TEngineTest::TearDown();
  }
  std::string Path() const { return Dir / "ZUBDATA.TXT"; }
  std::string IndexName() const {
    struct stat st;
    stat(Path().c_str(), &st);
    char name[64];
    std::snprintf(name, sizeof name, "%llx-%llx.idx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return name;
  }
  TFileStamp Stamp() const {
    struct stat st;
    stat(Path().c_str(), &st);
    return StampOf(st);
  }
  std::vector<std::string> Names(const std::string& dir) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The first line of the record drawn for record `k`, and the count the draw saw.
  std::string Draw(std::int64_t k, std::int64_t* count = nullptr) {
    TQuoteRecord window;
    LoadRecord(window, k, Records);
    if (count) *count = window.RecordCount;
    const auto texts = Texts(QuoteLines);
    FreeLineLists();
    return texts.empty() ? "" : texts.front();
  }
  // The index a first draw writes into the private cache, as bytes.
  std::string HonestIndex() {
    Draw(0);
    const std::string bytes = ReadBytes(Cache + "/" + IndexName());
    EXPECT_GT(bytes.size(), 96u);
    return bytes;
  }

  std::string Cache;
  std::int64_t Records = 0;
};

// A cache directory someone else could write to, or one reached through a link, is never used:
// an index planted there (one that would make every draw record 0) decides nothing, and
// nothing is written into it.
struct THostileCache {
  const char* Name;
  bool NeedsRoot;
  bool OursToWrite;  // the directory itself is the user's alone
  // Makes `cache` hostile with the index `bytes` planted as `index` in it, or where it leads;
  // returns the directory the planted file is in.
  std::function<std::string(const std::string& cache, const std::string& index, const std::string& bytes)> Make;
};

void PrintTo(const THostileCache& c, std::ostream* os) { *os << c.Name; }

class HostileCache : public QuoteCache, public ::testing::WithParamInterface<THostileCache> {};

TEST_P(HostileCache, IsNeitherReadNorWritten) {
  const THostileCache& c = GetParam();
  if (c.NeedsRoot && geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  TForgedIndex forged{HonestIndex()};
  forged.SetRecords(1);  // one record: every draw would be record 0
  forged.Seal();
  fs::remove_all(Cache);
  const std::string planted = c.Make(Cache, IndexName(), forged.Bytes);
  const auto before = Names(planted);
  std::int64_t count = 0;
  EXPECT_EQ(Draw(Records / 2, &count), RecordText(Records / 2));
  EXPECT_EQ(count, Records);
  EXPECT_EQ(ReadBytes(planted + "/" + IndexName()), forged.Bytes);
  if (!c.OursToWrite) {
    EXPECT_EQ(Names(planted), before);
  }
}

std::string MakeWith(const std::string& dir, const std::string& index, const std::string& bytes, fs::perms mode) {
  fs::create_directories(dir);
  WriteBytes(dir + "/" + index, bytes);
  fs::permissions(dir, mode);
  return dir;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileCache,
    ::testing::Values(
        THostileCache{"WritableByAll", false, false,
                      [](const std::string& cache, const std::string& index, const std::string& bytes) {
                        return MakeWith(cache, index, bytes, fs::perms::all);
                      }},
        THostileCache{"WritableByTheGroup", false, false,
                      [](const std::string& cache, const std::string& index, const std::string& bytes) {
                        return MakeWith(cache, index, bytes, fs::perms::owner_all | fs::perms::group_all);
                      }},
        THostileCache{"ALinkToAPrivateDirectory", false, false,
                      [](const std::string& cache, const std::string& index, const std::string& bytes) {
                        const std::string target = MakeWith(cache + "-elsewhere", index, bytes, fs::perms::owner_all);
                        fs::create_directory_symlink(target, cache);
                        return target;
                      }},
        THostileCache{"OwnedByAnotherUser", true, false,
                      [](const std::string& cache, const std::string& index, const std::string& bytes) {
                        MakeWith(cache, index, bytes, fs::perms::owner_all);
                        EXPECT_EQ(lchown((cache + "/" + index).c_str(), UnprivilegedUid, UnprivilegedGid), 0);
                        EXPECT_EQ(lchown(cache.c_str(), UnprivilegedUid, UnprivilegedGid), 0);
                        return cache;
                      }},
        THostileCache{"AnIndexThatIsALink", false, true,
                      [](const std::string& cache, const std::string& index, const std::string& bytes) {
                        const std::string target = MakeWith(cache + "-elsewhere", index, bytes, fs::perms::owner_all);
                        fs::create_directories(cache);
                        fs::permissions(cache, fs::perms::owner_all);
                        fs::create_symlink(target + "/" + index, cache + "/" + index);
                        return target;
                      }}),
    [](const auto& c) { return std::string(c.param.Name); });

TEST_F(QuoteCache, IsMadePrivate) {
  const mode_t mask = umask(0);
  Draw(1);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(Cache.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(Names(Cache), std::vector<std::string>{IndexName()});
}

// Indexes with a valid checksum whose points or counts the file's bytes do not bear out: the
// draw reads the record asked for, every record stays drawable, and a scan writes a true index.
TEST_F(QuoteCache, ForgedIndexWithAValidChecksumDecidesNoDraw) {
  const std::string honest = HonestIndex();
  const std::size_t entries = TForgedIndex{honest}.Entries();
  struct TForgery {
    const char* Name;
    std::function<void(TForgedIndex&)> Forge;
  };
  const std::uint64_t carry = std::uint64_t{0xFF} << 48;
  const TForgery forgeries[] = {
      {"one record", [](TForgedIndex& f) { f.SetRecords(1); }},
      {"one record fewer", [](TForgedIndex& f) { f.SetRecords(f.Records() - 1); }},
      // Every block but the last (which the opening checks) made to start a piece, or to
      // continue a separator.
      {"blocks start a piece",
       [&](TForgedIndex& f) {
         for (std::size_t i = 1; i + 1 < entries; ++i) f.SetWord(8 * i, f.Word(8 * i) & ~carry);
       }},
      {"blocks continue a separator",
       [&](TForgedIndex& f) {
         for (std::size_t i = 1; i + 1 < entries; ++i)
           f.SetWord(8 * i, (f.Word(8 * i) & ~carry) | std::uint64_t{1} << 48 | std::uint64_t{1} << 57);
       }},
      {"entries cut short", [&](TForgedIndex& f) {
         f.Bytes.erase(8 * (entries / 2), 8 * (entries - entries / 2));
         f.SetWord(f.Header() + 72, entries / 2);
       }}};
  for (const TForgery& forgery : forgeries) {
    SCOPED_TRACE(forgery.Name);
    TForgedIndex forged{honest};
    forgery.Forge(forged);
    forged.Seal();
    ASSERT_NE(forged.Bytes, honest);
    WriteBytes(Cache + "/" + IndexName(), forged.Bytes);
    TQuoteIndexReader passesItsOwnChecks;
    ASSERT_TRUE(passesItsOwnChecks.Open(Stamp()));
    for (std::int64_t k : {Records - 1, Records / 2 + 3, Records / 3}) {
      std::int64_t count = 0;
      EXPECT_EQ(Draw(k, &count), RecordText(k)) << "record " << k;
      EXPECT_EQ(count, Records);
      WriteBytes(Cache + "/" + IndexName(), forged.Bytes);
    }
    StepPastRacyMargin();
    Draw(0);
    EXPECT_EQ(ReadBytes(Cache + "/" + IndexName()).size(), honest.size());
  }
}

// The cache is bounded by what its indexes hold, not by their number: a pool of more files
// than any count would have kept is counted from its indexes on every later draw.
TEST_F(QuoteCache, KeepsTheIndexesOfEveryFileOfALargePool) {
  const std::string pool = Dir / "pool";
  fs::create_directory(pool);
  constexpr int Files = 140;
  for (int i = 0; i < Files; ++i) {
    // Mostly a hole, so that the pool costs little disk: records "q<i>" and one of a line of
    // text (enough to tell the file for text) and the hole's NUL bytes, in lines that end
    // before the last block.
    const std::string path = pool + "/q" + std::to_string(i);
    WriteBytes(path, "q" + std::to_string(i) + "\n~\n" + std::string(4096, 'x') + "\n");
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, "\n\n", 2, IndexMinFileSize - 2), 2);
    ASSERT_EQ(ftruncate(fd, IndexMinFileSize + 4096), 0);
    ::close(fd);
  }
  SetDataPath(QuotePath, pool);
  StepPastRacyMargin();
  TQuoteRecord window;
  LoadQuoteFile(window, 1);
  FreeLineLists();
  EXPECT_EQ(window.RecordCount, 2 * Files);
  const auto written = Names(Cache);
  ASSERT_EQ(written.size(), static_cast<std::size_t>(Files));
  const auto inode = [&](const std::string& name) {
    struct stat st;
    return stat((Cache + "/" + name).c_str(), &st) == 0 ? st.st_ino : 0;
  };
  std::vector<ino_t> inodes;
  for (const std::string& name : written) inodes.push_back(inode(name));

  LoadQuoteFile(window, 2);  // counted from the indexes: none written again
  FreeLineLists();
  EXPECT_EQ(window.RecordCount, 2 * Files);
  ASSERT_EQ(Names(Cache), written);
  for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(inode(written[i]), inodes[i]) << written[i] << " was written again";
}

// An index read marks itself used by its modification time once the last mark is an hour old,
// and not more often: what the trimming below goes by, kept at one write an hour.
TEST_F(QuoteCache, AReadMarksTheIndexUsedOnceAnHour) {
  Draw(0);  // writes the index
  const std::string index = Cache + "/" + IndexName();
  const auto modified = [&] {
    struct stat st {};
    stat(index.c_str(), &st);
    return std::int64_t{st.st_mtim.tv_sec};
  };
  const std::int64_t halfAnHourAgo = IndexClockAhead() / 1000000000 - 1800;
  const std::array<struct timespec, 2> times{{{halfAnHourAgo, 0}, {halfAnHourAgo, 0}}};
  ASSERT_EQ(utimensat(AT_FDCWD, index.c_str(), times.data(), 0), 0);
  Draw(1);
  EXPECT_EQ(modified(), halfAnHourAgo) << "marked again within the hour";
  IndexClockAheadNs += std::int64_t{3600} * 1000000000;  // an hour on
  Draw(2);
  EXPECT_GT(modified(), halfAnHourAgo) << "not marked after the hour";
}

// Past its bound the cache lets go of the indexes used longest ago; the one just written, the
// ones in use, and files that are no indexes stay.
TEST_F(QuoteCache, TrimsTheLeastRecentlyUsedPastItsBound) {
  fs::create_directories(Cache);
  fs::permissions(Cache, fs::perms::owner_all);
  const auto old = [](int age) {
    const std::int64_t t = 1000000 + age;
    return std::array<struct timespec, 2>{{{t, 0}, {t, 0}}};
  };
  // 20 indexes of 4 MiB each (80 MiB, holes), the older the higher their number.
  for (int i = 0; i < 20; ++i) {
    const std::string path = Cache + "/gone-" + std::to_string(i) + ".idx";
    WriteBytes(path, "x");
    ASSERT_EQ(truncate(path.c_str(), 4 << 20), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old(100 - i).data(), 0), 0);
  }
  WriteBytes(Cache + "/notes.txt", "kept");
  WriteBytes(Cache + "/gone-0.fit", "a kept count");  // goes with its index
  WriteBytes(Cache + "/gone-19.fit", "a kept count");
  Draw(0);  // writes this file's index
  std::int64_t total = 0;
  for (const std::string& name : Names(Cache)) total += fs::file_size(Cache + "/" + name);
  EXPECT_LE(total, IndexCacheBytes + 4);
  EXPECT_GT(total, IndexCacheBytes - (4 << 20));
  const auto names = Names(Cache);
  EXPECT_TRUE(std::count(names.begin(), names.end(), IndexName()));
  EXPECT_TRUE(std::count(names.begin(), names.end(), "notes.txt"));
  EXPECT_TRUE(std::count(names.begin(), names.end(), "gone-0.idx"));    // used last
  EXPECT_FALSE(std::count(names.begin(), names.end(), "gone-19.idx"));  // used first
  EXPECT_TRUE(std::count(names.begin(), names.end(), "gone-0.fit"));
  EXPECT_FALSE(std::count(names.begin(), names.end(), "gone-19.fit"));
}

// Every block start a scan notes is a state the file's own bytes show, whatever the block size
// and the lines (long ones, cut ones, CR LF, "%" lines); a point moved by a byte, or with
// another carry or last piece, is not.
std::string MixedLines(std::uint64_t seed, bool percent) {
  std::mt19937_64 rng(seed);
  const int lengths[] = {0, 1, 2, 30, 80, 253, 254, 255, 256, 509, 510, 511, 700};
  std::string out;
  for (int i = 0; i < 600; ++i) {
    const int len = lengths[rng() % std::size(lengths)];
    for (int j = 0; j < len; ++j) out += static_cast<char>(rng() % 9 == 0 ? '~' : 'a' + rng() % 26);
    if (rng() % 3 == 0) out += '\r';
    out += '\n';
    if (rng() % 4 == 0) out += percent ? "%\r\n" : "~\n";
  }
  return out;
}

using ScanPointCheck = TEachInstructionSet;

TEST_P(ScanPointCheck, HoldsEveryPointOfAScanAndNoOther) {
  TTempDir dir;
  const std::string path = dir / "data.txt";
  for (std::uint64_t seed = 0; seed < 4; ++seed) {
    WriteBytes(path, MixedLines(seed, seed % 2 == 1));
    const int fd = ::open(path.c_str(), O_RDONLY);
    for (std::size_t block : {1, 7, 254, 255, 256, 4096, 65536}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", block " + std::to_string(block));
      TPieceReader reader(fd, {}, block);
      ASSERT_TRUE(reader.Rewind());
      TScanPointList all;
      reader.Count(&all);
      ASSERT_GT(all.Points.size(), 1u);
      int wrong = 0;
      const std::size_t stride = 1 + all.Points.size() / 400;
      for (std::size_t i = 0; i < all.Points.size(); i += stride) {
        const TScanPoint& p = all.Points[i];
        EXPECT_EQ(PointShownByFile(fd, TPieceCut::Bytes, p), TPointShown::Yes) << "offset " << p.Offset << " carry " << p.Carry;
        TScanPoint moved = p;
        moved.Carry = (p.Carry + 1) % PieceMax;
        wrong += (PointShownByFile(fd, TPieceCut::Bytes, moved) == TPointShown::Yes);
        moved = p;
        moved.Tally.LastIsTilde = !p.Tally.LastIsTilde;
        wrong += (PointShownByFile(fd, TPieceCut::Bytes, moved) == TPointShown::Yes);
        moved = p;
        moved.Tally.AfterPercent = !p.Tally.AfterPercent;
        wrong += (PointShownByFile(fd, TPieceCut::Bytes, moved) == TPointShown::Yes);
      }
      EXPECT_EQ(wrong, 0);
    }
    ::close(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(Instructions, ScanPointCheck, EachInstructionSet, InstructionSetName);

// Bytes that cannot be read back show no state: a point there is refused, not taken for the
// start of the file (a directory's descriptor fails every read).
TEST(ScanPointRead, AFailedReadShowsNoState) {
  TTempDir dir;
  const int fd = ::open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  TScanPoint state;
  EXPECT_FALSE(ScanStateAt(fd, 100, state));
  TScanPoint start;  // what a scan has at the file's start
  start.Offset = 100;
  EXPECT_EQ(PointShownByFile(fd, TPieceCut::Bytes, start), TPointShown::No);
  ::close(fd);
}

}  // namespace
