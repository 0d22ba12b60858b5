// Every number the program gives a command or a control, named once for the resources, the
// options dialog, the main window and the tests: the menu's commands, the main window's
// private command, and the options dialog's controls. The layout choices are numbered with
// the layout codes themselves (engine/LayoutCodes.h).
#pragma once

#include "engine/LayoutCodes.h"

// Commands of the menu "COMMANDS".
constexpr int CM_EXIT = 150;
constexpr int CM_PREVIEWFONT = 151;
constexpr int CM_SAVESIGFILE = 152;
constexpr int CM_GETNEWQUOTE = 153;
constexpr int CM_CONFIGURE = 154;
constexpr int CM_ABOUT = 155;
constexpr int CM_TEXTOPTIONS = 156;  // the Text Options dialog
constexpr int CM_OPENFOLDER = 157;   // opens the directory ZUB's files live in
// Posted by a paint whose save failed or was refused (no address or no quote loaded): the main
// window shows the message once the paint has ended. No menu item carries it.
constexpr int CM_SAVEFAILED = 199;

// Controls of the template "OPTDIALOG" besides the layout choices (101 to 107).
constexpr int IDC_ADDRESSEDIT = 120;
constexpr int IDC_QUOTESEDIT = 121;
constexpr int IDC_SIGNATUREEDIT = 122;
constexpr int IDC_AUTOSPACE = 123;
constexpr int IDC_BROWSEADDRESS = 130;
constexpr int IDC_BROWSEQUOTES = 131;
constexpr int IDC_BROWSESIGNATURE = 132;
constexpr int IDC_OK = 140;  // the options dialog's OK: not IDOK
constexpr int IDC_TEXTOPTIONS = 141;  // opens the Text Options dialog
constexpr int IDC_FILESDIR = 142;     // names the directory the files live in

// Controls of the Text Options dialog, made from the rows of the text settings: row r has the
// numbers from IDC_TEXTSETTINGS + r * IDC_TEXTSETTINGSTEP on, its edit or one radio button per
// choice.
constexpr int IDC_TEXTSETTINGS = 200;
constexpr int IDC_TEXTSETTINGSTEP = 10;
