// Writes a file whole or not at all: the new content goes to a temporary file beside the
// target, takes on the target's owner, group, mode, ACL and user attributes, and is renamed
// into place while its lock is held, so a failed write never empties or cuts the old file,
// and a run killed halfway leaves either the old or the new file. A file that a new one
// cannot stand in for (another hard link to it, an owner the user cannot give) is written in
// place instead, under a lock on the file that a second save waits for: there a failure the
// save reports puts the old bytes back, but a run killed in the middle of that one write, or
// between it and the cut to length, can leave the file part new and part old.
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
  static constexpr const char* InPlaceTooLargeText = "File too large for a save in place (more than 16 MiB)";

  TReplaceFile() = default;
  TReplaceFile(const TReplaceFile&) = delete;
  TReplaceFile& operator=(const TReplaceFile&) = delete;
  ~TReplaceFile();  // an uncommitted replacement is discarded; the target stays as it was

  // Prepares to replace `hostPath` (created when missing). Symbolic links are followed to the
  // final target, which is the file replaced, under the rule for links in shared sticky
  // directories (win/WritePlace.h). Fails, touching nothing, when the name is empty, a link is
  // refused or cannot be resolved (a loop), the target is read-only, a directory or a block
  // device, or its directory does not exist or cannot take it. A pipe or a character device
  // is written straight through. Temporaries that killed saves left in the target's directory
  // are cleared here.
  bool Open(const std::string& hostPath, TTemporary temporary = TTemporary::Unnamed);
  // Prepares to replace the file `name` (a last name, no slash) in the directory `dirFd`,
  // which the caller keeps open. A symbolic link is never followed, and anything but a
  // regular file under the name is refused; the file is only ever replaced by rename, never
  // written in place. The same temporaries, locks, marks and clearing as Open.
  bool OpenAt(int dirFd, const std::string& name, TTemporary temporary = TTemporary::Unnamed);
  // Adds to the content, which reaches its place only at Commit. Where the target is to be
  // overwritten in place, the content is held until then, up to InPlaceLimit bytes; more is a
  // save refused. A pipe or a device that takes nothing for 5 seconds fails the save.
  void Write(std::string_view bytes);
  // Puts the content in place, keeping what the target was (a new file gets 0666 less the
  // umask). False, with the target byte for byte as it was, when anything failed. Where the
  // target is written in place, the room for the new content is reserved first, the old
  // content is held to be put back, and the new bytes go in one write followed at once by the
  // cut to their length, all under an exclusive lock (flock) on the file, which a second save
  // waits for up to 5 seconds; a file whose size changed by other hands is refused.
  bool Commit();
  // Drops what was written so far, touching nothing: a temporary goes at once, content held
  // for an in-place save is let go, and the target stays byte for byte as it was. Later
  // writes and a Commit do nothing.
  void Abandon() { Discard(); }

  // Why the last Open or Commit failed, in words for the line after the file's name: the
  // system's reason ("Permission denied", "Too many levels of symbolic links") or the save's
  // own ("File too large for a save in place (more than 16 MiB)"). Empty after a success, and
  // when Open was given no name.
  const std::string& Reason() const { return Why; }

private:
  enum class TWay { None, Unnamed, Named, InPlace, Special };

  void Discard();
  bool Refuse(std::string why);   // Discard, then fail with `why`
  bool FailWith(std::string why);  // fails, with `why` unless a reason is already set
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
  std::string Why;       // see Reason
  std::size_t Written = 0;  // bytes written to the temporary so far
  bool Exists = false;      // whether the target exists; then Identity holds what it is
  TFileIdentity Identity;
  int DirFd = -1;
  int Fd = -1;
  TWay Way = TWay::None;
  bool Failed = false;
};

// Which way a save to `hostPath` would take, found without writing anything (for zub CHECK):
// refused (and why), written straight through (a pipe or a device), replaced by a rename
// (also when the file is new), or written in place (and why). The same rules as Open's, short
// of making the temporary: a directory that refuses one shows only in a save itself.
struct TSaveProbe {
  enum TWay { Refused, Through, Rename, InPlace } Way = Refused;
  bool Exists = false;
  std::string Target;  // the file finally written, when a link led elsewhere
  std::string Why;     // why refused, or why in place
};
TSaveProbe ProbeSave(const std::string& hostPath);

// Replaces the file's content with `bytes` through TReplaceFile.
bool ReplaceFileContent(const std::string& hostPath, std::string_view bytes,
                        TReplaceFile::TTemporary temporary = TReplaceFile::TTemporary::Unnamed);
