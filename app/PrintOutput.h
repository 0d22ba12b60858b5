// Standard output kept for the signature alone (PRINT), or kept quiet (SILENT), and the
// signature's text as PRINT writes it there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// From here on whatever the program prints on standard output goes to standard error. With
// `keepForSignature` the original standard output is set aside for TSignatureOutput, so
// nothing but the signature can ever reach it.
void ReserveStandardOutput(bool keepForSignature);

// The signature as PRINT writes it to the standard output set aside, a line at a time: each
// ending in LF; with `localeUtf8` as UTF-8 text (a UTF-8 signature as it is, a single-byte
// one converted from Windows-1252: the Tilde Box corner 0xB4 becomes "´"), without it the
// bytes the signature file holds. What cannot be taken back is never begun: the lines gather
// in blocks of memory, at most SignatureLimit bytes as printed, and reach standard output only
// at Finish, so a signature is composed once and printed whole or not at all.
class TSignatureOutput {
public:
  static constexpr std::size_t BlockSize = std::size_t{1} << 20;
  TSignatureOutput(bool localeUtf8, bool signatureUtf8) : LocaleUtf8(localeUtf8), SignatureUtf8(signatureUtf8) {}
  void Line(std::string_view line);
  // Whether the lines given so far print to more than SignatureLimit bytes; from the first
  // such line on nothing is kept, and Finish prints nothing.
  bool TooLarge() const { return PastLimit; }
  // Writes what was gathered, unless it is TooLarge, and closes the output; false with the
  // reason when there is none, a write failed (a closed pipe, a full disk) or it is TooLarge.
  bool Finish(std::string& why);

private:
  void Append(std::string_view bytes);

  const bool LocaleUtf8, SignatureUtf8;
  std::vector<std::string> Blocks;  // each of at most BlockSize bytes, so none is ever moved
  std::uint64_t Size = 0;           // bytes gathered
  bool PastLimit = false;
  std::string Converted;  // a line's Windows-1252 text as UTF-8
};

// Whether the character set of the user's locale (LC_CTYPE from the environment) is UTF-8.
// The program's own locale is left as it was.
bool LocaleIsUtf8();

