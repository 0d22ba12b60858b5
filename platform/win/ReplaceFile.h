// Writes a file whole or not at all: the new content goes to a temporary file beside the
// target and is renamed into place, so a failed write never empties or cuts the old file, and
// a run killed halfway leaves either the old or the new file and no temporary of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when the file at `hostPath` exists and may not be written as users see it: no write
// permission bit (read-only even to root), or no write access for a non-root user.
bool IsReadOnlyFile(const std::string& hostPath);

class TReplaceFile {
public:
  // How the new content is held before it is renamed into place: as an unnamed file
  // (O_TMPFILE, linked to a name only just before the rename) where the file system offers
  // one, else as a named temporary. Tests choose Named to take the second way everywhere.
  enum class TTemporary { Unnamed, Named };

  // The most an in-place save holds (with as much of the old bytes, to undo a failed write):
  // far more than any signature, well within the program's memory bound.
  static constexpr std::size_t InPlaceLimit = std::size_t{16} << 20;

  TReplaceFile() = default;
  TReplaceFile(const TReplaceFile&) = delete;
  TReplaceFile& operator=(const TReplaceFile&) = delete;
  ~TReplaceFile();  // an uncommitted replacement is discarded; the target stays as it was

  // Prepares to replace `hostPath` (created when missing). A symbolic link is followed to its
  // final target, which is the file replaced. Fails, touching nothing, when the name is empty,
  // a link cannot be resolved (a loop), the target is read-only or a directory, or its
  // directory does not exist or cannot take it. Temporaries that killed saves left in the
  // target's directory are cleared here.
  bool Open(const std::string& hostPath, TTemporary temporary = TTemporary::Unnamed);
  // Adds to the content, which reaches its place only at Commit. Where the target is to be
  // overwritten in place, the content is held until then, up to InPlaceLimit bytes; more is a
  // save refused.
  void Write(std::string_view bytes);
  // Puts the content in place in one write, keeping the target's permission bits (a new file
  // gets 0666 less the umask). False, with the target byte for byte as it was, when anything
  // failed. Where the directory takes no new file but the target may be written, the target
  // is overwritten in place only once the room for the new content has been reserved.
  bool Commit();

private:
  enum class TWay { None, Unnamed, Named, InPlace, Special };

  void Discard();
  bool OpenTemporary(TTemporary temporary, bool exists, const struct stat& st);
  bool CommitByRename();
  bool LinkUnnamed(std::string& name);
  bool CopyToNamed();
  bool CommitInPlace();

  std::string Target;    // the final target of any symbolic links
  std::string BaseName;  // its last name, within DirFd
  std::string TempName;  // the named temporary, within DirFd
  std::string Content;   // what an in-place save writes at Commit
  std::size_t Written = 0;  // bytes written to the temporary so far
  int DirFd = -1;
  int Fd = -1;
  TWay Way = TWay::None;
  bool Failed = false;
};

// Replaces the file's content with `bytes` through TReplaceFile.
bool ReplaceFileContent(const std::string& hostPath, std::string_view bytes,
                        TReplaceFile::TTemporary temporary = TReplaceFile::TTemporary::Unnamed);
