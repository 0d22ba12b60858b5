// Host file names for the program's own spellings of paths.
#include "HostPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <memory>

std::string HostPath(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';

  struct stat st;
  if (p.empty() || lstat(p.c_str(), &st) == 0) return p;

  const std::string::size_type slash = p.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  const std::string leaf = slash == std::string::npos ? p : p.substr(slash + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") return p;

  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return p;
  std::string match;
  int matches = 0;
  while (const dirent* e = readdir(d.get())) {
    if (strcasecmp(e->d_name, leaf.c_str()) == 0) {
      match = e->d_name;
      ++matches;
    }
  }
  if (matches != 1) return p;
  return slash == std::string::npos ? match : p.substr(0, slash + 1) + match;
}
