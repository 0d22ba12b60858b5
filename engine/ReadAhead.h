// Reading a file's blocks ahead on a thread of their own, so that a scan through a whole file
// looks at one block while the next ones are read: the copy the kernel makes of each block
// and the scan of the one before take place at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

class TReadAhead {
public:
  // A block buffer, page-aligned (the kernel copies into it a little faster).
  struct TPageFree {
    void operator()(char* p) const;
  };
  using TBuffer = std::unique_ptr<char[], TPageFree>;
  static TBuffer NewBuffer(std::size_t size);

  // Reads `fd` (not owned) from `offset` up to `end` in blocks of `blockSize`.
  TReadAhead(int fd, std::int64_t offset, std::int64_t end, std::size_t blockSize);
  ~TReadAhead();  // stops reading and waits for the thread
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  // The next block, in place of `buffer` (which is taken back to be read into): its length;
  // 0 at `end` (or at the end of the file, if sooner), -1 with errno set when a read failed.
  long Next(TBuffer& buffer);

private:
  static constexpr std::size_t Slots = 8;
  struct TSlot {
    TBuffer Buffer;
    long Length = 0;
    int Error = 0;  // of a failed read
    std::atomic<bool> Full{false};  // read, and not yet taken
  };
  void Run();

  int Fd;
  std::int64_t Offset;
  std::int64_t EndOffset;
  std::size_t BlockSize;
  TSlot Ring[Slots];
  std::size_t Taken = 0;         // blocks handed out
  std::atomic<bool> Stop{false};
  std::thread Reader;
};
