// The settings-file functions: a write followed by a read of the same key gives back what was
// written, and a write that returns FALSE leaves the file byte for byte as it was. An input is
// the file's text, then a section, a key and a value, separated by NUL bytes (missing parts
// are empty); a fifth part, when there, is written as a second key of the same section, which
// must not disturb the first. The same writes made together give the same bytes, or are
// refused whole.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tests/support/TempDir.h"
#include "win/Profile.h"

namespace {

std::vector<std::string> Parts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 5)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  parts.resize(std::max<std::size_t>(parts.size(), 4));
  return parts;
}

std::string Read(const std::string& section, const std::string& key, const std::string& file) {
  std::string buf(1 << 16, '\0');
  const int n = GetPrivateProfileString(section.c_str(), key.c_str(), "\x01missing", buf.data(),
                                        static_cast<int>(buf.size()), file.c_str());
  return buf.substr(0, static_cast<std::size_t>(n));
}

// Writes `value`; true when the write was taken. Either way the promise holds.
bool WriteAndCheck(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) {
  const std::string before = ReadBytes(file);
  const BOOL written = WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
  if (!written) {
    FUZZ_CHECK(ReadBytes(file) == before, "a refused write changed the file");
    return false;
  }
  FUZZ_CHECK(Read(section, key, file) == value, "[" + section + "] " + key + " reads back otherwise");
  return true;
}

// The same writes made together, on a copy of the starting file: the bytes the writes one by
// one left when every one was taken; refused, with the copy as it was, when one was not.
void CheckTogether(const std::string& start, const std::vector<std::vector<std::string>>& writes, bool allTaken,
                   const std::string& oneByOne) {
  const std::string copy = FuzzDir() + "/TOGETHER.INI";
  WriteBytes(copy, start);
  std::vector<TProfileWrite> batch;
  for (const auto& w : writes) batch.push_back({w[0].c_str(), w[1].c_str(), w[2].c_str()});
  const BOOL written = WritePrivateProfileBatch(batch, copy.c_str());
  FUZZ_CHECK(written == (allTaken ? TRUE : FALSE), "writes made together were taken otherwise than one by one");
  FUZZ_CHECK(ReadBytes(copy) == (allTaken ? oneByOne : start), "writes made together left other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = Parts(data, size);
  const std::string file = FuzzDir() + "/ZUB.INI";
  WriteBytes(file, parts[0]);
  const std::string& section = parts[1];
  const std::string& key = parts[2];
  const std::string& value = parts[3];
  std::vector<std::vector<std::string>> writes{{section, key, value}};
  bool taken = WriteAndCheck(section, key, value, file);
  if (taken && parts.size() >= 5) {
    // A second key of the same section, named by the fifth part, valued by the first key's
    // value reversed; the first key keeps its value unless the two name the same key.
    const std::string second = parts[4];
    const std::string other(value.rbegin(), value.rend());
    writes.push_back({section, second, other});
    taken = WriteAndCheck(section, second, other, file);
    if (taken && Read(section, second, file) != Read(section, key, file))
      FUZZ_CHECK(Read(section, key, file) == value, "writing [" + section + "] " + second + " changed " + key);
  }
  CheckTogether(parts[0], writes, taken, ReadBytes(file));
  return 0;
}
