// Writes a file whole or not at all: the new content goes to a temporary file beside the
// target and is renamed into place, so a failed write never empties or cuts the old file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when the file at `hostPath` exists and may not be written as users see it: no write
// permission bit (read-only even to root), or no write access for a non-root user.
bool IsReadOnlyFile(const std::string& hostPath);

class TReplaceFile {
public:
  TReplaceFile() = default;
  TReplaceFile(const TReplaceFile&) = delete;
  TReplaceFile& operator=(const TReplaceFile&) = delete;
  ~TReplaceFile();  // an uncommitted replacement is discarded; the target stays as it was

  // Prepares to replace `hostPath` (created when missing). A symbolic link is followed to its
  // final target, which is the file replaced. Fails, touching nothing, when the name is empty,
  // the target is read-only or a directory, or its directory does not exist or cannot take it.
  bool Open(const std::string& hostPath);
  void Write(std::string_view bytes);
  // Puts the written content in place, keeping the target's permission bits (a new file gets
  // 0666 less the umask). False, with the target unchanged, when anything failed.
  bool Commit();

private:
  void Discard();

  std::string Target;    // the final target of any symbolic links
  std::string TempPath;  // empty when writing in place
  int Fd = -1;
  bool InPlace = false;  // a writable target in a directory that takes no new file
  bool Special = false;  // a pipe or device: written directly, never renamed over
  bool Failed = false;
};

// Replaces the file's content with `bytes` through TReplaceFile.
bool ReplaceFileContent(const std::string& hostPath, std::string_view bytes);
