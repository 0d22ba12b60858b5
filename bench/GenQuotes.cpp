// Writes a large quote file of made-up records, the same for the same size on every run:
//   zub-gen-quotes OUTPUT BYTES [--percent] [--crlf]
// Records are separated by "~" lines, or with --percent by "%" lines (the other common
// format of quote collections, for comparisons); the records themselves are the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// splitmix64: small, fast and the same everywhere.
struct TSplitMix {
  std::uint64_t State;
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
};

const char* const Words[] = {
    "time",    "flies",    "like",  "an",    "arrow",   "fruit",    "a",      "banana", "the",   "wise",
    "man",     "knows",    "that",  "he",    "nothing", "patience", "is",     "bitter", "but",   "its",
    "sweet",   "well",     "begun", "half",  "done",    "while",    "we",     "teach",  "learn", "fortune",
    "favours", "bold",     "every", "cloud", "has",     "silver",   "lining", "never",  "put",   "off",
    "till",    "tomorrow", "what",  "you",   "can",     "do",       "today",  "all",    "roads", "lead",
    "to",      "rome",     "of",    "and",   "in",      "for",      "not",    "on",     "with",  "as",
};
const char* const Authors[] = {"Aristotle", "old proverb", "Virgil", "Seneca", "Terence", "Anonymous"};

void Line(TSplitMix& rng, std::string& out) {
  const unsigned target = 20 + rng.Below(57);
  std::string line;
  while (line.size() < target) {
    if (!line.empty()) line += ' ';
    line += Words[rng.Below(sizeof Words / sizeof *Words)];
  }
  line[0] = static_cast<char>(line[0] - 'a' + 'A');
  out += line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT BYTES [--percent] [--crlf]\n", argv[0]);
    return 2;
  }
  const char* output = argv[1];
  const unsigned long long bytes = std::strtoull(argv[2], nullptr, 10);
  bool percent = false, crlf = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--percent") == 0)
      percent = true;
    else if (std::strcmp(argv[i], "--crlf") == 0)
      crlf = true;
    else {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  std::FILE* f = std::fopen(output, "wb");
  if (!f) {
    std::perror(output);
    return 1;
  }
  const char* end = crlf ? "\r\n" : "\n";
  const std::string separator = std::string(percent ? "%" : "~") + end;
  TSplitMix rng{20261222};
  std::string record;
  unsigned long long written = 0, records = 0;
  while (written < bytes) {
    record.clear();
    if (records > 0) record += separator;
    const unsigned lines = 1 + rng.Below(5);
    for (unsigned i = 0; i < lines; ++i) {
      Line(rng, record);
      record += end;
    }
    record += "                    -- ";
    record += Authors[rng.Below(sizeof Authors / sizeof *Authors)];
    record += end;
    if (std::fwrite(record.data(), 1, record.size(), f) != record.size()) {
      std::perror(output);
      return 1;
    }
    written += record.size();
    ++records;
  }
  if (std::fclose(f) != 0) {
    std::perror(output);
    return 1;
  }
  std::printf("%s: %llu records, %llu bytes\n", output, records, written);
  return 0;
}
