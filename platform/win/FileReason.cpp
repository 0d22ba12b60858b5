// Message lines naming a file and its failure, and the program's prefix on standard error.
#include "win/FileReason.h"

#include <cstring>

std::string SystemReason(int error) { return std::strerror(error); }

std::string FileReasonLine(std::string_view path, std::string_view reason) {
  if (path.empty()) return std::string(reason);  // nothing typed names no file to show
  std::string line(path);
  line += ": ";
  line += reason;
  return line;
}

std::string WithFileReason(std::string_view text, std::string_view path, std::string_view reason) {
  std::string all(text);
  if (reason.empty()) return all;
  if (!all.empty() && all.back() != '\n') all += '\n';
  return all + FileReasonLine(path, reason);
}

std::string ProgramLines(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out += "zub: ";
    out += text.substr(0, end);
    out += '\n';
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}
