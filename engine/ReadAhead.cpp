// Reading blocks ahead: a ring of slots, each full or not; the thread fills them in turn and
// the scan takes them in turn, each side waiting on a slot's flag only when it must.
#include "engine/ReadAhead.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "win/FileIo.h"

void TReadAhead::TPageFree::operator()(char* p) const { ::operator delete[](p, std::align_val_t{4096}); }

TReadAhead::TBuffer TReadAhead::NewBuffer(std::size_t size) {
  return TBuffer(static_cast<char*>(::operator new[](size, std::align_val_t{4096})));
}

TReadAhead::TReadAhead(int fd, std::int64_t offset, std::int64_t end, std::size_t blockSize)
    : Fd(fd), Offset(offset), EndOffset(end), BlockSize(blockSize) {
  for (TSlot& slot : Ring) slot.Buffer = NewBuffer(BlockSize);
  Reader = std::thread([this] { Run(); });
}

TReadAhead::~TReadAhead() {
  Stop = true;
  for (TSlot& slot : Ring) {  // wakes the thread if it waits for a slot
    slot.Full = false;
    slot.Full.notify_all();
  }
  Reader.join();
}

void TReadAhead::Run() {
  for (std::size_t i = 0; !Stop; ++i) {
    TSlot& slot = Ring[i % Slots];
    slot.Full.wait(true);  // until the scan has taken it
    if (Stop) return;
    const auto size = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(BlockSize), EndOffset - Offset));
    const ssize_t n = size == 0 ? 0 : ReadFullAt(Fd, slot.Buffer.get(), size, static_cast<off_t>(Offset));
    slot.Length = n < 0 ? -1 : n;
    slot.Error = n < 0 ? errno : 0;
    Offset += n > 0 ? n : 0;
    slot.Full = true;
    slot.Full.notify_one();
    if (n <= 0) return;  // the end of the file, or a failed read: nothing after it is read
  }
}

long TReadAhead::Next(TBuffer& buffer) {
  TSlot& slot = Ring[Taken % Slots];
  slot.Full.wait(false);
  const long length = slot.Length;
  if (length < 0) errno = slot.Error;
  if (length <= 0) return length;  // stays full: every later call finds it again
  ++Taken;
  buffer.swap(slot.Buffer);
  slot.Full = false;
  slot.Full.notify_one();
  return length;
}
