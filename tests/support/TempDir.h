// A temporary directory for one test, removed with everything in it afterwards; one made the
// current directory for as long as it lives; whole-file reads and writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>

struct TTempDir {
  std::filesystem::path Path;
  TTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zub-files-XXXXXX").string();
    Path = mkdtemp(tmpl.data());
  }
  ~TTempDir() {
    std::error_code ec;
    MakeRemovable(Path);
    std::filesystem::remove_all(Path, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  std::string operator/(const std::string& name) const { return (Path / name).string(); }

private:
  // A test may leave directories its user cannot change (mode 0555, to make a save write in
  // place) or read: each is opened up before it is emptied, so that a test run by a plain
  // user leaves nothing, as one run by root does. Links are never followed.
  static void MakeRemovable(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->symlink_status(ec).type() == std::filesystem::file_type::directory) MakeRemovable(it->path());
  }
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A temporary directory made current (ZUB works in the current directory), and the previous
// one current again afterwards.
class TWorkDir : public TTempDir {
public:
  TWorkDir() : Previous(std::filesystem::current_path()) { std::filesystem::current_path(Path); }
  ~TWorkDir() {
    std::error_code ec;
    std::filesystem::current_path(Previous, ec);
  }
  TWorkDir(const TWorkDir&) = delete;
  TWorkDir& operator=(const TWorkDir&) = delete;

  void Write(const std::string& name, const std::string& bytes) const { WriteBytes(*this / name, bytes); }
  std::string Read(const std::string& name) const { return ReadBytes(*this / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path / name); }

private:
  std::filesystem::path Previous;
};
