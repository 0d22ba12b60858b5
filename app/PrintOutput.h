// Standard output kept for the signature alone (PRINT), or kept quiet (SILENT), and the
// signature's text as PRINT writes it there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// From here on whatever the program prints on standard output goes to standard error. With
// `keepForSignature` the original standard output is set aside for TSignatureOutput, so
// nothing but the signature can ever reach it.
void ReserveStandardOutput(bool keepForSignature);

// The signature as PRINT writes it to the standard output set aside, a line at a time: each
// ending in LF; with `localeUtf8` as UTF-8 text (a UTF-8 signature as it is, a single-byte
// one converted from Windows-1252: the Tilde Box corner 0xB4 becomes "´"), without it the
// bytes the signature file holds. Lines gather in a buffer of bounded size, written whenever
// it fills, so a signature of any length costs the buffer's room.
class TSignatureOutput {
public:
  static constexpr std::size_t BufferSize = std::size_t{64} << 10;
  TSignatureOutput(bool localeUtf8, bool signatureUtf8) : LocaleUtf8(localeUtf8), SignatureUtf8(signatureUtf8) {}
  void Line(std::string_view line);
  // Writes what is left and closes the output; false with the reason when there is none or a
  // write failed (a closed pipe, a full disk).
  bool Finish(std::string& why);

private:
  void Flush();

  const bool LocaleUtf8, SignatureUtf8;
  std::string Buffer;
  std::string Why;  // the first failure; nothing more is written after it
};

// Whether the character set of the user's locale (LC_CTYPE from the environment) is UTF-8.
// The program's own locale is left as it was.
bool LocaleIsUtf8();

