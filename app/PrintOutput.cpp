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

bool WriteSignatureOutput(const std::string& bytes, std::string& why) {
  if (SignatureFd < 0) {
    why = "standard output is closed";
    return false;
  }
  if (!WriteFull(SignatureFd, bytes)) {
    why = std::strerror(errno);
    return false;
  }
  if (::close(SignatureFd) != 0 && errno != EINTR) {
    why = std::strerror(errno);
    SignatureFd = -1;
    return false;
  }
  SignatureFd = -1;
  return true;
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

std::string PrintedSignature(const std::vector<std::string>& lines, bool leadingNL, bool localeUtf8,
                             bool signatureUtf8) {
  std::string text = leadingNL ? "\n" : "";
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return localeUtf8 ? AsUtf8(text, signatureUtf8) : text;
}
