// The directory the quote indexes live in, used only while it is ours alone: a real directory
// (not a symbolic link) owned by the user ZUB runs as and writable by nobody else. Anything
// else means working without a cache, silently. Its files are reached through the directory's
// own descriptor and never through a link, so nothing another user can name or swap is read,
// written or removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ZUB's directory under the base directory that `variable` names (XDG_CACHE_HOME,
// XDG_STATE_HOME), else under $HOME/`fallback` (".cache", ".local/state"); a relative value is
// ignored, as the base directory rules say. "" when there is neither.
std::string UserDirectory(const char* variable, const char* fallback);

class TCacheDirectory {
public:
  // Opens `path` when it may be trusted; with `make`, makes it first when it is missing (mode
  // 0700, and its missing parents too).
  TCacheDirectory(const std::string& path, bool make);
  ~TCacheDirectory();
  TCacheDirectory(const TCacheDirectory&) = delete;
  TCacheDirectory& operator=(const TCacheDirectory&) = delete;

  // The directory's descriptor; -1 when there is no cache to use.
  int Fd() const { return Fd_; }
  // Opens the file `name` in it for reading when it is a regular file of the user's own, no
  // link followed; -1 otherwise.
  int OpenOwnFile(const std::string& name) const;
  // Replaces the file `name` in it with `bytes`, whole or not at all: written to a temporary
  // of the user's own (mode 0600) beside it and renamed over it. Nothing is synced, nor are
  // marks, ACLs or locks taken: the directory is ours alone, and a file lost in a crash costs
  // only what it held. False when it could not be written (the old file then stands).
  bool ReplaceOwnFile(const std::string& name, std::string_view bytes) const;
  // Removes the least recently used of its indexes ("*.idx" files) until those left hold at
  // most `bytes` together; `keep` (the one just written) stays whatever its size.
  void Trim(std::int64_t bytes, const std::string& keep) const;

private:
  int Fd_ = -1;
};
