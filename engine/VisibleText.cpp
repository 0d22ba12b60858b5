// The control rule over the pieces of a data file's lines.
#include "engine/VisibleText.h"

#include <cstring>

namespace {

constexpr unsigned char Esc = 0x1B, Bel = 0x07, Backspace = 0x08, Del = 0x7F;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whether the bytes hold anything the rule acts on, one by one.
bool AnyControlByte(const char* piece, std::size_t length, bool utf8) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(piece[i]);
    if ((c < 0x20 && c != '\t' && c != '\n') || c == Del || (utf8 && c == 0xC2)) return true;
  }
  return false;
}

}  // namespace

// The same eight bytes at a time, so that the common piece of plain text passes quickly: a
// word that may hold a byte below 0x20, a DEL or (in UTF-8) a 0xC2 is looked at byte by byte.
bool AnyControl(const char* piece, std::size_t length, bool utf8) {
  constexpr std::uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
  auto hasZero = [](std::uint64_t v) { return (v - Ones) & ~v & Highs; };
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, piece + i, 8);
    const std::uint64_t below = (x - 0x20 * Ones) & ~x & Highs;
    const std::uint64_t marks = hasZero(x ^ (Del * Ones)) | (utf8 ? hasZero(x ^ (0xC2 * Ones)) : 0);
    if ((below | marks) && AnyControlByte(piece + i, 8, utf8)) return true;
  }
  return AnyControlByte(piece + i, length - i, utf8);
}

namespace {

// What shows where the character `later` is written over `earlier`: a character underlined
// (either order) is the character, one written over itself is itself, else the later one.
std::string_view Overstruck(std::string_view earlier, std::string_view later) {
  if (later == "_" && earlier != " ") return earlier;
  if (earlier == "_" && later != " ") return later;
  return later;
}

}  // namespace

bool TVisibleText::InSequence(unsigned char c) {
  switch (State) {
    case TState::Escape:
      if (c == '[') State = TState::Csi;
      else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') State = TState::String;
      else if (c >= 0x30 && c <= 0x7E) State = TState::Text;  // the final byte
      else if (c < 0x20 || c > 0x2F) return State = TState::Text, false;  // a lone ESC
      return true;  // an intermediate byte, or the sequence goes on
    case TState::Csi:
      if (c >= 0x40 && c <= 0x7E) State = TState::Text;
      else if (c < 0x20 || c > 0x3F) return State = TState::Text, false;
      return true;
    case TState::String:
      if (c == '\n') return State = TState::Text, false;
      if (c == Bel) State = TState::Text;
      else if (c == Esc) State = TState::StringEscape;
      return true;
    case TState::StringEscape:
      if (c == '\n') return State = TState::Text, false;
      State = c == '\\' ? TState::Text : c == Esc ? TState::StringEscape : TState::String;
      return true;
    case TState::Text:
      break;
  }
  return false;
}

void TVisibleText::Put(std::string_view cell) {
  if (Cursor >= Out.size()) {
    Out += cell;
    Cursor = Out.size();
    return;
  }
  std::size_t end = Cursor + 1;
  while (Utf8 && end < Out.size() && IsContinuation(static_cast<unsigned char>(Out[end]))) ++end;
  const std::string shown(Overstruck(std::string_view(Out).substr(Cursor, end - Cursor), cell));
  Out.replace(Cursor, end - Cursor, shown);
  Cursor += shown.size();
}

void TVisibleText::Back() {
  if (Cursor <= LineStart) return;
  --Cursor;
  while (Utf8 && Cursor > LineStart && IsContinuation(static_cast<unsigned char>(Out[Cursor]))) --Cursor;
}

std::size_t TVisibleText::Clean(char* piece, std::size_t length) {
  if (State == TState::Text && !AnyControl(piece, length, Utf8)) return length;
  Out.clear();
  Cursor = LineStart = 0;
  // The character being read: its first byte and its length so far (continuation bytes join it).
  std::size_t cell = 0, cellLength = 0;
  auto flush = [&] {
    if (cellLength) Put(std::string_view(piece + cell, cellLength));
    cellLength = 0;
  };
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(piece[i]);
    if (State != TState::Text && InSequence(c)) continue;
    const bool text = c >= 0x20 ? c != Del : c == '\t';
    if (text && Utf8 && c == 0xC2 && i + 1 < length && static_cast<unsigned char>(piece[i + 1]) <= 0x9F &&
        IsContinuation(static_cast<unsigned char>(piece[i + 1]))) {
      flush();
      ++i;  // a C1 control, U+0080 to U+009F: dropped
      continue;
    }
    if (text && Utf8 && IsContinuation(c) && cellLength) {
      ++cellLength;
      continue;
    }
    flush();
    if (text) {
      cell = i, cellLength = 1;
    } else if (c == 0 || c == '\n') {
      Out += static_cast<char>(c);  // a NUL is where the stored text ends, by the reading rule
      Cursor = Out.size();
      if (c == '\n') LineStart = Cursor;
    } else if (c == Esc) {
      State = TState::Escape;
    } else if (c == Backspace) {
      Back();
    }  // any other control is dropped
  }
  flush();
  std::memcpy(piece, Out.data(), Out.size());
  return Out.size();
}
