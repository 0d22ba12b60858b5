// The stored lines of the two data files: lists of lines each stored at its length, the two
// global lists the composer walks, and the loaders' appender with its bound on a block's size.
#pragma once

#include <cstddef>
#include <cstdint>

// A stored line: at most 255 single-byte characters exactly as read, zero-terminated. The
// lines of a list lie packed one after another in one piece of storage, a length byte, the
// characters and the terminator each, so that a block of many short lines costs little more
// than its text; the list's head is the start of that storage.
struct LineNode {
  std::uint8_t length;

  // The line's characters, zero-terminated (they hold no NUL of their own).
  const char* text() const { return reinterpret_cast<const char*>(this) + 1; }
  // The following line, null at the end.
  const LineNode* next() const {
    const LineNode* after = reinterpret_cast<const LineNode*>(text() + length + 1);
    return after->IsEnd() ? nullptr : after;
  }

private:
  // A list's storage ends in a node of length 0 whose first byte is no terminator.
  bool IsEnd() const { return length == 0 && text()[0] != '\0'; }
};
using LineList = const LineNode*;  // the head; null is the empty list

extern LineList AddressLines;  // every line of the address file
extern LineList QuoteLines;    // the lines of the chosen quote record

// Releases AddressLines, then QuoteLines; both heads end null.
void FreeLineLists();
// Releases one list (AddressLines or QuoteLines) before it is loaded again; its head ends null.
void FreeLineList(LineList& head);

// The most text a loaded block may hold: its lines with one line end each, 4 MiB. No
// signature comes near it; a block beyond it is refused rather than held.
constexpr std::size_t BlockTextLimit = std::size_t{4} << 20;

// Appends to a list that a loader has just started afresh. The storage grows as lines come
// and never beyond what BlockTextLimit allows; running out of memory throws std::bad_alloc.
class TLineAppender {
public:
  explicit TLineAppender(LineList& head) : Head(head) { Head = nullptr; }
  ~TLineAppender() = default;
  TLineAppender(const TLineAppender&) = delete;
  TLineAppender& operator=(const TLineAppender&) = delete;

  // Appends a line of `text` (at most 255 characters are kept). False, storing nothing, when
  // the block's text would then pass BlockTextLimit.
  bool Append(const char* text, std::size_t length);
  // Empties the list again, releasing its storage.
  void Clear();
  // The lines appended so far.
  LineList List() const { return Head; }

private:
  void Reserve(std::size_t bytes);

  LineList& Head;
  std::size_t Used = 0;      // bytes of storage in use, the end node not counted
  std::size_t Capacity = 0;  // bytes of storage there are
  std::size_t Text = 0;      // the block's text: each line's characters and one line end
};

// The number of lines in a list.
std::size_t LineCount(LineList list);
