// Whole-or-nothing replacement of files: the signature and settings files rely on it.
#include "win/ReplaceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

static mode_t ModeOf(const std::string& path) {
  struct stat st;
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

static int EntriesIn(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(ReplaceFile, CreatesOrReplacesWholeAndLeavesNoTemporaryFile) {
  TTempDir dir;
  const std::string sig = dir / "MYSIG.TXT";
  EXPECT_TRUE(ReplaceFileContent(sig, "one\r\n"));
  EXPECT_EQ(ReadBytes(sig), "one\r\n");
  WriteBytes(sig, "a much longer previous signature\r\n");
  EXPECT_TRUE(ReplaceFileContent(sig, "two\r\n"));
  EXPECT_EQ(ReadBytes(sig), "two\r\n");
  EXPECT_EQ(EntriesIn(dir.Path), 1);
}

TEST(ReplaceFile, KeepsPermissionsAndWritesThroughSymbolicLinks) {
  TTempDir dir;
  const std::string target = dir / "real.txt";
  WriteBytes(target, "old");
  chmod(target.c_str(), 0640);
  fs::create_symlink("real.txt", dir.Path / "link.txt");
  fs::create_symlink(dir.Path / "missing.txt", dir.Path / "dangling.txt");

  EXPECT_TRUE(ReplaceFileContent(dir / "link.txt", "new"));
  EXPECT_TRUE(fs::is_symlink(dir.Path / "link.txt"));
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(ModeOf(target), 0640u);

  EXPECT_TRUE(ReplaceFileContent(dir / "dangling.txt", "made"));
  EXPECT_TRUE(fs::is_symlink(dir.Path / "dangling.txt"));
  EXPECT_EQ(ReadBytes(dir / "missing.txt"), "made");
}

TEST(ReplaceFile, RefusesReadOnlyFilesMissingDirectoriesAndDirectories) {
  TTempDir dir;
  const std::string ro = dir / "ro.txt";
  WriteBytes(ro, "keep me");
  chmod(ro.c_str(), 0444);
  EXPECT_TRUE(IsReadOnlyFile(ro));
  EXPECT_FALSE(ReplaceFileContent(ro, "lost"));
  EXPECT_EQ(ReadBytes(ro), "keep me");
  EXPECT_EQ(ModeOf(ro), 0444u);

  EXPECT_FALSE(ReplaceFileContent(dir / "nodir/x.txt", "x"));
  EXPECT_FALSE(fs::exists(dir.Path / "nodir"));

  TReplaceFile unnamed;
  EXPECT_FALSE(unnamed.Open(""));  // no name at all: refused before anything is made

  fs::create_directory(dir.Path / "adir");
  EXPECT_FALSE(ReplaceFileContent(dir / "adir", "x"));
  EXPECT_TRUE(fs::is_directory(dir.Path / "adir"));
  EXPECT_EQ(EntriesIn(dir.Path), 2);
}

TEST(ReplaceFile, AnUncommittedReplacementChangesNothing) {
  TTempDir dir;
  const std::string sig = dir / "sig.txt";
  WriteBytes(sig, "previous");
  {
    TReplaceFile file;
    ASSERT_TRUE(file.Open(sig));
    file.Write("half of a new");
  }
  EXPECT_EQ(ReadBytes(sig), "previous");
  EXPECT_EQ(EntriesIn(dir.Path), 1);
}

TEST(ReplaceFile, PipesAndDevicesAreWrittenDirectlyNeverReplaced) {
  TTempDir dir;
  const std::string fifo = dir / "sig.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_FALSE(ReplaceFileContent(fifo, "x"));  // no reader: fails at once, never waits
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(ReplaceFileContent("/dev/null", "x"));
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(ReplaceFileContent("/dev/full", "x"));
  }
}

TEST(ReplaceFile, WritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "root may create files in any directory";
  TTempDir dir;
  const std::string sig = dir / "sig.txt";
  WriteBytes(sig, "a longer old text");
  chmod(dir.Path.c_str(), 0555);
  EXPECT_TRUE(ReplaceFileContent(sig, "short"));
  chmod(dir.Path.c_str(), 0755);
  EXPECT_EQ(ReadBytes(sig), "short");
}
