// The run time's extras: file tests, current directory, file creation.
#include "win/RunTime.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Checks the file and directory helpers of the run time against real files, and the drive
// functions, which keep reporting one fixed drive. Names are matched without regard to case, and
// failures are reported as -1, or as a null pointer by GetCurrentDir. The directory test changes
// the state of the whole process and must restore it, while the other tests do not depend on each
// other.
TEST(RunTime, FileAccessAsUsersSeeIt) {
  TTempDir dir;
  WriteBytes(dir / "rw.txt", "x");
  chmod((dir / "rw.txt").c_str(), 0644);
  WriteBytes(dir / "ro.txt", "x");
  chmod((dir / "ro.txt").c_str(), 0444);
  WriteBytes(dir / "Mixed.TXT", "x");
  fs::create_directory(dir / "dir");
  fs::create_directory(dir / "rodir");
  chmod((dir / "rodir").c_str(), 0555);
  fs::create_symlink(dir / "ro.txt", dir / "link-to-ro");
  fs::create_symlink(dir / "gone", dir / "dangling");

  struct TCase {
    std::string Path;
    int Exists, Write;  // 0 allowed, -1 not
  };
  const TCase cases[] = {
      {dir / "rw.txt", 0, 0},
      {dir / "ro.txt", 0, -1},  // no write bit: read-only, even for root
      {dir / "link-to-ro", 0, -1},
      {dir / "dir", 0, 0},
      {dir / "rodir", 0, 0},    // a directory that exists passes both
      {dir / "missing.txt", -1, -1},
      {dir / "dangling", -1, -1},
      {dir / "mixed.txt", 0, 0},  // names match without regard to case
      {dir.Path.string() + "\\rw.txt", 0, 0},
      {"", -1, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(FileAccess(c.Path.c_str(), ACCESS_EXISTS), c.Exists);
    EXPECT_EQ(FileAccess(c.Path.c_str(), ACCESS_WRITE), c.Write);
  }
  EXPECT_EQ(FileAccess(nullptr, ACCESS_EXISTS), -1);
}

TEST(RunTime, DrivesAreAlwaysC) {
  EXPECT_EQ(GetCurrentDrive(), 3);
  EXPECT_EQ(SetCurrentDrive(3), 0);
  // Drive 1 is accepted, yet the current drive stays 3. The numbers 0 and 27 lie just outside the
  // letters A to Z and are refused.
  EXPECT_EQ(SetCurrentDrive(1), 0);
  EXPECT_EQ(GetCurrentDrive(), 3);
  EXPECT_EQ(SetCurrentDrive(0), -1);
  EXPECT_EQ(SetCurrentDrive(27), -1);
}

TEST(RunTime, CurrentDirectoryRoundTrip) {
  TTempDir dir;
  char start[4096];
  // The current directory belongs to the whole process, so it is saved here and restored at the
  // end. Later tests would otherwise start inside this test's temporary directory.
  ASSERT_NE(GetCurrentDir(start, sizeof start), nullptr);
  fs::create_directory(dir / "Sub");
  fs::create_directory(dir / "back\\slash");

  ASSERT_EQ(ChangeDir((dir / "sub").c_str()), 0);  // names match without regard to case
  char here[4096];
  ASSERT_EQ(GetCurrentDir(here, sizeof here), here);
  // The reported directory has its symbolic links resolved, so the expected path is made canonical
  // before comparing.
  EXPECT_EQ(fs::path(here), fs::canonical(dir / "Sub"));

  ASSERT_EQ(ChangeDir("..\\back\\slash"), -1);  // "..\back" then "slash": there is no such path
  ASSERT_EQ(ChangeDir((dir / "back\\slash").c_str()), 0);  // a host name holding a backslash
  EXPECT_EQ(fs::current_path(), fs::canonical(dir / "back\\slash"));

  EXPECT_EQ(ChangeDir((dir / "missing").c_str()), -1);
  EXPECT_EQ(ChangeDir(""), -1);
  EXPECT_EQ(ChangeDir(nullptr), -1);
  // The three failed changes must leave the process where the last successful one put it.
  EXPECT_EQ(fs::current_path(), fs::canonical(dir / "back\\slash"));

  char small[4];
  // Four bytes cannot hold this path and its NUL. The call gives null instead of a shortened path.
  EXPECT_EQ(GetCurrentDir(small, sizeof small), nullptr);
  EXPECT_EQ(GetCurrentDir(nullptr, 100), nullptr);
  ASSERT_EQ(ChangeDir(start), 0);
}

TEST(RunTime, CreateFileReadWrite) {
  TTempDir dir;
  const std::string made = dir / "MYSIG.TXT";
  const int fd = CreateFileReadWrite(made.c_str());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "ok", 2), 2);  // opened for writing
  // The write left the file offset at 2, so without going back to the start the read would return
  // 0 bytes.
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  char back[2];
  ASSERT_EQ(read(fd, back, 2), 2);  // and for reading
  EXPECT_EQ(CloseFile(fd), 0);
  EXPECT_EQ(ReadBytes(made), "ok");
  EXPECT_EQ(FileAccess(made.c_str(), ACCESS_WRITE), 0);  // not read-only
  struct stat st;
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  // Reading the umask means setting it, hence the second call that puts it back. A mask of 022
  // would give 0644 here.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  // An existing file is opened as it is, never emptied.
  const int again = CreateFileReadWrite(made.c_str());
  ASSERT_GE(again, 0);
  EXPECT_EQ(CloseFile(again), 0);
  EXPECT_EQ(ReadBytes(made), "ok");

  fs::create_directory(dir / "adir");
  // A directory cannot be opened for writing, and a missing parent directory is not created along
  // the way, as the next checks show.
  EXPECT_EQ(CreateFileReadWrite((dir / "adir").c_str()), -1);
  EXPECT_EQ(CreateFileReadWrite((dir / "missing/x.txt").c_str()), -1);
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(CreateFileReadWrite(""), -1);
  EXPECT_EQ(CloseFile(-1), -1);
}

// The options dialog makes a missing signature file and checks that it may be written: through
// another user's link in a shared sticky directory neither may happen, as no save follows it.
TEST(RunTime, AnotherUsersLinkInASharedDirectoryIsNeitherMadeThroughNorWritable) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user's can be made only by root";
  uid_t other = 4000;
  while (getpwuid(other)) ++other;
  TTempDir dir;
  fs::create_directory(dir / "shared");
  fs::permissions(dir / "shared", fs::perms(01777));
  fs::create_directory(dir / "private");
  WriteBytes(dir / "private/notes.txt", "notes");
  const std::string dangling = dir / "shared/new.txt", existing = dir / "shared/notes.txt";
  fs::create_symlink(dir / "private/made.txt", dangling);
  fs::create_symlink(dir / "private/notes.txt", existing);
  for (const std::string& link : {dangling, existing}) ASSERT_EQ(lchown(link.c_str(), other, other), 0);

  errno = 0;
  EXPECT_EQ(CreateFileReadWrite(dangling.c_str()), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(fs::exists(dir / "private/made.txt"));
  EXPECT_EQ(FileAccess(existing.c_str(), ACCESS_EXISTS), 0);
  errno = 0;
  EXPECT_EQ(FileAccess(existing.c_str(), ACCESS_WRITE), -1);
  EXPECT_EQ(errno, EACCES);

  // The same links, once they are the directory owner's (root's here), are followed.
  for (const std::string& link : {dangling, existing}) ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
  const int fd = CreateFileReadWrite(dangling.c_str());
  EXPECT_GE(fd, 0);
  EXPECT_EQ(CloseFile(fd), 0);
  EXPECT_TRUE(fs::exists(dir / "private/made.txt"));
  EXPECT_EQ(FileAccess(existing.c_str(), ACCESS_WRITE), 0);
}

}  // namespace
