// Window styles, control styles, button states and common-dialog codes the layer uses, on top
// of the shared Windows subset (WinTypes.h).
#pragma once

#include "win/WinTypes.h"

#include <cstdint>

// Window and dialog styles (template style bits).
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD ES_LEFT = 0x00000000;
constexpr DWORD ES_AUTOHSCROLL = 0x00000080;
constexpr DWORD SS_LEFT = 0x00000000;
constexpr DWORD SS_CENTER = 0x00000001;
// A static text on one line that, when it is too long for its place, is shortened in the middle
// ("Files in /home/ada/…/zub"); its whole text stays its tooltip and what a screen reader reads.
constexpr DWORD SS_PATHELLIPSIS = 0x00008000;

// Button check states (GetCheck / SetCheck).
constexpr UINT BF_UNCHECKED = 0;
constexpr UINT BF_CHECKED = 1;

// Message-box icons besides MB_ICONSTOP (WinTypes.h); only MB_OK buttons are offered.
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;

// Window messages the layer understands in PostMessage.
constexpr UINT WM_COMMAND = 0x0111;

// Common-dialog extended errors (TData::Error).
constexpr DWORD CDERR_NOBACKEND = 0x0001;        // no display: nothing could be shown
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;   // the chosen path does not fit FileName
constexpr DWORD CFERR_NOFONTS = 0x2001;

// A resource named by text (the program names every resource), as the class library's TResId.
using TResId = const char*;

// A rectangle in client coordinates (Paint's update rectangle).
struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Message parameters of PostMessage.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
// A device-context handle as the font dialog's record holds it (always none here).
using HDC = void*;

// A colour as the class library's TColor: 0x00BBGGRR.
struct TColor {
  COLORREF Value = 0;
  constexpr TColor() = default;
  constexpr TColor(COLORREF value) : Value(value) {}
  constexpr operator COLORREF() const { return Value; }
  static constexpr COLORREF Black = 0x000000;
};

// File dialog flags besides OFN_PATHMUSTEXIST (WinTypes.h).
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
