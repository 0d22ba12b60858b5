// The subset of the Windows types, constants and records that ZUB uses, with the
// widths of the 16-bit platform where a stored or exchanged value depends on them.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LPSTR = char*;
using LPCSTR = const char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Dialog and message-box results, message-box flags.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONSTOP = 0x0010;

// Code pages of text handed over for display: the ANSI code page (Windows-1252 here) and UTF-8.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Window messages the program posts.
constexpr UINT WM_CLOSE = 0x0010;

// Common file dialog flags.
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;

// Common font dialog flags and font types.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr WORD SCREEN_FONTTYPE = 0x2000;

// Logical font values.
constexpr int FW_NORMAL = 400;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_DONTCARE = 0;
constexpr int LF_FACESIZE = 32;

// A logical font as the 16-bit platform lays it out: 50 bytes.
struct LOGFONT {
  std::int16_t lfHeight;       // > 0: cell height, < 0: character height, logical units
  std::int16_t lfWidth;
  std::int16_t lfEscapement;
  std::int16_t lfOrientation;
  std::int16_t lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONT) == 50, "LOGFONT is the platform's 50-byte record");

// Metrics of the font selected into a device context, in logical units.
struct TEXTMETRIC {
  std::int16_t tmHeight;
  std::int16_t tmAscent;
  std::int16_t tmDescent;
  std::int16_t tmInternalLeading;
  std::int16_t tmExternalLeading;
  std::int16_t tmAveCharWidth;
  std::int16_t tmMaxCharWidth;
  std::int16_t tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  std::int16_t tmOverhang;
  std::int16_t tmDigitizedAspectX;
  std::int16_t tmDigitizedAspectY;
};

// A colour as 0x00BBGGRR.
using COLORREF = DWORD;
