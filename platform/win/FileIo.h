// Reads and writes that finish what they start: they go on after a signal (EINTR) and after
// a short transfer, so callers see only "all of it", "up to the end of the file" or an error.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// One read of up to `size` bytes, repeated only when a signal interrupted it: the bytes read
// (0 at the end of the file), or -1 with errno set. For readers that take what comes.
ssize_t ReadSome(int fd, void* buf, std::size_t size);

// Reads until `size` bytes are in or the file ends: the bytes read, or -1 with errno set.
ssize_t ReadFull(int fd, void* buf, std::size_t size);
// The same at `offset`, leaving the file position alone.
ssize_t ReadFullAt(int fd, void* buf, std::size_t size, off_t offset);
// Appends the rest of the file to `bytes`; false, with errno set, on a read error.
bool ReadToEnd(int fd, std::string& bytes);

// Writes all of `bytes`: true, or false with errno set (ENOSPC when the system took nothing).
bool WriteFull(int fd, std::string_view bytes);
// Writes `bytes` at `offset`, leaving the file position alone: the bytes written, which is
// fewer than asked only on an error (errno set).
std::size_t WriteFullAt(int fd, std::string_view bytes, off_t offset);

// Writes all of `bytes` to `fd`, which is non-blocking (a pipe, a device), waiting for room
// as long as it takes something within `idleMs`: true, or false with errno set (ETIME when
// it took nothing for that long, EPIPE when its reader went, without a SIGPIPE).
bool WriteFullWithin(int fd, std::string_view bytes, int idleMs);
