// Keeps standard output clean for the signature, and turns the signature into PRINT's text.
#include "app/PrintOutput.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include "engine/TextCharset.h"
#include "win/FileIo.h"

namespace {
int SignatureFd = -1;  // the standard output set aside for the signature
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
  if (Buffer.size() + line.size() * 3 + 1 > BufferSize) Flush();
  if (LocaleUtf8 && !SignatureUtf8)
    Buffer += AsUtf8(line, false);
  else
    Buffer += line;
  Buffer += '\n';
}

void TSignatureOutput::Flush() {
  if (SignatureFd < 0 && Why.empty()) Why = "standard output is closed";
  if (Why.empty() && !WriteFull(SignatureFd, Buffer)) Why = std::strerror(errno);
  Buffer.clear();
}

bool TSignatureOutput::Finish(std::string& why) {
  Flush();
  if (SignatureFd >= 0 && ::close(SignatureFd) != 0 && errno != EINTR && Why.empty()) Why = std::strerror(errno);
  SignatureFd = -1;
  why = Why;
  return Why.empty();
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

