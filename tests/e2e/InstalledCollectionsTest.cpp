// Debian's installed fortune collections drawn by the built program in every layout, under the
// default settings, beside an ASCII and a UTF-8 address: each signature shows on a terminal as
// a frame of one width (rules as wide as the widest line), holds no control character, and
// keeps its address; a rotated collection shows its texts rotated back. Widths are the C
// library's (wcswidth), not the program's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string Program = ZUB_PROGRAM;
const std::string Collections = "/usr/share/games/fortunes";

// Every quote file of the collections once (not strfile's indexes, not a second name of a file,
// not the empty files some packages leave beside their collections).
std::vector<std::string> CollectionFiles() {
  std::vector<std::string> files;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const auto& e : fs::recursive_directory_iterator(Collections)) {
    struct stat st {};
    const std::string path = e.path().string();
    if (e.path().extension() == ".dat" || e.path().filename().string()[0] == '.' || stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || st.st_size == 0 || !seen.insert({st.st_dev, st.st_ino}).second)
      continue;
    files.push_back(path);
  }
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(text.substr(at, end - at));
  return lines;
}

// The columns a terminal gives the UTF-8 `line`; -1 for a line that is no text.
int TerminalColumns(const std::string& line) {
  std::mbstate_t state{};
  const char* from = line.c_str();
  std::vector<wchar_t> wide(line.size() + 1);
  const std::size_t n = std::mbsrtowcs(wide.data(), &from, wide.size(), &state);
  if (n == static_cast<std::size_t>(-1)) return -1;
  return wcswidth(wide.data(), n);
}

// Whether `line` holds a control character: a C0 one (TAB where `tabs`), DEL, or a C1 one.
bool HoldsControl(const std::string& line, bool tabs) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && !(tabs && c == '\t')) || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) <= 0x9F) return true;
  }
  return false;
}

class InstalledCollections : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    if (!fs::is_directory(Collections)) GTEST_SKIP() << Collections << " is not installed (fortunes, fortunes-min)";
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale to measure columns in";
  }
};

// A draw of each collection file in the layout of the parameter, beside one address or the
// other, file by file.
TEST_P(InstalledCollections, FrameExactlyOnATerminal) {
  const int box = GetParam();
  const bool framed = box != 104 && box != 106 && box != 107;
  const std::string addresses[] = {"Ada Lovelace <ada@example.org>", "Zo\xC3\xAB M\xC3\xBCller \xE6\x9D\xB1\xE4\xBA\xAC"};
  const std::vector<std::string> files = CollectionFiles();
  if (files.empty()) GTEST_SKIP() << Collections << " holds no collection";
  int draws = 0;
  for (const std::string& file : files) {
    TTempDir dir;
    WriteBytes(dir / "ZUB.INI", "[Config]\r\nQuoteData=" + file + "\r\nBoxType=" + std::to_string(box) +
                                    "\r\nLeadingNL=0\r\n");
    {
      const std::string& address = addresses[(draws + box) % 2];
      SCOPED_TRACE(file + " beside " + address);
      WriteBytes(dir / "ZUBADR.TXT", address + "\n");
      const TRunResult r = RunProgram(Program, {"PRINT"}, dir.Path.string(), {"LC_ALL=C.UTF-8", "XDG_CACHE_HOME=" + dir / "cache"});
      ASSERT_EQ(r.Status, 0) << r.Err;
      ++draws;
      const std::vector<std::string> lines = Lines(r.Out);
      ASSERT_GE(lines.size(), 4u) << r.Out;
      EXPECT_NE(lines[1].find(address), std::string::npos) << r.Out;
      std::set<int> widths;
      int widest = 0;
      for (const std::string& line : lines) {
        EXPECT_FALSE(HoldsControl(line, box == 104)) << line;
        if (box == 104) continue;
        const int columns = TerminalColumns(line);
        EXPECT_GE(columns, 0) << line;
        widths.insert(columns);
        widest = std::max(widest, columns);
      }
      if (framed) {
        EXPECT_EQ(widths.size(), 1u) << r.Out;
      }
      if (box == 106 || box == 107) {
        EXPECT_EQ(TerminalColumns(lines.front()), widest) << r.Out;
        EXPECT_EQ(TerminalColumns(lines.back()), widest) << r.Out;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, InstalledCollections, ::testing::Values(101, 102, 103, 104, 105, 106, 107));

// The records of a rotated collection (its ".dat" says so), rotated back by this test.
std::set<std::string> RotatedBack(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::set<std::string> records;
  std::string record, line;
  while (std::getline(in, line)) {
    if (line == "%") {
      if (!record.empty()) records.insert(record);
      record.clear();
      continue;
    }
    for (char& c : line) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 13) % 26);
      else if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + 13) % 26);
    }
    while (line.size() > 1 && line.back() == ' ') line.pop_back();
    record += line + "\n";
  }
  if (!record.empty()) records.insert(record);
  return records;
}

TEST(InstalledRotatedCollections, ShowTheirTextsRotatedBack) {
  std::vector<std::string> rotated;
  if (fs::is_directory(Collections))
    for (const std::string& file : CollectionFiles()) {
      std::ifstream dat(file + ".dat", std::ios::binary);
      char header[20] = {};
      if (dat.read(header, sizeof header) && (static_cast<unsigned char>(header[19]) & 4)) rotated.push_back(file);
    }
  if (rotated.empty()) GTEST_SKIP() << "no rotated collection is installed (fortunes-es-off)";
  for (const std::string& file : rotated) {
    SCOPED_TRACE(file);
    TTempDir dir;
    WriteBytes(dir / "ZUB.INI", "[Config]\r\nQuoteData=" + file + "\r\nBoxType=104\r\nLeadingNL=0\r\nNoRepeat=2\r\n");
    WriteBytes(dir / "ZUBADR.TXT", "Ada\n");
    const std::set<std::string> records = RotatedBack(file);
    for (int run = 0; run < 3; ++run) {
      const TRunResult r = RunProgram(Program, {"PRINT"}, dir.Path.string(), {"LC_ALL=C", "XDG_STATE_HOME=" + dir / "state"});
      ASSERT_EQ(r.Status, 0) << r.Err;
      const std::string head = " \nAda\n \n";
      ASSERT_EQ(r.Out.substr(0, head.size()), head);
      EXPECT_TRUE(records.count(r.Out.substr(head.size()))) << r.Out;
    }
  }
}

}  // namespace
