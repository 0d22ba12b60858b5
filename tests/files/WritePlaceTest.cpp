// Resolving where a write goes, a name at a time: the directory and last name every spelling
// of a path leads to, links followed as the kernel would, and the paths that name no file.
#include "win/WritePlace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

TEST(WritePlace, EverySpellingLeadsToTheDirectoryAndNameMeantOrIsRefusedWithTheSystemsReason) {
  TWorkDir dir;
  // Canonical form makes this absolute and free of links, so it can serve both as the target of
  // the absolute link and as the start of an absolute spelling in the table.
  const std::string top = fs::canonical(dir.Path).string();
  fs::create_directory(dir.Path / "a");
  dir.Write("a/b.txt", "b");
  dir.Write("file.txt", "f");
  fs::create_symlink("a", dir.Path / "to-a");
  // A relative link target counts from the directory holding the link. Resolving chain-of-chain
  // therefore goes to chain, then through a, back up with .. and into a again, ending at directory
  // a and name b.txt.
  fs::create_symlink("a/../a/b.txt", dir.Path / "chain");
  fs::create_symlink("chain", dir.Path / "chain-of-chain");
  fs::create_symlink(top + "/a/b.txt", dir.Path / "absolute");
  // The target does not exist, yet the write has a place: directory a, name new.txt. Only the last
  // name may be missing; gone/x.txt lacks a directory and gives ENOENT.
  fs::create_symlink("a/new.txt", dir.Path / "dangling");
  fs::create_symlink("loop-2", dir.Path / "loop-1");
  fs::create_symlink("loop-1", dir.Path / "loop-2");
  fs::create_symlink("a/", dir.Path / "to-a-slash");
  fs::create_symlink("/", dir.Path / "to-root");

  struct TCase {
    std::string Path;
    std::string Dir;  // the directory meant (empty: refused)
    std::string Name;
    int Error;
  } cases[] = {
      {"new.txt", top, "new.txt", 0},
      {"a/b.txt", top + "/a", "b.txt", 0},
      {"./a/./b.txt", top + "/a", "b.txt", 0},
      {"a//b.txt", top + "/a", "b.txt", 0},
      {"a/../file.txt", top, "file.txt", 0},
      {top + "/a/b.txt", top + "/a", "b.txt", 0},
      {"to-a/b.txt", top + "/a", "b.txt", 0},
      {"chain-of-chain", top + "/a", "b.txt", 0},
      {"absolute", top + "/a", "b.txt", 0},
      {"dangling", top + "/a", "new.txt", 0},
      {"loop-1", "", "", ELOOP},
      {"gone/x.txt", "", "", ENOENT},
      {"file.txt/x.txt", "", "", ENOTDIR},
      {"a/", "", "", EISDIR},
      {"a/..", "", "", EISDIR},
      {"/", "", "", EISDIR},
      {"to-a-slash", "", "", EISDIR},
      {"to-root", "", "", EISDIR},
      {std::string(300, 'n'), "", "", ENAMETOOLONG},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path.substr(0, 60));
    TWritePlace place;
    // Cleared for each case so that an error left by an earlier one cannot satisfy the check
    // below.
    errno = 0;
    const bool resolved = ResolveWritePlace(c.Path, place);
    if (c.Dir.empty()) {
      EXPECT_FALSE(resolved);
      EXPECT_EQ(errno, c.Error) << std::strerror(errno);
      // A refusal hands out no descriptor, so this branch can skip the close at the end of the
      // loop.
      EXPECT_EQ(place.DirFd, -1);
      continue;
    }
    ASSERT_TRUE(resolved) << std::strerror(errno);
    struct stat got, meant;
    ASSERT_EQ(fstat(place.DirFd, &got), 0);
    ASSERT_EQ(stat(c.Dir.c_str(), &meant), 0);
    // The result carries a descriptor and not a path, so the directories are matched by inode.
    EXPECT_EQ(got.st_ino, meant.st_ino);
    EXPECT_EQ(place.Name, c.Name);
    ::close(place.DirFd);
  }
}
