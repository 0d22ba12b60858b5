// Whole-or-nothing replacement of files: the signature and settings files rely on it.
#include "win/ReplaceFile.h"

#include <gtest/gtest.h>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <vector>

#include "tests/support/Confinement.h"
#include "tests/support/DeepPath.h"
#include "tests/support/TempDir.h"
#include "win/OwnTemporaries.h"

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


using TTemporary = TReplaceFile::TTemporary;

static int OwnTemporariesIn(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    n += e.is_regular_file() && IsOwnTemporaryName(e.path().filename().string());
  return n;
}

// A file's bytes in one read, quick even for megabytes in a sanitized build.
static std::string ReadWhole(const std::string& path) {
  std::string bytes(static_cast<std::size_t>(fs::file_size(path)), '\0');
  const int fd = ::open(path.c_str(), O_RDONLY);
  const ssize_t n = fd >= 0 ? ::read(fd, bytes.data(), bytes.size()) : -1;
  if (fd >= 0) ::close(fd);
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

class EachTemporary : public testing::TestWithParam<TTemporary> {};

INSTANTIATE_TEST_SUITE_P(ReplaceFile, EachTemporary, testing::Values(TTemporary::Unnamed, TTemporary::Named),
                         [](const auto& p) { return p.param == TTemporary::Unnamed ? "Unnamed" : "Named"; });

// What a save killed before its rename leaves: one of our temporaries, no longer locked.
static std::string LeftByAKilledSave(const fs::path& dir) {
  const int dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY);
  std::string name;
  const int fd = CreateOwnTemporary(dirFd, name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "half", 4), 4);
  ::close(fd);
  ::close(dirFd);
  return name;
}

TEST_P(EachTemporary, ClearsOnlyTemporariesProvenOursAndNotInUse) {
  TTempDir dir;
  const std::string sig = dir / "MYSIG.TXT";
  WriteBytes(sig, "old");
  const std::string stale = LeftByAKilledSave(dir.Path);
  // Files of users under names like ours: never removed.
  const std::string ourName = NewTemporaryName();
  std::string badCheck = NewTemporaryName();
  badCheck.back() = badCheck.back() == '0' ? '1' : '0';
  const std::vector<std::string> notOurs = {
      ".zub-backup", ".zub-config", ".zub-ABC123", ".zub-123456", ".zub-Ab12cD", "zub-tmp-0123",
      badCheck,                          // our pattern, but not our check digits
      ourName,                           // our name exactly, but no mark on it
      ".zub-tmp-" + std::string(32, 'f'),
  };
  for (const std::string& name : notOurs) WriteBytes(dir / name, "keep");
  const std::string marked = LeftByAKilledSave(dir.Path);
  fs::rename(dir.Path / marked, dir.Path / "renamed-by-its-user");  // the mark alone is not enough
  const std::string dirName = NewTemporaryName();
  fs::create_directory(dir.Path / dirName);
  std::string foreign;
  if (geteuid() == 0) {  // a marked, unlocked temporary of another user: theirs to clear
    foreign = LeftByAKilledSave(dir.Path);
    ASSERT_EQ(chown((dir / foreign).c_str(), UnprivilegedUid, UnprivilegedGid), 0);
  }

  TReplaceFile busy;  // another save, still running
  ASSERT_TRUE(busy.Open(dir / "OTHER.TXT", TTemporary::Named));
  busy.Write("other");

  EXPECT_TRUE(ReplaceFileContent(sig, "new", GetParam()));
  EXPECT_EQ(ReadBytes(sig), "new");
  EXPECT_FALSE(fs::exists(dir.Path / stale));
  for (const std::string& name : notOurs) EXPECT_EQ(ReadBytes(dir / name), "keep") << name;
  EXPECT_EQ(ReadBytes(dir / "renamed-by-its-user"), "half");
  EXPECT_TRUE(fs::is_directory(dir.Path / dirName));
  if (!foreign.empty()) {
    EXPECT_EQ(ReadBytes(dir / foreign), "half");
  }
  EXPECT_EQ(OwnTemporariesIn(dir.Path), 2 + !foreign.empty());  // the running save's, ourName, foreign
  EXPECT_TRUE(busy.Commit());
  EXPECT_EQ(ReadBytes(dir / "OTHER.TXT"), "other");
  EXPECT_EQ(OwnTemporariesIn(dir.Path), 1 + !foreign.empty());
}

TEST(OwnTemporaries, NamesAreDistinctiveAndCarryTheirCheck) {
  const std::string name = NewTemporaryName();
  EXPECT_EQ(name.size(), 9u + 32u);
  EXPECT_TRUE(name.starts_with(".zub-tmp-"));
  EXPECT_TRUE(IsOwnTemporaryName(name));
  EXPECT_NE(NewTemporaryName(), name);
  for (std::size_t i = 9; i < name.size(); ++i) {
    std::string changed = name;
    changed[i] = changed[i] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(IsOwnTemporaryName(changed)) << changed;
  }
  EXPECT_FALSE(IsOwnTemporaryName(name + "0"));
  EXPECT_FALSE(IsOwnTemporaryName(name.substr(0, name.size() - 1)));
}

// A save killed at any moment leaves the old or the new file whole, and at most the one
// temporary it was writing, which the next save clears.
TEST_P(EachTemporary, KilledAtRandomMomentsLeavesOldOrNewAndNothingThatStays) {
  TTempDir dir;
  const std::string sig = dir / "MYSIG.TXT";
  const std::string contents[2] = {std::string(3 << 20, 'a') + "\r\n", std::string(2 << 20, 'b') + "\r\n"};
  WriteBytes(sig, "old\r\n");
  // Kills land from before the save begins to a little after an unhindered one would end.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(ReplaceFileContent(dir / "MEASURE.TXT", contents[0], GetParam()));
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  fs::remove(dir.Path / "MEASURE.TXT");
  std::mt19937 random(20261224);
  std::uniform_int_distribution<long> delayUs(0, took.count() * 3 / 2 + 100);
  for (int i = 0; i < 40; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(ReplaceFileContent(sig, contents[i % 2], GetParam()) ? 0 : 1);
    usleep(static_cast<useconds_t>(delayUs(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string now = ReadWhole(sig);
    ASSERT_TRUE(now == "old\r\n" || now == contents[0] || now == contents[1]) << "kill " << i << ": " << now.size() << " bytes";
    ASSERT_LE(OwnTemporariesIn(dir.Path), 1) << "kill " << i;
  }
  EXPECT_TRUE(ReplaceFileContent(sig, "last\r\n", GetParam()));
  EXPECT_EQ(ReadBytes(sig), "last\r\n");
  EXPECT_EQ(EntriesIn(dir.Path), 1);
}

TEST(ReplaceFile, ALinkThatCannotBeResolvedIsRefusedAndLeftAsItWas) {
  TTempDir dir;
  fs::create_symlink("loop2", dir.Path / "loop1");
  fs::create_symlink("loop1", dir.Path / "loop2");
  fs::create_symlink("self", dir.Path / "self");
  fs::create_symlink("ring", dir.Path / "ring");
  fs::create_symlink("ring/MYSIG.TXT", dir.Path / "inring");
  for (const char* name : {"loop1", "self", "ring/MYSIG.TXT", "inring"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReplaceFileContent(dir / name, "new"));
  }
  EXPECT_EQ(fs::read_symlink(dir.Path / "loop1"), "loop2");
  EXPECT_EQ(fs::read_symlink(dir.Path / "loop2"), "loop1");
  EXPECT_EQ(fs::read_symlink(dir.Path / "self"), "self");
  EXPECT_EQ(fs::read_symlink(dir.Path / "inring"), "ring/MYSIG.TXT");
  EXPECT_EQ(EntriesIn(dir.Path), 5);
}

// ---- a writable file in a directory that takes no new file: overwritten in place ----

namespace {

// A directory the unprivileged user may enter but not create files in, holding `name` with
// `content`, which that user may write.
void PrepareInPlace(const fs::path& dir, const std::string& name, const std::string& content) {
  const std::string file = (dir / name).string();
  WriteBytes(file, content);
  chmod(file.c_str(), 0640);
  ASSERT_EQ(chown(file.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
  chmod(dir.c_str(), 0555);
}

}  // namespace

TEST(ReplaceFileInPlace, WritesTheNewContentWholeKeepingTheMode) {
  struct TCase {
    const char* Name;
    std::string Old, New;
  };
  const TCase cases[] = {
      {"shorter", std::string(500, 'o'), "new\r\n"},
      {"longer", "old\r\n", std::string(70000, 'n')},
      {"same length", "old\r\n", "new\r\n"},
      {"empty", "old\r\n", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    PrepareInPlace(dir.Path, "MYSIG.TXT", c.Old);
    const std::string sig = dir / "MYSIG.TXT";
    EXPECT_TRUE(RunUnprivileged([&] { return ReplaceFileContent(sig, c.New); }));
    EXPECT_EQ(ReadBytes(sig), c.New);
    EXPECT_EQ(ModeOf(sig), 0640u);
    EXPECT_EQ(EntriesIn(dir.Path), 1);
  }
  // More than an in-place save may hold for one safe write: refused, the old file whole.
  TTempDir dir;
  PrepareInPlace(dir.Path, "MYSIG.TXT", "old\r\n");
  const std::string sig = dir / "MYSIG.TXT";
  EXPECT_FALSE(RunUnprivileged([&] { return ReplaceFileContent(sig, std::string(TReplaceFile::InPlaceLimit + 1, 'n')); }));
  EXPECT_EQ(ReadBytes(sig), "old\r\n");
}

TEST(ReplaceFileInPlace, AFullFileSystemRefusesTheSaveBeforeAnyOldByteChanges) {
  TTempDir dir;
  fs::create_directory(dir.Path / "small");
  TSmallFileSystem small(dir / "small", 64);
  if (!small.Mounted()) GTEST_SKIP() << small.Reason;
  chmod(dir.Path.c_str(), 0755);
  const std::string old = std::string(490, 'o') + "\r\n";
  PrepareInPlace(small.Path, "MYSIG.TXT", old);
  small.Fill("filler");
  const std::string sig = small.Path + "/MYSIG.TXT";

  EXPECT_FALSE(RunUnprivileged([&] { return ReplaceFileContent(sig, std::string(5000, 'n')); }));
  EXPECT_EQ(ReadBytes(sig), old);
  // Content that fits the blocks the file already holds needs no new room.
  EXPECT_TRUE(RunUnprivileged([&] { return ReplaceFileContent(sig, "short\r\n"); }));
  EXPECT_EQ(ReadBytes(sig), "short\r\n");
}

// ---- a path as long as the system allows, its directories included ----

TEST(ReplaceFile, APathOfTheLongestLengthIsWrittenWhole) {
  TTempDir dir;
  TDeepPath deep(dir.Path, 4095);
  EXPECT_EQ(deep.Relative.size(), 4095u);
  EXPECT_TRUE(ReplaceFileContent(deep.Relative, "old"));
  EXPECT_TRUE(ReplaceFileContent(deep.Relative, "new\r\n"));
  EXPECT_EQ(deep.Read(), "new\r\n");
  EXPECT_EQ(deep.EntriesBesideFile(), 1);
}

// ---- a file named within a directory held open (the quote index's cache) ----

TEST_P(EachTemporary, ReplacesByNameWithinAnOpenDirectoryFollowingNoLink) {
  TTempDir dir;
  fs::create_directory(dir.Path / "cache");
  const int dirFd = ::open((dir / "cache").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dirFd, 0);
  const std::string stale = LeftByAKilledSave(dir.Path / "cache");
  WriteBytes(dir / "cache/.zub-backup", "keep");
  WriteBytes(dir / "elsewhere", "not to be written");
  fs::create_symlink("../elsewhere", dir.Path / "cache/link.idx");
  mkfifo((dir / "cache/fifo.idx").c_str(), 0600);
  fs::rename(dir.Path / "cache", dir.Path / "moved");  // the descriptor, not the path, is used

  TReplaceFile file;
  ASSERT_TRUE(file.OpenAt(dirFd, "a.idx", GetParam()));
  file.Write("index one");
  EXPECT_TRUE(file.Commit());
  EXPECT_TRUE(ReplaceFileContent((dir / "moved/a.idx"), "x"));  // replaced again by path
  ASSERT_TRUE(file.OpenAt(dirFd, "a.idx", GetParam()));
  file.Write("index two");
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadBytes(dir / "moved/a.idx"), "index two");
  EXPECT_FALSE(fs::exists(dir.Path / "moved" / stale));
  EXPECT_EQ(ReadBytes(dir / "moved/.zub-backup"), "keep");

  for (const char* refused : {"link.idx", "fifo.idx", "sub/a.idx", "", ".", ".."}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(file.OpenAt(dirFd, refused, GetParam()));
  }
  EXPECT_EQ(ReadBytes(dir / "elsewhere"), "not to be written");
  EXPECT_TRUE(fs::is_symlink(dir.Path / "moved/link.idx"));
  EXPECT_EQ(OwnTemporariesIn(dir.Path / "moved"), 0);
  ::close(dirFd);
}

// ---- what the file was: owner, group, mode, ACL, attributes, links ----

namespace {

std::string AclText(const std::string& path) {
  acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (!acl) return "none";
  char* text = acl_to_any_text(acl, nullptr, ',', 0);
  std::string s = text ? text : "";
  acl_free(text);
  acl_free(acl);
  return s;
}

std::string Attribute(const std::string& path, const char* name) {
  char value[64];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "none" : std::string(value, static_cast<std::size_t>(n));
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

// A directory the unprivileged user may create files in, as a home or a mail directory is.
void OwnedByTheUser(const fs::path& dir) { ASSERT_EQ(chown(dir.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0); }

}  // namespace

TEST(ReplaceFileIdentity, TheReplacementKeepsTheModeAclAndAttributesExactly) {
  TTempDir dir;
  OwnedByTheUser(dir.Path);
  const std::string sig = dir / "MYSIG.TXT";
  WriteBytes(sig, "old\r\n");
  ASSERT_EQ(chown(sig.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
  // The group may read; one more user may write: the mask (the group bits of the mode) is rw-.
  acl_t acl = acl_from_text("user::rw-,user:12345:rw-,group::r--,mask::rw-,other::---");
  ASSERT_NE(acl, nullptr);
  if (acl_set_file(sig.c_str(), ACL_TYPE_ACCESS, acl) != 0) GTEST_SKIP() << "no ACLs on this file system";
  acl_free(acl);
  ASSERT_EQ(setxattr(sig.c_str(), "user.origin", "by hand", 7, 0), 0);
  const std::string aclBefore = AclText(sig);
  const mode_t modeBefore = ModeOf(sig);
  ASSERT_EQ(modeBefore, 0660u);

  for (TTemporary way : {TTemporary::Unnamed, TTemporary::Named}) {
    EXPECT_TRUE(RunUnprivileged([&] { return ReplaceFileContent(sig, "new\r\n", way); }));
    EXPECT_EQ(ReadBytes(sig), "new\r\n");
    EXPECT_EQ(AclText(sig), aclBefore);  // the group still only reads
    EXPECT_EQ(ModeOf(sig), modeBefore);
    EXPECT_EQ(Attribute(sig, "user.origin"), "by hand");
    EXPECT_EQ(Attribute(sig, "user.zub.temporary"), "none");
    EXPECT_EQ(StatOf(sig).st_uid, UnprivilegedUser());
    EXPECT_EQ(OwnTemporariesIn(dir.Path), 0);
  }
}

TEST(ReplaceFileIdentity, RootKeepsTheOwnerAndGroupOfAUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TTempDir dir;
  const std::string sig = dir / "MYSIG.TXT";
  WriteBytes(sig, "old\r\n");
  ASSERT_EQ(chown(sig.c_str(), UnprivilegedUid, UnprivilegedGid), 0);
  ASSERT_EQ(chmod(sig.c_str(), 02640), 0);
  const ino_t before = StatOf(sig).st_ino;
  EXPECT_TRUE(ReplaceFileContent(sig, "new\r\n"));
  EXPECT_EQ(ReadBytes(sig), "new\r\n");
  EXPECT_NE(StatOf(sig).st_ino, before);  // replaced, not written over
  EXPECT_EQ(StatOf(sig).st_uid, UnprivilegedUid);
  EXPECT_EQ(StatOf(sig).st_gid, UnprivilegedGid);
  EXPECT_EQ(ModeOf(sig), 02640u);
}

// A file a new one cannot stand in for is written in place: every name of it shows the new
// content, and its owner stays whoever it was.
TEST(ReplaceFileIdentity, AFileANewOneCannotStandInForIsWrittenInPlace) {
  TTempDir dir;
  OwnedByTheUser(dir.Path);
  chmod(dir.Path.c_str(), 0777);
  const std::string sig = dir / "MYSIG.TXT";
  WriteBytes(sig, std::string(300, 'o'));
  ASSERT_EQ(chown(sig.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
  fs::create_hard_link(sig, dir / "SIGNATURE");
  const ino_t linked = StatOf(sig).st_ino;
  EXPECT_TRUE(RunUnprivileged([&] { return ReplaceFileContent(sig, "new\r\n"); }));
  EXPECT_EQ(ReadBytes(sig), "new\r\n");
  EXPECT_EQ(ReadBytes(dir / "SIGNATURE"), "new\r\n");
  EXPECT_EQ(StatOf(sig).st_ino, linked);
  EXPECT_EQ(OwnTemporariesIn(dir.Path), 0);

  if (geteuid() != 0) GTEST_SKIP() << "a file owned by another user needs root to make";
  // Owned by root, written by the user's group: the user may write it but not own it.
  const std::string shared = dir / "SHARED.TXT";
  WriteBytes(shared, "old\r\n");
  ASSERT_EQ(chown(shared.c_str(), 0, UnprivilegedGid), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0664), 0);
  EXPECT_TRUE(RunUnprivileged([&] { return ReplaceFileContent(shared, "new\r\n"); }));
  EXPECT_EQ(ReadBytes(shared), "new\r\n");
  EXPECT_EQ(StatOf(shared).st_uid, 0u);
  EXPECT_EQ(StatOf(shared).st_gid, UnprivilegedGid);
  EXPECT_EQ(ModeOf(shared), 0664u);
  // The user's own file in a group the user is not in: a new file could not have that group.
  const std::string grouped = dir / "GROUPED.TXT";
  WriteBytes(grouped, "old\r\n");
  ASSERT_EQ(chown(grouped.c_str(), UnprivilegedUid, 0), 0);
  const ino_t before = StatOf(grouped).st_ino;
  EXPECT_TRUE(RunUnprivileged([&] { return ReplaceFileContent(grouped, "new\r\n"); }));
  EXPECT_EQ(ReadBytes(grouped), "new\r\n");
  EXPECT_EQ(StatOf(grouped).st_gid, 0u);
  EXPECT_EQ(StatOf(grouped).st_ino, before);
  EXPECT_EQ(OwnTemporariesIn(dir.Path), 0);
}
