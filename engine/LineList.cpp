// The two global line lists and their storage.
#include "engine/LineList.h"

#include <cstdlib>
#include <cstring>
#include <new>

LineList AddressLines = nullptr;
LineList QuoteLines = nullptr;

namespace {

// A list's storage never needs more than this: each line's text and line end are counted
// against BlockTextLimit, and a line costs one byte more (its length) besides the end node.
constexpr std::size_t MaxStorage = 2 * BlockTextLimit + 2;
constexpr std::size_t FirstStorage = 4096;

}  // namespace

void FreeLineList(LineList& head) {
  std::free(const_cast<LineNode*>(head));
  head = nullptr;
}

void FreeLineLists() {
  FreeLineList(AddressLines);
  FreeLineList(QuoteLines);
}

void TLineAppender::Reserve(std::size_t bytes) {
  if (bytes <= Capacity) return;
  std::size_t grown = Capacity ? Capacity * 2 : FirstStorage;
  if (grown > MaxStorage) grown = MaxStorage;
  if (grown < bytes) grown = bytes;
  void* storage = std::realloc(const_cast<LineNode*>(Head), grown);
  if (!storage) throw std::bad_alloc();
  Head = static_cast<const LineNode*>(storage);
  Capacity = grown;
}

bool TLineAppender::Append(const char* text, std::size_t length) {
  if (length > 255) length = 255;
  if (Text + length + 1 > BlockTextLimit) return false;
  Reserve(Used + length + 2 + 2);  // the line, then the end node
  char* at = reinterpret_cast<char*>(const_cast<LineNode*>(Head)) + Used;
  new (at) LineNode{static_cast<std::uint8_t>(length)};
  std::memcpy(at + 1, text, length);
  at[1 + length] = '\0';
  Used += length + 2;
  new (at + length + 2) LineNode{0};
  at[length + 3] = '\x01';  // the end node's mark: a length of 0 and no terminator
  Text += length + 1;
  return true;
}

void TLineAppender::Clear() {
  FreeLineList(Head);
  Used = Capacity = Text = 0;
}

std::size_t LineCount(LineList list) {
  std::size_t n = 0;
  for (; list; list = list->next()) ++n;
  return n;
}
