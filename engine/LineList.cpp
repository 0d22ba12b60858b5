// The two global line lists and their upkeep.
#include "engine/LineList.h"

#include <cstring>

LineList AddressLines = nullptr;
LineList QuoteLines = nullptr;

namespace {

void FreeList(LineList& head) {
  while (head) {
    LineNode* node = head;
    head = node->next;
    delete node;
  }
}

}  // namespace

void FreeLineLists() {
  FreeList(AddressLines);
  FreeList(QuoteLines);
}

void TLineAppender::Append(const char* text, std::size_t length) {
  if (length > LineTextSize - 1) length = LineTextSize - 1;
  auto* node = new LineNode;
  std::memcpy(node->text, text, length);
  node->text[length] = '\0';
  node->next = nullptr;
  if (Tail)
    Tail->next = node;
  else
    Head = node;
  Tail = node;
}

std::size_t LineCount(LineList list) {
  std::size_t n = 0;
  for (; list; list = list->next) ++n;
  return n;
}
