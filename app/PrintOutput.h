// Standard output kept for the signature alone (PRINT), or kept quiet (SILENT), and the
// signature's text as PRINT writes it there.
#pragma once

#include <string>
#include <vector>

// From here on whatever the program prints on standard output goes to standard error. With
// `keepForSignature` the original standard output is set aside for WriteSignatureOutput, so
// nothing but a whole signature can ever reach it.
void ReserveStandardOutput(bool keepForSignature);

// Writes `bytes` whole to the standard output set aside; false with the reason when there is
// none or the write fails (a closed pipe, a full disk).
bool WriteSignatureOutput(const std::string& bytes, std::string& why);

// Whether the character set of the user's locale (LC_CTYPE from the environment) is UTF-8.
// The program's own locale is left as it was.
bool LocaleIsUtf8();

// The signature as PRINT writes it: an empty line first when `leadingNL`, then each line,
// every one ending in LF. With `localeUtf8` the text is UTF-8: a UTF-8 signature
// (`signatureUtf8`) as it is, a single-byte one converted from Windows-1252 (the Tilde Box
// corner 0xB4 becomes "´"). Without, the bytes are those the signature file holds.
std::string PrintedSignature(const std::vector<std::string>& lines, bool leadingNL, bool localeUtf8,
                             bool signatureUtf8);
