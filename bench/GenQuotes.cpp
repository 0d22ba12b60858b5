// Writes a large quote file of made-up records, the same for the same size on every run:
//   zub-gen-quotes OUTPUT BYTES [--percent] [--crlf] [--cyrillic | --cjk]
// Records are separated by "~" lines, or with --percent by "%" lines (the other common
// format of quote collections, for comparisons); the records themselves are the same. With
// --cyrillic or --cjk the words are UTF-8 ones of two or three bytes a character, so that
// nearly every byte of the file is part of a multi-byte sequence.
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
const char* const CyrillicWords[] = {
    "время",  "летит", "как",    "стрела", "мудрый",  "человек", "знает", "что",  "он",    "ничего",
    "терпение", "горько", "но",  "его",    "плод",    "сладок",  "хорошо", "начато", "полдела", "сделано",
    "учась",  "учим",  "судьба", "любит",  "смелых",  "каждая",  "туча",  "имеет", "серебро", "никогда",
};
const char* const CjkWords[] = {
    "時間", "矢", "のように", "飛ぶ", "賢者", "は", "何も", "知らない", "ことを", "知る",
    "忍耐", "苦い", "が", "その", "実", "甘い", "始め", "半分", "終わり", "学ぶ",
    "運命", "勇者", "味方", "雲", "銀", "裏地", "明日", "今日", "道", "通じる",
};
const char* const Authors[] = {"Aristotle", "old proverb", "Virgil", "Seneca", "Terence", "Anonymous"};

enum class TScript { Latin, Cyrillic, Cjk };

// A line of about 20 to 76 bytes: words, with blanks between them but in CJK.
void Line(TSplitMix& rng, std::string& out, TScript script) {
  const unsigned target = 20 + rng.Below(57);
  std::string line;
  while (line.size() < target) {
    switch (script) {
      case TScript::Latin:
        if (!line.empty()) line += ' ';
        line += Words[rng.Below(sizeof Words / sizeof *Words)];
        break;
      case TScript::Cyrillic:
        if (!line.empty()) line += ' ';
        line += CyrillicWords[rng.Below(sizeof CyrillicWords / sizeof *CyrillicWords)];
        break;
      case TScript::Cjk: line += CjkWords[rng.Below(sizeof CjkWords / sizeof *CjkWords)]; break;
    }
  }
  if (script == TScript::Latin) line[0] = static_cast<char>(line[0] - 'a' + 'A');
  out += line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT BYTES [--percent] [--crlf] [--cyrillic | --cjk]\n", argv[0]);
    return 2;
  }
  const char* output = argv[1];
  const unsigned long long bytes = std::strtoull(argv[2], nullptr, 10);
  bool percent = false, crlf = false;
  TScript script = TScript::Latin;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--percent") == 0)
      percent = true;
    else if (std::strcmp(argv[i], "--crlf") == 0)
      crlf = true;
    else if (std::strcmp(argv[i], "--cyrillic") == 0)
      script = TScript::Cyrillic;
    else if (std::strcmp(argv[i], "--cjk") == 0)
      script = TScript::Cjk;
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
      Line(rng, record, script);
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
