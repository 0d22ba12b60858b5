// The program's resources as data: dialog templates, menus, accelerator tables and icons,
// and how a resource library makes them known to the layer.
//
// How resources are registered (the stand-in for linking a compiled resource file): the
// resource library defines one TResourceSet and a static TResourceRegistrar object in a
// source file of an OBJECT library (or any object file linked into the executable), e.g.
//
//   static const TDialogItem AboutItems[] = {
//     {TDialogItemKind::DefPushButton, IDOK, "OK", 105, 76, 50, 14, WS_TABSTOP},
//     {TDialogItemKind::Icon, -1, "ZUBICON", 9, 10, 18, 20, 0}, ...};
//   static const TDialogTemplate Dialogs[] = {{"ABOUTDLG", "About ZUB ...", 11, 23, 164, 98,
//     WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, "MS Sans Serif", 8, AboutItems}, ...};
//   static const TResourceSet Set{Dialogs, Menus, Accels, Icons};
//   static const TResourceRegistrar Registrar(Set);
//
// The registrar runs before main and adds the set to TModule's table; TModule::Register does
// the same explicitly (tests use it to register templates of their own). Resources are found
// by name, case-sensitively; the data is referenced, never copied, so it must be static.
#pragma once

#include "owl/OwlTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

// One control of a dialog template. Items in template order, which is also the tab order.
enum class TDialogItemKind {
  PushButton,     // "Browse", "Cancel"
  DefPushButton,  // the default push button, pressed by Enter
  AutoRadioButton,
  AutoCheckBox,
  Edit,           // single line; WS_BORDER draws a frame; scrolls sideways while typing
  LeftText,       // static text, left aligned
  CenterText,     // static text, centred
  BlackFrame,     // a rectangle drawn in the window frame colour
  Icon,           // Text names an icon resource
};

struct TDialogItem {
  TDialogItemKind Kind;
  int Id;            // control number; -1 for controls nobody addresses
  const char* Text;  // Windows-1252 bytes; "" for none; "&" marks a mnemonic
  int X, Y, W, H;    // dialog units
  DWORD Style;       // WS_TABSTOP, WS_GROUP (starts a group: radio buttons group up to the next), ES_AUTOHSCROLL, WS_BORDER ...
  // What a screen reader calls the control where its text alone does not tell it from another
  // (three buttons all "Browse"); null: its text, or for a field the text label before it.
  const char* AccessibleName = nullptr;
  // What the control is for, in a sentence: its tooltip and its accessible description; null:
  // none.
  const char* Description = nullptr;
};

struct TDialogTemplate {
  const char* Name;     // resource name, e.g. "OPTDIALOG"
  const char* Caption;  // window title
  int X, Y, W, H;       // dialog units
  DWORD Style;          // window style bits (WS_CAPTION, WS_SYSMENU, DS_MODALFRAME ...)
  const char* FontFace; // e.g. "MS Sans Serif"; fontconfig substitutes a face that exists
  int FontPoints;       // e.g. 8
  std::span<const TDialogItem> Items;
};

// A menu: a tree of items. A popup has children; a separator has neither text nor command.
enum class TMenuItemKind { Command, Popup, Separator };

struct TMenuItem {
  TMenuItemKind Kind;
  const char* Text;   // exact text, "&" before the mnemonic, trailing blanks kept
  int Command;        // command number for Command items, 0 otherwise
  std::span<const TMenuItem> Children;  // items of a Popup
};

struct TMenuResource {
  const char* Name;  // e.g. "COMMANDS"
  std::span<const TMenuItem> Bar;  // the items of the menu bar, left to right
};

// An accelerator: a plain character code (Ctrl+S is 19, Ctrl+G is 7) that sends a command.
struct TAccelerator {
  int CharCode;
  int Command;
};

struct TAcceleratorTable {
  const char* Name;
  std::span<const TAccelerator> Entries;
};

// One more picture of an icon, at another size: a PNG file's bytes.
struct TIconImage {
  int Size;  // width and height in pixels
  const unsigned char* Png;
  std::size_t Bytes;
};

// An icon: 32 x 32 pixels in 16 colours. Pixels row by row from the top, one palette index
// (0..15) per byte; Palette entries are COLORREF (0x00BBGGRR). Mask: a pixel is transparent
// when its index equals TransparentIndex (-1: none). Images: the same picture at the sizes
// today's desktops ask for (task switchers, HiDPI screens); a window is given all of them.
struct TIconResource {
  static constexpr int Size = 32;
  const char* Name;  // e.g. "ZUBICON"
  COLORREF Palette[16];
  const std::uint8_t* Pixels;  // Size * Size indices
  int TransparentIndex;
  std::span<const TIconImage> Images = {};
};

// Everything one resource library holds. Empty spans are fine.
struct TResourceSet {
  std::span<const TDialogTemplate> Dialogs;
  std::span<const TMenuResource> Menus;
  std::span<const TAcceleratorTable> Accelerators;
  std::span<const TIconResource> Icons;
};

// Registers a set at static-initialisation time (see the top of this file).
class TResourceRegistrar {
public:
  explicit TResourceRegistrar(const TResourceSet& set);
};
