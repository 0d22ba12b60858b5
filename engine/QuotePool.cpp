// Listing a directory's quote files.
#include "engine/QuotePool.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "win/FileIo.h"

// Gathers the names a directory offers as quote files and tests an opened file's first bytes for
// text; names are filtered by spelling alone.
std::vector<std::string> QuoteDirectoryNames(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    // The size test comes first because compare throws when size() - 4 wraps round on a shorter
    // name.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".dat") == 0) continue;
    names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsQuoteFileText(int fd) {
  char head[4096];
  const ssize_t n = ReadFullAt(fd, head, sizeof head, 0);
  // A failed read gives false, while an empty file passes.
  return n >= 0 && !std::memchr(head, '\0', static_cast<std::size_t>(n));
}
