// The program's icon "ZUBICON": a sheet of writing with a red quill, 32 x 32 in 16 colours.
#include "resources/ZubResources.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

// The picture, one letter per pixel:
//   . background (transparent)   K black   M maroon   N navy   S silver
//   G grey   R red   Y yellow   W white
constexpr std::string_view Picture[TIconResource::Size] = {
    "................................",
    ".............................YY.",
    "...........................MYYM.",
    "..KKKKKKKKKKKKKKK.........MYYR..",
    "..KWWWWWWWWWWWWWKK.......MRYRM..",
    "..KWWWWWWWWWWWWWKSK.....MRYYRM..",
    "..KWWWWWWWWWWWWWKSSK..MMRYYRMM..",
    "..KWWWWWWWWWWWWWKSSSKMMRYYMRM...",
    "..KWWNNNNNNNNNNWKKKKKMRYYRMRM...",
    "..KWWWWWWWWWWWWWWWWWMRYYRRMM....",
    "..KWWWWWWWWWWWWWWWWMRYYMRRMM....",
    "..KWWNNNWNNNWNNWNWMRRYRMRRM.....",
    "..KWWWWWWWWWWWWWWWMRYRRRRM......",
    "..KWWWWWWWWWWWWWWMRYRRRRM.......",
    "..KWWNNNNNNNNNNNMRYYRMRM........",
    "..KWWWWWWWWWWWWWMYYRRMM.........",
    "..KWWWWWWWWWWWWMYYMRMMG.........",
    "..KWWNNNNNNNNNWYYRMMWKG.........",
    "..KWWWWWWWWWWWWYMMWWWKG.........",
    "..KWWWWWWWWWWWYMWWWWWKG.........",
    "..KWWNNNNNNNNYNNNNNWWKG.........",
    "..KWWWWWWWWWYYWWWWWWWKG.........",
    "..KWWWWWWWWYYWWWWWWWWKG.........",
    "..KWWWWNNNYYWWWWWWWWWKG.........",
    "..KWWWWWWKYWWWWWWWWWWKG.........",
    "..KWWWWWKKWWWWWWWWWWWKG.........",
    "..KWWWWKKWWWWWWWWWWWWKG.........",
    "..KWWWNKWWWWWWWWWWWWWKG.........",
    "..KWWNNNWWWWWWWWWWWWWKG.........",
    "..KKKKNNKKKKKKKKKKKKKKG.........",
    "...GGGGGGGGGGGGGGGGGGGG.........",
    "................................",
};

// The sixteen colours of the classic display palette, as 0x00BBGGRR.
enum : std::uint8_t {
  // The order is binding: each value is stored as a pixel and must match the position of its
  // colour in the palette of ZubIcons below.
  Black, Maroon, DarkGreen, Olive, Navy, Purple, Teal, Silver,
  Grey, Red, Green, Yellow, Blue, Magenta, Cyan, White
};
// Every pixel with this index turns transparent, so a letter given Teal in IndexOf would vanish
// from the icon. Drawing in teal needs another background first.
constexpr int Background = Teal;  // not used by the picture itself

// Returns -1 for a letter without a colour, which MakePixels turns into an error. A new letter in
// the picture needs its case here.
constexpr int IndexOf(char letter) {
  switch (letter) {
    case '.': return Background;
    case 'K': return Black;
    case 'M': return Maroon;
    case 'N': return Navy;
    case 'S': return Silver;
    case 'G': return Grey;
    case 'R': return Red;
    case 'Y': return Yellow;
    case 'W': return White;
    default: return -1;
  }
}

// Turns the picture into one palette index per byte, row after row from the top. It is evaluated
// while compiling, where reaching a throw stops the build, so a faulty picture never gets into the
// program.
constexpr std::array<std::uint8_t, TIconResource::Size * TIconResource::Size> MakePixels() {
  std::array<std::uint8_t, TIconResource::Size * TIconResource::Size> pixels{};
  for (int y = 0; y < TIconResource::Size; ++y) {
    // Checked before the row is read, so that Picture[y][x] stays within it. A row left out of the
    // picture is an empty view and fails here too.
    if (Picture[y].size() != TIconResource::Size) throw "icon row of the wrong width";
    for (int x = 0; x < TIconResource::Size; ++x) {
      int index = IndexOf(Picture[y][x]);
      if (index < 0) throw "icon letter without a colour";
      // For example, the Y at row 1, column 29 puts 11 (Yellow) at position 1 * 32 + 29 = 61.
      pixels[y * TIconResource::Size + x] = static_cast<std::uint8_t>(index);
    }
  }
  return pixels;
}

// The array has static storage, so the pointer that ZubIcons takes from it stays valid for the
// whole run.
constexpr auto Pixels = MakePixels();

}  // namespace

// The palette follows the enum: entry 11, 0x00FFFF, has red and green full and no blue, which is
// Yellow.
const TIconResource ZubIcons[1] = {{
    "ZUBICON",
    {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
     0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF},
    Pixels.data(),
    Background,
    ZubIconImages,
}};
