// zub CHECK, the built program end to end: each finding of its table from a crafted directory,
// once and with its line; nothing on the examples; nothing written; bounded memory; and the
// system's own fortune collections when they are installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CheckFindings.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Program = ZUB_PROGRAM;
const std::string PeakRss = ZUB_PEAK_RSS;
const std::string Examples = ZUB_EXAMPLES_DIR;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A strfile index of version 2 for `records` "%" records (the offsets are not looked at).
std::string StrfileIndex(std::uint32_t records) {
  std::string dat;
  auto word = [&](std::uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) dat += static_cast<char>((w >> shift) & 0xFF);
  };
  for (std::uint32_t w : {2u, records, 20u, 5u, 0u}) word(w);
  dat += std::string("%\0\0\0", 4);
  for (std::uint32_t i = 0; i <= records; ++i) word(i * 10);
  return dat;
}

// A record of more than 4 MiB of text: 70,000 lines of 63 characters.
std::string HugeRecord() {
  std::string line(63, 'q');
  line += '\n';
  std::string record;
  for (int i = 0; i < 70000; ++i) record += line;
  return record;
}

struct TCheckCase {
  const char* Name;
  TCheckFinding Kind;                                       // the row of the findings' table
  std::vector<std::pair<std::string, std::string>> Files;   // written over the clean set
  std::vector<std::string> Want;                            // the finding lines, all of them
};

// The clean set every case starts from: it has no finding.
void WriteCleanSet(const TTempDir& dir) {
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nBoxType=101\r\nMatch=day\r\n");
  WriteBytes(dir / "ZUBADR.TXT", "Elm Rd.\nBonn\n");
  WriteBytes(dir / "ZUBDATA.TXT", "Good day\n~\nBad day\n");
}

const std::string Ini = "[Config]\r\nBoxType=101\r\n";

const TCheckCase Cases[] = {
    {"UnknownKey", TCheckFinding::UnknownKey, {{"ZUB.INI", Ini + "Colour=red\r\n"}},
     {"ZUB.INI:3: unknown key in [Config]: Colour"}},
    {"NotANumber", TCheckFinding::NotANumber, {{"ZUB.INI", Ini + "LeadingNL=yes\r\n"}},
     {"ZUB.INI:3: not a number: LeadingNL=yes (reads as 0)"}},
    {"OutOfRange", TCheckFinding::OutOfRange, {{"ZUB.INI", Ini + "WrapWidth = 2000\r\n"}},
     {"ZUB.INI:3: out of range: WrapWidth=2000: from 0 to 1000 (reads as 1000)"}},
    {"NotAChoice", TCheckFinding::NotAChoice, {{"ZUB.INI", Ini + "charset=latin1\r\n"}},
     {"ZUB.INI:3: not one of its values: charset=latin1: auto, UTF-8 or CP1252 (reads as auto)"}},
    {"NoLayout", TCheckFinding::NoLayout, {{"ZUB.INI", "[Config]\r\n; a comment\r\nBoxType=150\r\n"}},
     {"ZUB.INI:3: no layout (101 to 107): the signature holds neither address nor quote: BoxType=150"}},
    {"PathWithNul", TCheckFinding::PathRefused, {{"ZUB.INI", Ini + std::string("AdressData=ADR\0.TXT\r\n", 21)}},
     {"ZUB.INI:3: path refused: AdressData=ADR\\0.TXT: Path holds a NUL byte, please check configuration",
      "AdressData: cannot be read: No such file or directory"}},
    {"MissingAddressFile", TCheckFinding::FileUnusable, {{"ZUB.INI", Ini + "AdressData=gone.txt\r\n"}},
     {"gone.txt: cannot be read: No such file or directory"}},
    {"QuoteFileIsAPipe", TCheckFinding::FileUnusable, {{"ZUB.INI", Ini + "QuoteData=/dev/null\r\n"}},
     {"/dev/null: cannot be read: not a regular file"}},
    {"EmptyAddressFile", TCheckFinding::NoLines, {{"ZUBADR.TXT", ""}},
     {"ZUBADR.TXT: no lines (\"Cant find address file\")"}},
    {"AddressOver4MiB", TCheckFinding::BlockTooLarge, {{"ZUBADR.TXT", HugeRecord()}},
     {"ZUBADR.TXT: more than 4 MiB of text: refused (\"Address file too large\")"}},
    {"LongLine", TCheckFinding::LongLine, {{"ZUBDATA.TXT", "Good day\n~\n" + std::string(300, 'x') + "\nend\n"}},
     {"ZUBDATA.TXT:3: a line longer than 255 characters, cut into lines of its pieces"}},
    {"Overstrike", TCheckFinding::ControlCharacters, {{"ZUBDATA.TXT", "Good day\n~\nB\bBold\n"}},
     {"ZUBDATA.TXT:3: control characters: overstrikes (taken out: Controls=clean)"}},
    {"EscapeAndBell", TCheckFinding::ControlCharacters,
     {{"ZUBDATA.TXT", "\x1b[1mGood\x1b[0m day\a\n~\nBad day\n"}, {"ZUB.INI", Ini + "Controls=keep\r\n"}},
     {"ZUBDATA.TXT:1: control characters: escape sequences, other control characters (kept as they are: Controls=keep)"}},
    {"Nul", TCheckFinding::NulByte, {{"ZUBDATA.TXT", std::string("Good\0day\n~\nBad day\n", 19)}},
     {"ZUBDATA.TXT:1: a NUL byte: the line ends there"}},
    {"MixedEncoding", TCheckFinding::MixedEncoding, {{"ZUBDATA.TXT", "caf\xC3\xA9\n~\nna\xEFve\n~\nfine\n"}},
     {"ZUBDATA.TXT:3: bytes that are not UTF-8 in a file that holds UTF-8: read as Windows-1252 (lines with such bytes: 1, "
      "the first here; lines of UTF-8: 1)"}},
    {"EmptyRecord", TCheckFinding::EmptyRecord, {{"ZUBDATA.TXT", "Good day\n~\n~\nBad day\n"}},
     {"ZUBDATA.TXT:3: an empty record: drawing it gives no quote"}},
    {"RecordOver4MiB", TCheckFinding::NeverDrawn, {{"ZUBDATA.TXT", "Good day\n~\n" + HugeRecord()}},
     {"ZUBDATA.TXT:3: a record of more than 4 MiB: never drawn (\"Quote too large\")"}},
    {"Duplicate", TCheckFinding::Duplicate, {{"ZUBDATA.TXT", "Good  day   \r\n~\nBad day\n~\nGood  day\n"}},
     {"ZUBDATA.TXT:5: the same record as an earlier one (at line 1)"}},
    {"StrfileIndexDisagrees", TCheckFinding::StrfileIndex,
     {{"ZUBDATA.TXT", "Good day\n%\nBad day\n%\n"}, {"ZUBDATA.TXT.dat", StrfileIndex(5)}},
     {"ZUBDATA.TXT: strfile index not used: ZUBDATA.TXT.dat counts 5 records, the file has 2 by the \"%\" rule"}},
    {"PoolMemberNotText", TCheckFinding::MemberUnusable,
     {{"ZUB.INI", Ini + "QuoteData=Quotes\r\n"}, {"Quotes/good", "Good day\n%\n"},
      {"Quotes/binary", std::string("\x7f" "ELF\0\0\0", 7)}},
     {"Quotes/binary: passed over: not text (a NUL byte in its first 4 KiB)"}},
    {"SignatureDirectoryMissing", TCheckFinding::NotWritable, {{"ZUB.INI", Ini + "SigFile=nodir/MYSIG.TXT\r\n"}},
     {"nodir/MYSIG.TXT: cannot be written: No such file or directory"}},
    {"SettingsTooLarge", TCheckFinding::SettingsUnusable, {{"ZUB.INI", Ini + std::string(1100000, ';')}},
     {"ZUB.INI: the settings file cannot be used: Settings file too large (more than 1 MiB)"}},
};

void PrintTo(const TCheckCase& c, std::ostream* os) { *os << c.Name; }

class CheckFindings : public ::testing::TestWithParam<TCheckCase> {};

// Each crafted set gives exactly its findings, each once and with its line, and status 1.
TEST_P(CheckFindings, AreEachReportedOnceWithTheirLine) {
  const TCheckCase& c = GetParam();
  TTempDir dir;
  WriteCleanSet(dir);
  for (const auto& [name, bytes] : c.Files) {
    std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
    WriteBytes(dir / name, bytes);
  }
  const TRunResult r = RunProgram(Program, {"CHECK"}, dir.Path.string());
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  const std::vector<std::string> lines = Lines(r.Out);
  for (const std::string& want : c.Want)
    EXPECT_EQ(std::count(lines.begin(), lines.end(), want), 1) << "wanted once: " << want << "\nin:\n" << r.Out;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "zub CHECK: " + std::to_string(c.Want.size()) + (c.Want.size() == 1 ? " finding" : " findings"))
      << r.Out;
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckFindings, ::testing::ValuesIn(Cases),
                         [](const auto& param) { return std::string(param.param.Name); });

// Every row of the program's findings' table has a case above.
TEST(CheckFindings, TheTableIsCoveredByCases) {
  std::set<TCheckFinding> covered;
  for (const TCheckCase& c : Cases) covered.insert(c.Kind);
  for (const TCheckFindingRow& row : CheckFindingRows())
    EXPECT_TRUE(covered.count(row.Kind)) << "no case for: " << row.Text;
}

// The README's table of findings names every row of the program's.
TEST(CheckFindings, TheReadmeNamesEveryRow) {
  const std::string readme = ReadBytes(ZUB_README);
  const std::size_t from = readme.find("### Checking the files");
  const std::size_t to = readme.find("\n### ", from + 1);
  ASSERT_NE(from, std::string::npos);
  const std::string section = readme.substr(from, to - from);
  for (const TCheckFindingRow& row : CheckFindingRows()) {
    std::string lead = row.Text;
    lead = lead.substr(0, lead.find_first_of(":,("));
    while (!lead.empty() && lead.back() == ' ') lead.pop_back();
    EXPECT_NE(section.find("| " + lead), std::string::npos) << "the README's table lacks: " << lead;
  }
}

// The files, each one's size and modification time, below `dir`.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> Snapshot(const std::string& dir) {
  std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> files;
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
  return files;
}

// The examples hold nothing to find; and a check writes nothing, not even the quote index of
// a large quote file or the cache and state directories, while it reports what the run would
// make of them.
TEST(Check, ExamplesHaveNoFindingsAndNothingIsWritten) {
  TTempDir dir, home;
  for (const char* name : {"ZUB.INI", "ZUBADR.TXT", "ZUBDATA.TXT"})
    std::filesystem::copy_file(std::filesystem::path(Examples) / name, dir / name);
  const auto before = Snapshot(dir.Path.string());
  const std::vector<std::string> env = {"XDG_CACHE_HOME=" + home / "cache", "XDG_STATE_HOME=" + home / "state"};
  const TRunResult r = RunProgram(Program, {"check"}, dir.Path.string(), env);
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(Lines(r.Out).back(), "zub CHECK: no findings") << r.Out;
  EXPECT_NE(r.Out.find("MYSIG.TXT: made by a save (it does not exist yet), by a rename"), std::string::npos) << r.Out;
  EXPECT_EQ(Snapshot(dir.Path.string()), before);

  // 20 MiB of records, past the size from which a run keeps an index; limits and NoRepeat set.
  std::string quotes;
  for (int i = 0; quotes.size() < (std::size_t{20} << 20); ++i) quotes += "Quote number " + std::to_string(i) + "\n~\n";
  WriteBytes(dir / "ZUBDATA.TXT", quotes);
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nMaxLines=4\r\nMaxColumns=40\r\nNoRepeat=3\r\n");
  const auto large = Snapshot(dir.Path.string());
  const TRunResult l = RunProgram(Program, {"CHECK"}, dir.Path.string(), env);
  EXPECT_EQ(l.Status, 0) << l.Out << l.Err;
  EXPECT_NE(l.Out.find("ZUBDATA.TXT: \"~\" records, separated by lines beginning with \"~\"; ASCII"), std::string::npos)
      << l.Out;
  EXPECT_EQ(Snapshot(dir.Path.string()), large);
  EXPECT_FALSE(std::filesystem::exists(home / "cache")) << "a check made the cache directory";
  EXPECT_FALSE(std::filesystem::exists(home / "state")) << "a check made the state directory";
}

// The way a save would write the signature file is said, and a save then takes that way: a
// file of two hard links is written in place (the other name sees the new signature), a
// symbolic link is written through to its target, and a plain file is replaced by a rename
// (the file's inode changes).
TEST(Check, SaysTheWayASaveTakes) {
  TTempDir dir;
  WriteCleanSet(dir);
  auto inode = [](const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
  };
  auto check = [&]() { return RunProgram(Program, {"CHECK"}, dir.Path.string()).Out; };

  WriteBytes(dir / "MYSIG.TXT", "old\n");
  EXPECT_NE(check().find("MYSIG.TXT: replaced whole by a rename"), std::string::npos) << check();
  const auto before = inode(dir / "MYSIG.TXT");
  ASSERT_EQ(RunProgram(Program, {"SILENT"}, dir.Path.string()).Status, 0);
  EXPECT_NE(inode(dir / "MYSIG.TXT"), before);

  ASSERT_EQ(::link((dir / "MYSIG.TXT").c_str(), (dir / "OTHER.TXT").c_str()), 0);
  EXPECT_NE(check().find("MYSIG.TXT: written in place: it has more than one hard link"), std::string::npos) << check();
  ASSERT_EQ(RunProgram(Program, {"SILENT"}, dir.Path.string()).Status, 0);
  EXPECT_EQ(inode(dir / "MYSIG.TXT"), inode(dir / "OTHER.TXT"));

  std::filesystem::create_directory(dir / "sigs");
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nSigFile=LINK.TXT\r\n");
  std::filesystem::create_symlink("sigs/TARGET.TXT", dir / "LINK.TXT");
  const std::string target = std::filesystem::canonical(dir / "sigs").string() + "/TARGET.TXT";
  EXPECT_NE(check().find("LINK.TXT: a link to " + target + ", which a save writes"), std::string::npos) << check();
}

// Memory stays bounded on a file of millions of distinct records, beyond what the duplicates'
// table keeps.
TEST(Check, ManyRecordsStayUnder64MiB) {
  if (Sanitized) GTEST_SKIP() << "the sanitizers' shadow memory makes the resident set meaningless";
  TTempDir dir, report;
  WriteCleanSet(dir);
  std::string quotes;
  quotes.reserve(std::size_t{48} << 20);
  for (int i = 0; i < 3000000; ++i) quotes += std::to_string(i) + "\n~\n";
  WriteBytes(dir / "ZUBDATA.TXT", quotes);
  const TRunResult r = RunProgram(PeakRss, {report / "peak", Program, "CHECK"}, dir.Path.string(),
                                  {"XDG_CACHE_HOME=" + report / "cache"});
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("3000000 records; duplicates looked for among the first "), std::string::npos) << r.Out;
  const long peakKiB = std::stol(ReadBytes(report / "peak"));
  EXPECT_LT(peakKiB, 64 * 1024) << "peak resident set " << peakKiB << " KiB";
}

// The system's own collections, when fortune's data is installed: a finding is told once, each
// member is read, and nothing reaches standard error.
TEST(Check, InstalledFortuneCollections) {
  const std::string fortunes = "/usr/share/games/fortunes";
  if (!std::filesystem::is_directory(fortunes))
    GTEST_SKIP() << fortunes << " is not installed (scripts/bootstrap bench installs fortune-mod)";
  TTempDir dir;
  WriteCleanSet(dir);
  WriteBytes(dir / "ZUB.INI", "[Config]\r\nQuoteData=" + fortunes + "\r\n");
  const TRunResult r = RunProgram(Program, {"CHECK"}, dir.Path.string());
  EXPECT_TRUE(r.Status == 0 || r.Status == 1) << r.Status << r.Err;
  EXPECT_EQ(r.Err, "");
  std::vector<std::string> lines = Lines(r.Out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("zub CHECK: ", 0), 0u) << lines.back();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end()) << "a line told twice";
  EXPECT_NE(r.Out.find(fortunes + ": a pool of "), std::string::npos) << r.Out;
}

}  // namespace
