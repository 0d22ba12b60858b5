// Writes a file whole or not at all: the new content goes to a temporary file beside the
// target, takes on the target's owner, group, mode, ACL and user attributes, and is renamed
// into place while its lock is held, so a failed write never empties or cuts the old file,
// and a run killed halfway leaves either the old or the new file. A file that a new one
// cannot stand in for (another hard link to it, an owner the user cannot give) is written in
// place instead: there a failure the save reports puts the old bytes back, but a run killed
// in the middle of that one write can leave the new bytes followed by the old file's tail.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win/FileIdentity.h"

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
  // Prepares to replace the file `name` (a last name, no slash) in the directory `dirFd`,
  // which the caller keeps open. A symbolic link is never followed, and anything but a
  // regular file under the name is refused; the file is only ever replaced by rename, never
  // written in place. The same temporaries, locks, marks and clearing as Open.
  bool OpenAt(int dirFd, const std::string& name, TTemporary temporary = TTemporary::Unnamed);
  // Adds to the content, which reaches its place only at Commit. Where the target is to be
  // overwritten in place, the content is held until then, up to InPlaceLimit bytes; more is a
  // save refused.
  void Write(std::string_view bytes);
  // Puts the content in place, keeping what the target was (a new file gets 0666 less the
  // umask). False, with the target byte for byte as it was, when anything failed. Where the
  // target is written in place, the room for the new content is reserved first, the old
  // content is held to be put back, and the new bytes go in one write followed at once by the
  // cut to their length.
  bool Commit();
  // Drops what was written so far, touching nothing: a temporary goes at once, content held
  // for an in-place save is let go, and the target stays byte for byte as it was. Later
  // writes and a Commit do nothing.
  void Abandon() { Discard(); }

private:
  enum class TWay { None, Unnamed, Named, InPlace, Special };

  void Discard();
  bool OpenBeside(TTemporary temporary, bool exists, const struct stat& st, bool inPlaceAllowed);
  bool OpenTemporary(TTemporary temporary);
  bool TakeIdentity();
  bool OpenInPlace();
  bool CommitByRename();
  bool LinkUnnamed(std::string& name);
  bool CopyToNamed();
  bool CommitInPlace();
  void RestoreInPlace(const std::string& old);

  std::string Target;    // the final target of any symbolic links, as a path to read it by
  std::string BaseName;  // its last name, within DirFd
  std::string TempName;  // the named temporary, within DirFd
  std::string Content;   // what an in-place save writes at Commit
  std::size_t Written = 0;  // bytes written to the temporary so far
  bool Exists = false;      // whether the target exists; then Identity holds what it is
  TFileIdentity Identity;
  int DirFd = -1;
  int Fd = -1;
  TWay Way = TWay::None;
  bool Failed = false;
};

// Replaces the file's content with `bytes` through TReplaceFile.
bool ReplaceFileContent(const std::string& hostPath, std::string_view bytes,
                        TReplaceFile::TTemporary temporary = TReplaceFile::TTemporary::Unnamed);
