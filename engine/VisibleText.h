// What the eye sees of a data file's line: the control rule applied to the pieces a loader
// stores, before they are measured and framed, so that no terminal or mail control reaches
// the signature, the preview or standard output.
//   - an escape sequence is removed whole: CSI (ESC "[") with its parameter and intermediate
//     bytes up to its final byte; OSC (ESC "]") and the other strings (ESC "P", "X", "^", "_")
//     up to BEL or ST (ESC "\"); any other ESC with its intermediate bytes and final byte;
//   - a backspace overstrike keeps the character that shows: "x BS y" gives "y", and an
//     underline, "_ BS x" or "x BS _", gives "x";
//   - every other C0 control but TAB, and DEL, are dropped, and in UTF-8 text so are the C1
//     controls U+0080 to U+009F. Carriage returns, Ctrl-Z and NUL keep their reading rules: the
//     first two never get here, and a NUL still ends the stored text.
// A sequence never runs past the end of its line: an ESC or a string left open there ends with
// it, and the next line is read afresh.
#pragma once

#include <cstddef>
#include <cstdint>

class TVisibleText {
public:
  // For a file of UTF-8 text (`utf8`) or single bytes.
  explicit TVisibleText(bool utf8) : Utf8(utf8) {}

  // Applies the rule to the `length` bytes of the next piece of the file, in place, and returns
  // the length left. A sequence cut by the end of a piece goes on in the next one; a piece that
  // ends with a line feed ends its line.
  std::size_t Clean(char* piece, std::size_t length);

private:
  enum class TState : std::uint8_t { Text, Escape, Csi, String, StringEscape };

  // Takes one byte of text (no escape or control), resolving a pending overstrike.
  void PutText(char* piece, std::size_t& out, unsigned char c);
  // Takes the byte `c` in the state of a sequence; false when it ends a sequence without
  // belonging to it, and is to be taken again as text.
  bool InSequence(unsigned char c);

  bool Utf8;
  TState State = TState::Text;
  bool Overstrike = false;        // a backspace follows the last character put
  std::size_t LastStart = 0;      // where that character begins in the piece
  bool HaveLast = false;          // there is a last character in this piece
};
