// The private-profile functions on real files in a temporary directory.
#include "win/Profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Confinement.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Exercises reads, single writes and batched writes of profile files, comparing whole file
// contents so that a change to an unrelated byte shows. ReadString asks for keys of [Config]
// through a buffer filled with '#' and eight bytes longer than the size it passes on, and checks
// that the returned count is the position of the first NUL. The write tests cover the exact text
// produced, permissions, links, pipes and failures, where the old file must survive and no extra
// file may remain. The batch tests take the result of single writes as their reference, so they
// rest on the write tests before them.
std::string ReadString(const char* key, const char* deflt, const std::string& file, int size = 256) {
  std::string buf(static_cast<std::size_t>(size) + 8, '#');
  const int n = GetPrivateProfileString("Config", key, deflt, buf.data(), size, file.c_str());
  EXPECT_EQ(buf[static_cast<std::size_t>(n)], '\0');
  EXPECT_EQ(std::string(buf.c_str()).size(), static_cast<std::size_t>(n));
  return buf.substr(0, static_cast<std::size_t>(n));
}

// The mask keeps the permission, set-id and sticky bits and drops the file type, so results
// compare directly with values such as 0640. A failed stat gives 0, which matches none of the
// modes expected here.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ProfileRead, StringsFromAFile) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  // The section is spelled "[config]" while ReadString asks for "Config", so each found value also
  // shows that section case is ignored. The blanks around "=" and before the CR LF must not reach
  // the value.
  WriteBytes(ini, "[config]\r\nAdressData = C:\\ZUB\\ADR.TXT \r\nEmpty=\r\nLong=0123456789\r\n");
  struct TCase {
    const char* Key;
    const char* Default;
    int Size;
    std::string Expected;
  };
  // Size counts the terminating NUL. "Long" holds ten characters, so size 11 returns all ten, size
  // 10 returns nine, and size 1 has room for the NUL alone.
  const TCase cases[] = {
      {"adressdata", "x", 256, "C:\\ZUB\\ADR.TXT"},
      {"Empty", "default", 256, ""},                // "key=" is empty, not the default
      {"Missing", "default  ", 256, "default"},     // the default's trailing spaces go
      {"Missing", "  in ner  ", 256, "  in ner"},   // but not its leading or inner ones
      {"Missing", nullptr, 256, ""},
      {"Long", "x", 5, "0123"},                     // cut to size - 1
      {"Long", "x", 11, "0123456789"},
      {"Long", "x", 10, "012345678"},
      {"Long", "x", 1, ""},
      {"Missing", "toolong", 4, "too"},             // the default is cut too
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + "/" + std::to_string(c.Size));
    EXPECT_EQ(ReadString(c.Key, c.Default, ini, c.Size), c.Expected);
  }
}

TEST(ProfileRead, MissingFileSectionOrUnusableCallGivesDefault) {
  TTempDir dir;
  // The key exists here, but under [Other]. Getting the default for it in [Config] shows that a
  // key is looked up within its section and not in the whole file.
  WriteBytes(dir / "other.ini", "[Other]\r\nKey=1\r\n");
  fs::create_directory(dir / "adir");
  for (const std::string& file : {dir / "missing.ini", dir / "other.ini", dir / "adir", dir / "no/such.ini"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadString("Key", "dflt ", file), "dflt");
    EXPECT_EQ(GetPrivateProfileInt("Config", "Key", 77, file.c_str()), 77u);
  }
  char buf[8] = "unused";
  // With size 0 there is no room even for a NUL, so the buffer must keep its old text. A null
  // buffer likewise gives a count of 0 instead of being written to.
  EXPECT_EQ(GetPrivateProfileString("Config", "Key", "d", buf, 0, (dir / "other.ini").c_str()), 0);
  EXPECT_STREQ(buf, "unused");
  EXPECT_EQ(GetPrivateProfileString("Config", "Key", "d", nullptr, 8, (dir / "other.ini").c_str()), 0);
  // A null section or file name still yields the default: "d" is copied and its length, 1,
  // returned.
  EXPECT_EQ(GetPrivateProfileString(nullptr, "Key", "d", buf, 8, (dir / "other.ini").c_str()), 1);
  EXPECT_EQ(GetPrivateProfileString("Config", "Key", "d", buf, 8, nullptr), 1);
}

TEST(ProfileRead, Integers) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  // Vertical tabs surround the key, the "=" and the value of LeadingNL, so they have to be skipped
  // like spaces for "+1" to be read as 1.
  WriteBytes(ini,
             "[Config]\nBoxType=102abc\nFontSize=-13\nWord=abc\nEmpty=\nQuoted=\"105\"\nHuge=4294967297\n"
             "Spaced =  42  \n\vLeadingNL\v=\v+1\v\nHex=0x1F\n");
  struct TCase {
    const char* Key;
    int Default;
    UINT Expected;
  };
  // Results are unsigned, so -13 comes back as 4294967283. Digits are taken up to the first other
  // character ("102abc" gives 102), and a value with no digits gives 0, while an empty one gives
  // the default: Word and Empty share the default 5 but differ in result. Huge is 2^32 + 1 and
  // wraps to 1. Blanks around the key passed by the caller are ignored too.
  const TCase cases[] = {
      {"BoxType", 101, 102},   {"FontSize", 10, static_cast<UINT>(-13)},
      {"Word", 5, 0},          {"Empty", 5, 5},
      {"Missing", -7, static_cast<UINT>(-7)},
      {"Quoted", 0, 105},      {"Huge", 0, 1},
      {"Spaced", 0, 42},       {"LeadingNL", 0, 1},
      {"Hex", 0, 31},          {" Hex  ", 0, 31},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(GetPrivateProfileInt("Config", c.Key, c.Default, ini.c_str()), c.Expected);
  }
}

TEST(ProfileRead, ByteOrderMarkSkipped) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  // The mark stands directly before the "[". Unless it is skipped, the first line is no section
  // header, and the default "x" would come back.
  WriteBytes(ini, "\xEF\xBB\xBF[Config]\r\nFontName=Courier New\r\n");
  EXPECT_EQ(ReadString("FontName", "x", ini), "Courier New");
}

TEST(ProfileRead, FileNameIgnoresCaseAndBackslashes) {
  TTempDir dir;
  fs::create_directory(dir / "sub");
  WriteBytes(dir / "sub/zub.ini", "[Config]\r\nKey=lower\r\n");
  EXPECT_EQ(ReadString("Key", "x", (dir / "sub") + "\\ZUB.INI"), "lower");
  // The write has to resolve the name the way the read does. On a file system that tells case
  // apart, using the name as given would create a second file, Zub.Ini, and leave the old value in
  // zub.ini.
  ASSERT_TRUE(WritePrivateProfileString("Config", "Key", "again", ((dir / "sub") + "\\Zub.Ini").c_str()));
  EXPECT_EQ(ReadBytes(dir / "sub/zub.ini"), "[Config]\r\nKey=again\r\n");
  EXPECT_FALSE(fs::exists(dir / "sub/Zub.Ini"));
}

TEST(ProfileWrite, NewFileHoldsExactlyTheSectionAndKey) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  ASSERT_TRUE(WritePrivateProfileString("Config", "AdressData", "ZUBADR.TXT", ini.c_str()));
  EXPECT_EQ(ReadBytes(ini), "[Config]\r\nAdressData=ZUBADR.TXT\r\n");
  // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
  // 022, for example, the new file must have mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf(ini), 0666 & ~mask);
}

TEST(ProfileWrite, EditsKeepEveryOtherByte) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  // The text mixes what an edit could disturb: bare LF line ends, a section in capitals, an
  // indented key with spaces around "=", comments, and a last line without a line end.
  const std::string before = "; hand-made\n[Other]\nx = 1\n[CONFIG]\n  boxtype = 101\n; tail\n\n[Last]\ny=2";
  WriteBytes(ini, before);
  chmod(ini.c_str(), 0640);
  ASSERT_TRUE(WritePrivateProfileString("Config", "BoxType", "107", ini.c_str()));
  // A new key goes after the last key of its section and before the comment that follows, with its
  // own CR LF although the file uses LF. The new section [Fresh] goes to the end of the file,
  // where "y=2" first needs a line end so that the header starts on its own line.
  ASSERT_TRUE(WritePrivateProfileString("Config", "LeadingNL", "0", ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Fresh", "Key", "v", ini.c_str()));
  EXPECT_EQ(ReadBytes(ini),
            "; hand-made\n[Other]\nx = 1\n[CONFIG]\n  boxtype = 107\nLeadingNL=0\r\n; tail\n\n[Last]\ny=2"
            "\r\n[Fresh]\r\nKey=v\r\n");
  EXPECT_EQ(ModeOf(ini), 0640u);  // permissions kept through the replacement
  EXPECT_EQ(GetPrivateProfileInt("config", "BOXTYPE", 0, ini.c_str()), 107u);
}

TEST(ProfileWrite, RoundTripsThroughTheFile) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  // Reading trims blanks and drops a surrounding pair of quotes, so " padded " and "'single'"
  // survive only if the write protects them. Just the value read back is compared, not how the
  // file spells it. The empty string must come back empty and not as "default", and ";", "#" and
  // "=" inside a value must not end it.
  const char* values[] = {"C:\\ZUB\\MYSIG.TXT", "", " padded ", "'single'", "\"double\"", "-13", "a;b#c=d"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(WritePrivateProfileString("Config", "Key", value, ini.c_str()));
    EXPECT_EQ(ReadString("Key", "default", ini), value);
  }
}

TEST(ProfileWrite, NullValueRemovesKeyAndNullKeyRemovesSection) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  WriteBytes(ini, "[Config]\r\nA=1\r\nB=2\r\n[Other]\r\nC=3\r\n");
  ASSERT_TRUE(WritePrivateProfileString("Config", "A", nullptr, ini.c_str()));
  EXPECT_EQ(ReadBytes(ini), "[Config]\r\nB=2\r\n[Other]\r\nC=3\r\n");
  // With a null key the section goes from its header up to the next one, so B=2 disappears and
  // [Other] becomes the first line.
  ASSERT_TRUE(WritePrivateProfileString("Config", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(ReadBytes(ini), "[Other]\r\nC=3\r\n");
  // Removing from a missing file creates nothing.
  EXPECT_TRUE(WritePrivateProfileString("Config", "A", nullptr, (dir / "none.ini").c_str()));
  EXPECT_FALSE(fs::exists(dir / "none.ini"));
}

TEST(ProfileWrite, FailuresLeaveEverythingAsItWas) {
  TTempDir dir;
  // A directory that does not exist: fails, and nothing is created.
  EXPECT_FALSE(WritePrivateProfileString("Config", "Key", "v", (dir / "missing/ZUB.INI").c_str()));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(fs::is_empty(dir.Path));

  // A read-only file (no write bit, even for root): fails, unchanged.
  const std::string readOnly = dir / "ro.ini";
  const std::string content = "[Config]\r\nKey=old\r\n";
  WriteBytes(readOnly, content);
  chmod(readOnly.c_str(), 0444);
  EXPECT_FALSE(WritePrivateProfileString("Config", "Key", "new", readOnly.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("Config", "Other", "new", readOnly.c_str()));
  // Removing a key is a change to the file as well, so the missing write bit has to stop it just
  // as it stops replacing or adding one.
  EXPECT_FALSE(WritePrivateProfileString("Config", "Key", nullptr, readOnly.c_str()));
  EXPECT_EQ(ReadBytes(readOnly), content);
  EXPECT_EQ(ModeOf(readOnly), 0444u);

  // A directory in place of the file, and a value that would add a line: refused.
  fs::create_directory(dir / "adir.ini");
  EXPECT_FALSE(WritePrivateProfileString("Config", "Key", "v", (dir / "adir.ini").c_str()));
  const std::string ini = dir / "ZUB.INI";
  WriteBytes(ini, content);
  EXPECT_FALSE(WritePrivateProfileString("Config", "Key", "v\r\nBoxType=666", ini.c_str()));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "Key", "v", ini.c_str()));
  EXPECT_EQ(ReadBytes(ini), content);

  // Only the files the test made are there: no temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path)) ++entries;
  // The three are ro.ini, adir.ini and ZUB.INI.
  EXPECT_EQ(entries, 3);
}

TEST(ProfileWrite, WriteThatFailsHalfwayLeavesTheOldFile) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  // Pad makes the file larger than 1 MiB, far beyond the 64 KiB limit, while the changed key
  // stands near the start. Written straight over the old file, "new" would already be in place
  // when the limit was hit.
  const std::string content = "[Config]\r\nKey=old\r\nPad=" + std::string(1 << 20, 'p') + "\r\n";
  WriteBytes(ini, content);
  // Let no file grow past 64 KiB, so that writing the new content fails part way through.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
  // again without privileges. With SIGXFSZ ignored, a write past the limit returns an error
  // instead of ending the process.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit holds for the whole process, so the result is kept in a variable and checked only
  // after the limit has been restored. A failing expectation in between could otherwise have its
  // own output cut off.
  const BOOL written = WritePrivateProfileString("Config", "Key", "new", ini.c_str());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadBytes(ini), content);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path)) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

// A ZUB.INI the user may write in a directory where the user may create no file (a shared
// configuration, say) is edited in place: whole, or, when the disk has no room for the longer
// text, not at all.
TEST(ProfileWrite, InPlaceOnAFullDiskIsRefusedWithTheFileAsItWas) {
  TTempDir dir;
  fs::create_directory(dir / "small");
  TSmallFileSystem small(dir / "small", 64);
  if (!small.Mounted()) GTEST_SKIP() << small.Reason;
  // The write runs as another user, who needs search permission on the temporary directory to
  // reach the file inside it.
  chmod(dir.Path.c_str(), 0755);
  const std::string ini = small.Path + "/ZUB.INI";
  // The padding brings the file to 3962 bytes. Where blocks are 4096 bytes, the one-byte edit
  // still fits in the first block, while a SigFile of 300 characters makes the text 291 bytes
  // longer and needs a second.
  const std::string content = "[Config]\r\nSigFile=MYSIG.TXT\r\nFontName=Courier\r\nFontSize=10\r\n" +
                              std::string(3900, ';') + "\r\n";
  WriteBytes(ini, content);
  // Ownership of the file, but not of its directory, goes to the unprivileged user. That user can
  // then write the file but has no replacement to put beside it.
  ASSERT_EQ(chown(ini.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);

  EXPECT_TRUE(RunUnprivileged([&] { return WritePrivateProfileString("Config", "FontSize", "-13", ini.c_str()) != FALSE; }));
  std::string edited = content;
  // "=10" occurs first at FontSize, and the expected text is one byte longer than before, so the
  // comment line after it has to move as well.
  edited.replace(edited.find("=10"), 3, "=-13");
  EXPECT_EQ(ReadBytes(ini), edited);

  small.Fill("filler");
  EXPECT_FALSE(RunUnprivileged([&] {
    return WritePrivateProfileString("Config", "SigFile", std::string(300, 's').c_str(), ini.c_str()) != FALSE;
  }));
  EXPECT_EQ(ReadBytes(ini), edited);
  // The two entries are ZUB.INI and the filler.
  EXPECT_EQ(std::distance(fs::directory_iterator(small.Path), fs::directory_iterator()), 2);
}

TEST(ProfileWrite, SymbolicLinkWrittenThrough) {
  TTempDir dir;
  fs::create_directory(dir / "real");
  const std::string target = dir / "real/zub-settings.ini";
  WriteBytes(target, "[Config]\r\nKey=old\r\n");
  fs::create_symlink(target, dir / "ZUB.INI");
  ASSERT_TRUE(WritePrivateProfileString("Config", "Key", "new", (dir / "ZUB.INI").c_str()));
  // Renaming a replacement over the link would turn it into a plain file and leave the target with
  // the old text, hence the check on both the link and the target.
  EXPECT_TRUE(fs::is_symlink(dir / "ZUB.INI"));
  EXPECT_EQ(ReadBytes(target), "[Config]\r\nKey=new\r\n");

  // A link whose target does not exist yet: the target is created.
  fs::create_symlink("real/later.ini", dir / "LATER.INI");
  // The link's target is relative, so it has to be resolved from the directory holding the link
  // and not from the current directory.
  ASSERT_TRUE(WritePrivateProfileString("Config", "Key", "v", (dir / "LATER.INI").c_str()));
  EXPECT_TRUE(fs::is_symlink(dir / "LATER.INI"));
  EXPECT_EQ(ReadBytes(dir / "real/later.ini"), "[Config]\r\nKey=v\r\n");
}

TEST(ProfileWrite, NamedPipeIsNeitherWaitedOnNorWritten) {
  TTempDir dir;
  const std::string fifo = dir / "ZUB.INI";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Opening a pipe for reading normally blocks until a writer appears, and there is none here. A
  // regression would show as a test that hangs.
  EXPECT_EQ(ReadString("Key", "d", fifo), "d");
  EXPECT_FALSE(WritePrivateProfileString("Config", "Key", "v", fifo.c_str()));
}

// ---- writes made together: the bytes of the same writes one by one ----

struct TStartingFile {
  const char* Name;
  // Tells a file that is not there from an empty one, since both have empty Bytes. The difference
  // matters for removals, which must not create a file.
  bool Exists;
  std::string Bytes;
};
// Several entries are traps for finding the right line: Left twice in one [Window] and a second
// [Window] further down, Left and BoxType under [Other] where they must not be matched, and a last
// line that needs a line end before anything can follow it.
const TStartingFile StartingFiles[] = {
    {"Absent", false, ""},
    {"Empty", true, ""},
    {"CrLf", true, "[Config]\r\nBoxType=101\r\nLeadingNL=1\r\n[Window]\r\nLeft=1\r\nTop=2\r\n"},
    {"OddSpacing", true, "  [ window ]  ; note\n\t left \t=\v 5 \nTOP=6\n\n; end of window\n[config]\n boxtype = 7 "},
    {"DuplicateSectionsAndKeys", true, "[Window]\r\nLeft=1\r\nLeft=2\r\n[Config]\r\nA=1\r\n[Window]\r\nTop=3\r\n"},
    {"NoTrailingLineEnd", true, "[Config]\r\nBoxType=101\r\n[Window]\r\nHeight=9"},
    {"KeysInOtherSections", true, "[Other]\r\nLeft=1\r\nWidth=2\r\nBoxType=3\r\n[Config]\r\nFontName=Arial\r\n"},
    {"ByteOrderMarkAndCommentsOnly", true, "\xEF\xBB\xBF; settings\n; more\n"},
};

struct TBatch {
  const char* Name;
  // Applied in order, and a null Value or Key means removal, as for a single write.
  std::vector<TProfileWrite> Writes;
};
// The order inside a batch matters, because later writes must see the result of earlier ones. In
// SameKeyTwiceAndQuotedValues the second write finds the key the first one set, under another
// spelling. In RemovalsBetweenWrites on the CrLf file, [Window] is removed whole before Top=4 is
// set, so the section has to be made again.
const TBatch Batches[] = {
    {"WindowPlacement",
     {{"Window", "Left", "10"}, {"Window", "Top", "20"}, {"Window", "Width", "400"}, {"Window", "Height", "300"}}},
    {"OptionsDialog",
     {{"Config", "AdressData", "ZUBADR.TXT"}, {"Config", "QuoteData", "ZUBDATA.TXT"}, {"Config", "SigFile", "MYSIG.TXT"},
      {"Config", "BoxType", "104"}, {"Config", "LeadingNL", "0"}}},
    {"SameKeyTwiceAndQuotedValues",
     {{" Config ", " FontName ", " Courier "}, {"config", "FONTNAME", "'Mono'"}, {"Config", "FontSize", "-13"}}},
    {"RemovalsBetweenWrites",
     {{"Window", "Left", nullptr}, {"Config", "BoxType", "105"}, {"Window", nullptr, nullptr}, {"Window", "Top", "4"},
      {"Other", "Gone", nullptr}}},
    {"RemovalsOnly", {{"Window", "Left", nullptr}, {"Config", nullptr, nullptr}}},
};

// Runs the eight starting files against the five batches, 40 pairs in all. No expected bytes are
// spelled out: the test proves that both ways agree, while the ProfileWrite tests settle what the
// bytes should be.
TEST(ProfileBatch, GivesTheBytesOfTheSameWritesOneByOne) {
  for (const TStartingFile& start : StartingFiles) {
    for (const TBatch& batch : Batches) {
      SCOPED_TRACE(std::string(start.Name) + "/" + batch.Name);
      TTempDir dir;
      const std::string one = dir / "one.ini", together = dir / "together.ini";
      if (start.Exists) {
        WriteBytes(one, start.Bytes);
        WriteBytes(together, start.Bytes);
      }
      for (const TProfileWrite& w : batch.Writes)
        ASSERT_TRUE(WritePrivateProfileString(w.Section, w.Key, w.Value, one.c_str()));
      ASSERT_TRUE(WritePrivateProfileBatch(batch.Writes, together.c_str()));
      // Existence is compared first, because removals alone on the absent file must leave both
      // paths without a file, and then there is nothing to read.
      ASSERT_EQ(fs::exists(together), fs::exists(one));
      if (fs::exists(one)) {
        EXPECT_EQ(ReadBytes(together), ReadBytes(one));
      }
    }
  }
}

// One write of the batch that cannot be made fails the whole batch before the file is touched:
// the writes before it, which one by one would have been made, are not.
TEST(ProfileBatch, AFailingWriteLeavesTheFileAsItWas) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  const std::string content = "[Config]\r\nKey=old\r\n";
  // Sized so that only the middle of the batch is too large. The content is 19 bytes, and adding
  // "Big=", the value and CR LF brings the file to 14 bytes below the limit. The More line takes
  // 23 bytes and would pass it by 9. Removing Big afterwards would make the file small again, but
  // the batch must fail all the same, as the second write would on its own.
  const std::string large(ProfileFileLimit - content.size() - 20, 'v');
  const struct {
    const char* Name;
    std::vector<TProfileWrite> Writes;
  } cases[] = {
      {"ValueOfTwoLines", {{"Config", "Key", "new"}, {"Config", "Other", "v\r\nBoxType=666"}}},
      {"NoSection", {{"Config", "Key", "new"}, {nullptr, "Key", "v"}}},
      {"PastTheLimitOnTheWay", {{"Config", "Big", large.c_str()}, {"Config", "More", "0123456789abcdef"},
                                {"Config", "Big", nullptr}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(ini, content);
    EXPECT_FALSE(WritePrivateProfileBatch(c.Writes, ini.c_str()));
    EXPECT_EQ(ReadBytes(ini), content);
  }
  // Both writes are valid, so the failures below come from the read-only file and the missing
  // directory and not from the batch.
  const std::vector<TProfileWrite> writes{{"Config", "Key", "new"}, {"Window", "Left", "1"}};
  chmod(ini.c_str(), 0444);
  EXPECT_FALSE(WritePrivateProfileBatch(writes, ini.c_str()));
  EXPECT_EQ(ReadBytes(ini), content);
  EXPECT_FALSE(WritePrivateProfileBatch(writes, (dir / "missing/ZUB.INI").c_str()));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // An empty batch succeeds with nothing to do, and so does not create the file.
  EXPECT_TRUE(WritePrivateProfileBatch({}, (dir / "none.ini").c_str()));
  EXPECT_FALSE(fs::exists(dir / "none.ini"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path)) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(ProfileRobust, GarbageHugeAndManySectionFiles) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";

  std::string garbage(1 << 19, '\0');
  // The fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
  // arithmetic wraps by definition, and the bytes come from bits 16 to 23 because the lowest bits
  // of such a generator repeat after short periods.
  unsigned state = 7;
  for (char& c : garbage) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  WriteBytes(ini, garbage);
  (void)ReadString("Key", "d", ini);
  ASSERT_TRUE(WritePrivateProfileString("Config", "Key", "v", ini.c_str()));
  // The new section is appended, so the garbage, NUL bytes included, must remain as an exact
  // prefix of the file.
  EXPECT_EQ(ReadBytes(ini).substr(0, garbage.size()), garbage);
  EXPECT_EQ(ReadString("Key", "d", ini), "v");

  std::string many;
  for (int i = 0; i < 10000; ++i) many += "[S" + std::to_string(i) + "]\r\nKey=" + std::to_string(i) + "\r\n";
  WriteBytes(ini, many);
  // The last of the 10000 sections is asked for, so the search has to pass all the others. The
  // default -1 would show as 4294967295.
  EXPECT_EQ(GetPrivateProfileInt("S9999", "Key", -1, ini.c_str()), 9999u);
  ASSERT_TRUE(WritePrivateProfileString("Config", "Key", "v", ini.c_str()));
  EXPECT_EQ(ReadBytes(ini), many + "[Config]\r\nKey=v\r\n");

  // A value of all but the whole limit is read and replaced; one byte more and the file is
  // neither read nor written.
  const std::string head = "[Config]\r\nSigFile=", tail = "\r\nBoxType=105\r\n";
  // The x's fill what head and tail leave, which makes the file exactly ProfileFileLimit bytes
  // long.
  std::string large = head + std::string(ProfileFileLimit - head.size() - tail.size(), 'x') + tail;
  WriteBytes(ini, large);
  // ReadString's default size of 256 cuts the value to 255 characters, while
  // GetPrivateProfileValue below must return its full length.
  EXPECT_EQ(ReadString("SigFile", "d", ini), std::string(255, 'x'));
  EXPECT_EQ(GetPrivateProfileInt("Config", "BoxType", 0, ini.c_str()), 105u);
  EXPECT_EQ(GetPrivateProfileValue("Config", "SigFile", ini.c_str())->size(), large.size() - head.size() - tail.size());
  EXPECT_EQ(ProfileReadError(ini.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileString("Config", "SigFile", "MYSIG.TXT", ini.c_str()));
  EXPECT_EQ(ReadBytes(ini), "[Config]\r\nSigFile=MYSIG.TXT\r\nBoxType=105\r\n");

  // One more x puts the file a single byte over the limit. BoxType, although short, then reads as
  // its default too, because the file is refused as a whole.
  large.insert(head.size(), "x");
  WriteBytes(ini, large);
  EXPECT_EQ(ProfileReadError(ini.c_str()), EFBIG);
  EXPECT_EQ(ReadString("SigFile", "d", ini), "d");
  EXPECT_EQ(GetPrivateProfileInt("Config", "BoxType", 0, ini.c_str()), 0u);
  EXPECT_FALSE(WritePrivateProfileString("Config", "SigFile", "MYSIG.TXT", ini.c_str()));
  // Comparing inside EXPECT_TRUE keeps a failure from printing both very large strings.
  EXPECT_TRUE(ReadBytes(ini) == large);
}

// Why a file cannot be read, within a scope and without; a value read whole, NULs included.
TEST(ProfileRead, WhyAFileCannotBeReadAndValuesWithNuls) {
  TTempDir dir;
  const std::string ini = dir / "ZUB.INI";
  fs::create_directory(ini);
  {
    // The inner braces end the scope before the path changes from a directory to nothing and then
    // to a file, so the later checks run without one.
    TProfileReadScope scope;
    EXPECT_EQ(ProfileReadError(ini.c_str()), EISDIR);
    EXPECT_EQ(ReadString("Key", "d", ini), "d");
  }
  fs::remove(ini);
  EXPECT_EQ(ProfileReadError(ini.c_str()), ENOENT);
  const char withNul[] = "[Config]\r\nKey=a\0b\r\n";
  // The length is passed explicitly because constructing from the pointer alone would stop at
  // "Key=a". The 1 taken off is the literal's own terminator.
  WriteBytes(ini, std::string(withNul, sizeof withNul - 1));
  EXPECT_EQ(ProfileReadError(ini.c_str()), 0);
  EXPECT_EQ(ReadString("Key", "d", ini), "a");  // a C string ends at its NUL
  EXPECT_EQ(GetPrivateProfileValue("Config", "Key", ini.c_str()), std::string("a\0b", 3));
  // A missing key gives nullopt, as this call takes no default to return in its place.
  EXPECT_EQ(GetPrivateProfileValue("Config", "Other", ini.c_str()), std::nullopt);
}

}  // namespace
