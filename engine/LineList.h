// The stored lines of the two data files: singly linked lists of fixed-size lines, the two
// global lists the composer walks, and the loaders' appender.
#pragma once

#include <cstddef>

constexpr int LineTextSize = 256;  // 255 characters and the terminator

struct LineNode {
  char text[LineTextSize];  // zero-terminated, single-byte characters exactly as read
  LineNode* next;           // null at the end
};
using LineList = LineNode*;  // the head; null is the empty list

extern LineList AddressLines;  // every line of the address file
extern LineList QuoteLines;    // the lines of the chosen quote record

// Releases every node of AddressLines, then of QuoteLines; both heads end null.
void FreeLineLists();

// Appends to a list that a loader has just started afresh. The list itself has no tail
// pointer; the appender keeps one while it loads, so each append costs the same.
class TLineAppender {
public:
  explicit TLineAppender(LineList& head) : Head(head), Tail(nullptr) { Head = nullptr; }
  // Appends a node holding `text` (at most 255 characters are kept).
  void Append(const char* text, std::size_t length);

private:
  LineList& Head;
  LineNode* Tail;
};

// The number of nodes in a list.
std::size_t LineCount(LineList list);
