// The main window's menu "COMMANDS" and the accelerator table of the same name.
#include "resources/ZubResources.h"

namespace {

// The texts keep their trailing blanks: they are the program's own.
constexpr TMenuItem FileItems[] = {
    {TMenuItemKind::Command, "&Save SigFile ", CM_SAVESIGFILE, {}},
    {TMenuItemKind::Separator, "", 0, {}},
    {TMenuItemKind::Command, "&Get new quote ", CM_GETNEWQUOTE, {}},
    {TMenuItemKind::Separator, "", 0, {}},
    {TMenuItemKind::Command, "&Preview Font ...", CM_PREVIEWFONT, {}},
    {TMenuItemKind::Command, "&Text Options ...", CM_TEXTOPTIONS, {}},
    {TMenuItemKind::Separator, "", 0, {}},
    {TMenuItemKind::Command, "&Open Files Folder", CM_OPENFOLDER, {}},
    {TMenuItemKind::Separator, "", 0, {}},
    {TMenuItemKind::Command, "&Exit  ", CM_EXIT, {}},
};

constexpr TMenuItem BarItems[] = {
    {TMenuItemKind::Popup, "&File   ", 0, FileItems},
    {TMenuItemKind::Command, "&Configure   ", CM_CONFIGURE, {}},
    {TMenuItemKind::Command, "&About   ", CM_ABOUT, {}},
};

// Plain character codes, not virtual keys: Ctrl+S is 19, Ctrl+G is 7.
constexpr TAccelerator CommandKeys[] = {
    {19, CM_SAVESIGFILE},
    {7, CM_GETNEWQUOTE},
};

}  // namespace

const TMenuResource ZubMenus[1] = {{"COMMANDS", BarItems}};
const TAcceleratorTable ZubAccelerators[1] = {{"COMMANDS", CommandKeys}};
