// The quote files of a directory that QuoteData names: one pool, drawn from as if it were one
// file, uniformly over the records of all of them.
#pragma once

#include <string>
#include <vector>

// The names, in byte order, of the directory's entries that may be quote files: not hidden
// (no leading "."), not strfile's ".dat" indexes. Whether each is a regular text file is
// decided when it is opened (IsQuoteFileText). Empty when the directory cannot be read.
std::vector<std::string> QuoteDirectoryNames(const std::string& directory);

// Whether the open file `fd` looks like text: no NUL byte in its first 4 KiB.
bool IsQuoteFileText(int fd);
