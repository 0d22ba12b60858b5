// What the eye sees of a data file's line: the control rule applied to the pieces a loader
// stores, before they are measured and framed, so that no terminal or mail control reaches
// the signature, the preview or standard output.
//   - an escape sequence is removed whole: CSI (ESC "[") with its parameter and intermediate
//     bytes up to its final byte; OSC (ESC "]") and the other strings (ESC "P", "X", "^", "_")
//     up to BEL or ST (ESC "\"); any other ESC with its intermediate bytes and final byte;
//   - overstrikes are resolved as a terminal shows them: a backspace moves back one character
//     (none at the line's start) and what follows is written over what stands there. Where a
//     character meets an underscore (in either order) the character stays, where it meets
//     itself one stays, and otherwise the later one shows; what a run of backspaces went back
//     over and nothing wrote over stays as it was;
//   - every other C0 control but TAB, and DEL, are dropped, and in UTF-8 text so are the C1
//     controls U+0080 to U+009F. Carriage returns, Ctrl-Z and NUL keep their reading rules: the
//     first two never get here, and a NUL still ends the stored text.
// A sequence never runs past the end of its line: an ESC or a string left open there ends with
// it, and the next line is read afresh. A piece of a long line is a line of its own for the
// overstrikes, as it is stored: a backspace never reaches back into the piece before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether the `length` bytes at `piece` may hold anything the rule acts on: a control
// character but TAB and the line feed, DEL, or in UTF-8 text (`utf8`) the lead byte 0xC2 of a C1
// control; false says for certain that they hold none.
bool AnyControl(const char* piece, std::size_t length, bool utf8);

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

  // Takes the byte `c` in the state of a sequence; false when it ends a sequence without
  // belonging to it, and is to be taken again as text.
  bool InSequence(unsigned char c);
  // Writes one character (its bytes) where the cursor stands, over what stands there.
  void Put(std::string_view cell);
  // Moves the cursor back one character, not past the line's start.
  void Back();

  bool Utf8;
  TState State = TState::Text;
  std::string Out;          // the piece as it is shown, made afresh for each piece
  std::size_t Cursor = 0;   // where the next character is written in Out
  std::size_t LineStart = 0;
};
