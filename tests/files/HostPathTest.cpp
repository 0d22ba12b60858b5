// Host file names for the program's DOS-style spellings.
#include "win/HostPath.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

// Path parts are matched one by one, so a miss at the end keeps what was found before it:
// "\sub\new.txt" gives "/Sub/new.txt" because the directory exists and the file doesn't.
TEST(HostPath, BackslashesBecomeSlashesAndCaseVariantsAreFound) {
  TTempDir dir;
  WriteBytes(dir / "ZUB.INI", "[Config]\r\n");
  std::filesystem::create_directory(dir.Path / "Sub");
  WriteBytes(dir / "Sub/zubadr.txt", "x");
  const std::string base = dir.Path.string();

  // The same base stands on both sides of a row, so a row tests only the spelling after it.
  struct Case { std::string in, out; } cases[] = {
      {base + "\\zub.ini", base + "/ZUB.INI"},           // only letter case differs
      {base + "/ZUB.INI", base + "/ZUB.INI"},            // exact spelling
      {base + "\\Sub\\ZUBADR.TXT", base + "/Sub/zubadr.txt"},
      {base + "\\SUB\\ZUBADR.TXT", base + "/Sub/zubadr.txt"},  // directories too
      {base + "\\sub\\new.txt", base + "/Sub/new.txt"},         // a new file in a found directory
      {base + "\\sub\\..\\Zub.Ini", base + "/Sub/../ZUB.INI"},
      {base + "/nodir/sub/x.txt", base + "/nodir/sub/x.txt"},
      {base + "/new.txt", base + "/new.txt"},            // missing: spelled as given
      {base + "/nodir/x.txt", base + "/nodir/x.txt"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.in.c_str()), c.out) << c.in;
}

TEST(HostPath, AmbiguousCaseVariantsAreNotGuessed) {
  TTempDir dir;
  WriteBytes(dir / "Sig.txt", "a");
  // Needs a case-sensitive file system; elsewhere this would overwrite the first file and leave
  // nothing ambiguous.
  WriteBytes(dir / "SIG.txt", "b");
  const std::string asked = dir / "sig.TXT";
  EXPECT_EQ(HostPath(asked.c_str()), asked);
}

TEST(HostPath, RelativeNamesResolveInTheCurrentDirectory) {
  TTempDir dir;
  WriteBytes(dir / "ZUB.INI", "");
  // The current directory belongs to the whole process, so it is saved here and put back last; a
  // failed EXPECT doesn't return early and skip that.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path);
  // A leading "./" survives, and a bare name gains none.
  EXPECT_EQ(HostPath(".\\zub.ini"), "./ZUB.INI");
  EXPECT_EQ(HostPath("zub.ini"), "ZUB.INI");
  std::filesystem::create_directory(dir.Path / "Data");
  WriteBytes(dir / "Data/ZubAdr.txt", "");
  EXPECT_EQ(HostPath("DATA\\ZUBADR.TXT"), "Data/ZubAdr.txt");
  EXPECT_EQ(HostPath(".\\data\\zubadr.txt"), "./Data/ZubAdr.txt");
  std::filesystem::current_path(old);
}
