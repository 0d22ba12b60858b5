// Host file names for the program's own spellings of paths.
#include "win/HostPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

// The one entry of directory `dir` whose name is `name` but for letter case; empty when there
// is none or more than one.
std::string CaseVariant(const std::string& dir, const std::string& name) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
  if (!d) return {};
  std::string match;
  int matches = 0;
  while (const dirent* e = readdir(d.get())) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      match = e->d_name;
      ++matches;
    }
  }
  return matches == 1 ? match : std::string();
}

}  // namespace

std::string HostPath(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';

  struct stat st;
  if (p.empty() || lstat(p.c_str(), &st) == 0) return p;

  // Name by name: each that does not exist as spelled is replaced by its one case variant;
  // from the first name that has none on, the rest stands as spelled.
  std::string out;
  std::string::size_type pos = 0;
  while (pos <= p.size()) {
    const std::string::size_type slash = std::min(p.find('/', pos), p.size());
    const std::string name = p.substr(pos, slash - pos);
    const std::string dir = out;
    const std::string spelled = out + name;
    if (!name.empty() && name != "." && name != ".." && lstat(spelled.c_str(), &st) != 0) {
      const std::string variant = CaseVariant(dir, name);
      if (variant.empty()) return out + p.substr(pos);
      out += variant;
    } else {
      out = spelled;
    }
    if (slash == p.size()) break;
    out += '/';
    pos = slash + 1;
  }
  return out;
}
