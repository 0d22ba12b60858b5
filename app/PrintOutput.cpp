// Keeps standard output clean for the signature, and turns the signature into PRINT's text.
#include "app/PrintOutput.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include "engine/Signature.h"
#include "engine/TextCharset.h"
#include "win/FileIo.h"

namespace {
int SignatureFd = -1;  // the standard output set aside for the signature

// Whether any byte of `bytes` is above 0x7F, eight at a time.
bool HasHighByte(std::string_view bytes) {
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    high |= word;
  }
  for (; i < bytes.size(); ++i) high |= static_cast<unsigned char>(bytes[i]);
  return (high & 0x8080808080808080ull) != 0;
}
}  // namespace

void ReserveStandardOutput(bool keepForSignature) {
  if (keepForSignature) {
    SignatureFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    // A reader that goes away is a failed write to report, not a silent death by signal.
    ::signal(SIGPIPE, SIG_IGN);
  }
  if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    // No standard error either: then nothing is printed at all.
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::close(null);
    }
  }
}

void TSignatureOutput::Line(std::string_view line) {
  if (PastLimit) return;
  if (LocaleUtf8 && !SignatureUtf8 && HasHighByte(line)) {  // ASCII is the same in both
    Converted = AsUtf8(line, false);
    line = Converted;
  }
  if (Size + line.size() + 1 > SignatureLimit) {
    PastLimit = true;
    Blocks.clear();
    Blocks.shrink_to_fit();
    return;
  }
  Append(line);
  Append("\n");
}

void TSignatureOutput::Append(std::string_view bytes) {
  Size += bytes.size();
  while (!bytes.empty()) {
    if (Blocks.empty() || Blocks.back().size() == BlockSize) {
      Blocks.emplace_back();
      Blocks.back().reserve(BlockSize);
    }
    std::string& block = Blocks.back();
    const std::size_t take = std::min(bytes.size(), BlockSize - block.size());
    block.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
}

bool TSignatureOutput::Finish(std::string& why) {
  why.clear();
  if (PastLimit)
    why = SignatureTooLargeText;
  else if (SignatureFd < 0)
    why = "standard output is closed";
  for (std::size_t i = 0; i < Blocks.size() && why.empty(); ++i)
    if (!WriteFull(SignatureFd, Blocks[i])) why = std::strerror(errno);
  Blocks.clear();
  if (SignatureFd >= 0 && ::close(SignatureFd) != 0 && errno != EINTR && why.empty()) why = std::strerror(errno);
  SignatureFd = -1;
  return why.empty();
}

bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = ::nl_langinfo(CODESET);
    utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

