// The built program's saves through symbolic links that other users can plant: a link in a
// sticky directory everyone may write (a shared /tmp folder) is followed only when it is the
// saving user's own or the directory owner's, whatever the machine's fs.protected_symlinks,
// and for root too. A refused link is a file that cannot be written: the message and the
// reason, nothing created or replaced, the link as it was. A disk is no signature file either.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/Confinement.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
const std::string Program = ZUB_PROGRAM;

const std::string Signature = "+----------+\r\n| Ada      |\r\n+----------+\r\n| Good day |\r\n+----------+\r\n";
const std::string Precious = "my precious notes\n";

// A user id that no account has: another user, made up for the test, owning nothing else.
uid_t UnusedUid() {
  for (uid_t uid = 4000; uid < 60000; ++uid)
    if (!getpwuid(uid) && !getgrgid(uid)) return uid;
  return 0;
}

enum class TSaver { Nobody, Root };          // who runs the save
enum class TLinkOwner { Saver, Other, DirectoryOwner };
enum class TLinkTo { SaversFile, RootOnlyFile, MissingInRootOnly };

struct TLinkCase {
  const char* Name;
  TSaver Saver;
  mode_t SharedMode;       // of the directory that holds the link
  bool SharedOwnedByOther;  // the directory is the other user's (else root's)
  TLinkOwner LinkOwner;
  TLinkTo LinkTo;
  bool LinkInTheMiddle;  // SigFile goes through the link to a directory ("shared/sub/sig.txt")
  bool Followed;
};
void PrintTo(const TLinkCase& c, std::ostream* os) { *os << c.Name; }

const TLinkCase LinkCases[] = {
    // Another user's link in a shared sticky directory is refused, wherever it leads.
    {"OtherUsersLinkToTheSaversFile", TSaver::Nobody, 01777, false, TLinkOwner::Other, TLinkTo::SaversFile, false, false},
    {"OtherUsersLinkToRootsFile", TSaver::Root, 01777, false, TLinkOwner::Other, TLinkTo::RootOnlyFile, false, false},
    {"OtherUsersDanglingLinkAsRoot", TSaver::Root, 01777, false, TLinkOwner::Other, TLinkTo::MissingInRootOnly, false, false},
    {"OtherUsersLinkInThePathsMiddle", TSaver::Root, 01777, false, TLinkOwner::Other, TLinkTo::RootOnlyFile, true, false},
    // The saver's own link, and the directory owner's, are followed there.
    {"SaversOwnLink", TSaver::Nobody, 01777, false, TLinkOwner::Saver, TLinkTo::SaversFile, false, true},
    {"DirectoryOwnersLink", TSaver::Nobody, 01777, true, TLinkOwner::DirectoryOwner, TLinkTo::SaversFile, false, true},
    {"RootsOwnDanglingLink", TSaver::Root, 01777, false, TLinkOwner::Saver, TLinkTo::MissingInRootOnly, false, true},
    // A directory that is not both sticky and writable by everyone is no shared one.
    {"OtherUsersLinkInAStickyGroupDirectory", TSaver::Root, 01775, false, TLinkOwner::Other, TLinkTo::RootOnlyFile, false, true},
    {"OtherUsersLinkInAWorldWritableDirectory", TSaver::Root, 0777, false, TLinkOwner::Other, TLinkTo::RootOnlyFile, false, true},
};

class SharedDirectoryLinks : public testing::TestWithParam<TLinkCase> {};

TEST_P(SharedDirectoryLinks, AreFollowedOnlyWhenTheSaversOrTheDirectoryOwners) {
  const TLinkCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user's can be made only by root";
  const uid_t other = UnusedUid();
  ASSERT_NE(other, 0u) << "no unused user id";
  const uid_t saver = c.Saver == TSaver::Root ? 0 : UnprivilegedUid;
  const gid_t saverGroup = c.Saver == TSaver::Root ? 0 : UnprivilegedGid;

  TTempDir dir;
  const std::string top = fs::canonical(dir.Path).string();
  chmod(top.c_str(), 0755);
  const std::string home = top + "/home", shared = top + "/shared", rootOnly = top + "/rootonly";
  fs::create_directory(home);
  fs::create_directory(shared);
  fs::create_directory(rootOnly);
  chmod(shared.c_str(), c.SharedMode);
  if (c.SharedOwnedByOther) {
    ASSERT_EQ(chown(shared.c_str(), other, other), 0);
  }
  chmod(rootOnly.c_str(), 0700);
  const std::string sigFile = c.LinkInTheMiddle ? shared + "/sub/secret.txt" : shared + "/sig.txt";
  WriteBytes(home + "/ZUB.INI", "[Config]\r\nSigFile=" + sigFile + "\r\nLeadingNL=0\r\n");
  WriteBytes(home + "/ZUBADR.TXT", "Ada\n");
  WriteBytes(home + "/ZUBDATA.TXT", "Good day\n");
  WriteBytes(home + "/precious.txt", Precious);
  WriteBytes(rootOnly + "/secret.txt", Precious);
  for (const std::string& path : {home, home + "/ZUB.INI", home + "/ZUBADR.TXT", home + "/ZUBDATA.TXT", home + "/precious.txt"})
    ASSERT_EQ(chown(path.c_str(), saver, saverGroup), 0) << path;

  const std::string target = c.LinkTo == TLinkTo::SaversFile     ? home + "/precious.txt"
                             : c.LinkTo == TLinkTo::RootOnlyFile ? rootOnly + "/secret.txt"
                                                                 : rootOnly + "/missing.txt";
  const std::string link = c.LinkInTheMiddle ? shared + "/sub" : shared + "/sig.txt";
  fs::create_symlink(c.LinkInTheMiddle ? rootOnly : target, link);
  const uid_t linkOwner = c.LinkOwner == TLinkOwner::Saver ? saver : other;
  ASSERT_EQ(lchown(link.c_str(), linkOwner, linkOwner), 0);

  const TReachableProgram program(Program);
  std::string err;
  const auto save = [&] {
    const TRunResult r = RunProgram(program.Path, {"SILENT"}, home);
    err = r.Err;
    WriteBytes(home + "/err.txt", r.Err);  // for the parent, when run in a child as nobody
    return r.Status;
  };
  const int status = c.Saver == TSaver::Root ? save() : RunUnprivilegedFor(save);
  err = ReadBytes(home + "/err.txt");
  fs::remove(home + "/err.txt");

  if (c.Followed) {
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(ReadBytes(target), Signature);
  } else {
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "zub: " + sigFile + "\nzub: Cant write to output file!\nzub: " + sigFile + ": Permission denied\n");
    if (c.LinkTo == TLinkTo::MissingInRootOnly) EXPECT_FALSE(fs::exists(target));
    else EXPECT_EQ(ReadBytes(target), Precious);
  }
  EXPECT_EQ(fs::read_symlink(link), c.LinkInTheMiddle ? rootOnly : target);
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, linkOwner);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(shared)) ++entries;
  EXPECT_EQ(entries, 1) << "nothing beside the link";
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedDirectoryLinks, testing::ValuesIn(LinkCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// ---- devices as the signature file ----

TEST(SignatureDevice, ABlockDeviceIsRefusedAndACharacterDeviceIsWritten) {
  TTempDir dir;
  const std::string d = dir.Path.string();
  WriteBytes(d + "/ZUBADR.TXT", "Ada\n");
  WriteBytes(d + "/ZUBDATA.TXT", "Good day\n");

  WriteBytes(d + "/ZUB.INI", "[Config]\r\nSigFile=/dev/null\r\n");
  const TRunResult toNull = RunProgram(Program, {"SILENT"}, d);
  EXPECT_EQ(toNull.Status, 0) << toNull.Err;

  if (geteuid() != 0) GTEST_SKIP() << "making a block device node needs root";
  // A loop device's numbers: nothing is ever opened, so no such device need exist.
  ASSERT_EQ(mknod((d + "/disk").c_str(), S_IFBLK | 0666, makedev(7, 200)), 0);
  fs::create_symlink("disk", dir.Path / "sig.txt");
  for (const std::string sigFile : {"disk", "sig.txt"}) {
    SCOPED_TRACE(sigFile);
    WriteBytes(d + "/ZUB.INI", "[Config]\r\nSigFile=" + sigFile + "\r\nLeadingNL=0\r\n");
    const TRunResult r = RunProgram(Program, {"SILENT"}, d);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "zub: " + sigFile + "\nzub: Cant write to output file!\nzub: " + sigFile + ": Not a regular file\n");
  }
  struct stat st;
  ASSERT_EQ(lstat((d + "/disk").c_str(), &st), 0);
  EXPECT_TRUE(S_ISBLK(st.st_mode));
}

}  // namespace
