// A path as long as the system allows, for tests of names that must never be cut.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A relative path of exactly `length` bytes to a file "MYSIG.TXT" under `base`, through as many
// directories (of at most 200 bytes a name) as that takes; the working directory is `base`
// while it lives. Removed with everything in it afterwards, name by name, since its full
// name is longer than the system takes in one piece.
struct TDeepPath {
  std::string Relative;
  std::vector<std::string> Dirs;
  std::filesystem::path Previous;

  TDeepPath(const std::filesystem::path& base, std::size_t length) : Previous(std::filesystem::current_path()) {
    std::filesystem::current_path(base);
    const std::string file = "MYSIG.TXT";
    std::size_t left = length - file.size() - 1;  // the directories and their slashes
    while (left > 0) {
      const std::size_t name = left > 201 ? 200 : left;
      Dirs.push_back(std::string(name, static_cast<char>('a' + Dirs.size() % 26)));
      left -= name;
      if (left > 0) --left;  // the slash after it
      if (left == 1) {  // no name of length 0 fits: lengthen the last one
        Dirs.back() += 'x';
        left = 0;
      }
    }
    int fd = ::open(".", O_PATH | O_DIRECTORY);
    for (const auto& d : Dirs) {
      mkdirat(fd, d.c_str(), 0755);
      const int next = openat(fd, d.c_str(), O_PATH | O_DIRECTORY);
      ::close(fd);
      fd = next;
      Relative += d + "/";
    }
    ::close(fd);
    Relative += file;
  }
  ~TDeepPath() {
    std::vector<int> fds{::open(".", O_PATH | O_DIRECTORY)};
    for (const auto& d : Dirs) fds.push_back(openat(fds.back(), d.c_str(), O_RDONLY | O_DIRECTORY));
    for (std::size_t i = Dirs.size(); i > 0; --i) {
      ClearDirectory(fds[i]);
      unlinkat(fds[i - 1], Dirs[i - 1].c_str(), AT_REMOVEDIR);
    }
    for (int fd : fds) ::close(fd);
    std::filesystem::current_path(Previous);
  }

  // The file's content, read through the innermost directory.
  std::string Read() const { return ReadInLast("MYSIG.TXT"); }
  // How many entries the innermost directory holds (the file, and nothing else left behind).
  int EntriesBesideFile() const {
    int n = 0;
    ForEachInLast([&](const char*) { ++n; });
    return n;
  }

private:
  int OpenLast() const {
    int fd = ::open(".", O_PATH | O_DIRECTORY);
    for (const auto& d : Dirs) {
      const int next = openat(fd, d.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = next;
    }
    return fd;
  }
  std::string ReadInLast(const char* name) const {
    const int dir = OpenLast();
    const int fd = openat(dir, name, O_RDONLY);
    std::string bytes;
    char buf[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
    ::close(dir);
    return bytes;
  }
  template <typename F>
  void ForEachInLast(F f) const {
    DIR* d = fdopendir(OpenLast());
    while (const dirent* e = d ? readdir(d) : nullptr)
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") f(e->d_name);
    if (d) closedir(d);
  }
  static void ClearDirectory(int fd) {
    DIR* d = fdopendir(dup(fd));
    while (const dirent* e = d ? readdir(d) : nullptr)
      if (e->d_type != DT_DIR) unlinkat(fd, e->d_name, 0);
    if (d) closedir(d);
  }
};
