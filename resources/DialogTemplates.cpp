// The dialog templates "OPTDIALOG" (the options dialog) and "ABOUTDLG" (the About box).
// Positions and sizes are dialog units; the item order is the tab order.
#include "resources/ZubResources.h"

namespace {

constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
constexpr DWORD PathEdit = Child | WS_BORDER | WS_TABSTOP;  // no ES_AUTOHSCROLL

constexpr DWORD OptDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
static_assert(OptDialogStyle == 0x90C800C0);

// The dialog is 16 units taller than it first was, for the line naming where the files live.
// The seven layout choices form one group, from 101 to 107; "Plate" stands above "Raw".
constexpr TDialogItem OptItems[] = {
    {TDialogItemKind::AutoRadioButton, BoxPlusMinus, "PlusMinus Box", 12, 13, 66, 12, Child | WS_GROUP},
    {TDialogItemKind::AutoRadioButton, BoxStar, "Star Box", 12, 25, 66, 12, Child},
    {TDialogItemKind::AutoRadioButton, BoxTilde, "Tilde Box", 12, 37, 53, 12, Child},
    {TDialogItemKind::AutoRadioButton, BoxPlate, "Plate", 12, 49, 38, 12, Child},
    {TDialogItemKind::AutoRadioButton, BoxRaw, "Raw", 12, 61, 38, 12, Child},
    {TDialogItemKind::AutoRadioButton, BoxTwoLines, "2 Lines", 83, 13, 40, 12, Child},
    {TDialogItemKind::AutoRadioButton, BoxThreeLines, "3 Lines", 83, 25, 40, 12, Child},
    {TDialogItemKind::LeftText, -1, "Address File", 8, 84, 58, 8, Child | SS_LEFT | WS_GROUP},
    {TDialogItemKind::Edit, IDC_ADDRESSEDIT, "", 8, 93, 147, 12, PathEdit},
    {TDialogItemKind::LeftText, -1, "Quotes File", 8, 110, 60, 8, Child | SS_LEFT | WS_GROUP},
    {TDialogItemKind::Edit, IDC_QUOTESEDIT, "", 8, 119, 147, 12, PathEdit},
    {TDialogItemKind::LeftText, -1, "Signature File", 8, 136, 60, 8, Child | SS_LEFT | WS_GROUP},
    {TDialogItemKind::Edit, IDC_SIGNATUREEDIT, "", 8, 145, 147, 12, PathEdit},
    {TDialogItemKind::PushButton, IDC_BROWSEADDRESS, "Browse", 162, 92, 35, 14, Child | WS_TABSTOP, "Browse for the address file"},
    {TDialogItemKind::PushButton, IDC_BROWSEQUOTES, "Browse", 162, 118, 35, 14, Child | WS_TABSTOP, "Browse for the quotes file"},
    {TDialogItemKind::PushButton, IDC_BROWSESIGNATURE, "Browse", 162, 144, 35, 14, Child | WS_TABSTOP, "Browse for the signature file"},
    {TDialogItemKind::DefPushButton, IDC_OK, "OK", 148, 10, 50, 14, Child | WS_TABSTOP},
    {TDialogItemKind::PushButton, IDCANCEL, "Cancel", 148, 28, 50, 14, Child | WS_TABSTOP},
    {TDialogItemKind::BlackFrame, -1, "", 8, 10, 129, 67, Child},
    {TDialogItemKind::AutoCheckBox, IDC_AUTOSPACE, "AutoSpace", 151, 67, 51, 12, Child | WS_TABSTOP},
    // Added after the original controls, so that their tab order stays as it was.
    {TDialogItemKind::PushButton, IDC_TEXTOPTIONS, "Text Options ...", 148, 46, 54, 14, Child | WS_TABSTOP},
    {TDialogItemKind::LeftText, IDC_FILESDIR, "", 8, 163, 192, 16, Child | SS_LEFT | SS_PATHELLIPSIS | WS_GROUP},
};

constexpr DWORD AboutStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;

constexpr TDialogItem AboutItems[] = {
    {TDialogItemKind::DefPushButton, IDOK, "OK", 105, 76, 50, 14, Child | WS_TABSTOP},
    {TDialogItemKind::Icon, -1, "ZUBICON", 9, 10, 18, 20, Child},
    {TDialogItemKind::CenterText, -1, "Quillmate", 37, 13, 114, 8, Child | SS_CENTER},
    {TDialogItemKind::CenterText, -1, "Version 0.9", 37, 22, 114, 8, Child | SS_CENTER},
    {TDialogItemKind::CenterText, -1, "(quotes and bugs welcome)", 37, 30, 114, 8, Child | SS_CENTER},
};

}  // namespace

const TDialogTemplate ZubDialogs[2] = {
    {"OPTDIALOG", "ZUB Configuration", 13, 24, 208, 182, OptDialogStyle, "MS Sans Serif", 8, OptItems},
    {"ABOUTDLG", "About ZUB ...", 11, 23, 164, 98, AboutStyle, "MS Sans Serif", 8, AboutItems},
};
