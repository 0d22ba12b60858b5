// The layer tests' resources, registered explicitly (TModule::Register).
#include "tests/owl/TestResources.h"

#include "owl/Module.h"

#include <array>

namespace {

// Lays out one dialog, one menu, one accelerator table and one icon as constant tables, and
// gathers them in a single set for the module layer. RegisterTestResources hands that set over on
// its first call and does nothing on later ones, so every fixture can call it. Tests then open the
// resources by name, such as "TESTDLG" or "TESTMENU".
constexpr DWORD Child = WS_CHILD | WS_VISIBLE;

// Order matters: by the Windows dialog rules a group runs from one WS_GROUP item to the next.
// Alpha, Beta and Gamma form one group, the two Others the second, and the label's WS_GROUP ends
// that one.
constexpr TDialogItem TestItems[] = {
    {TDialogItemKind::AutoRadioButton, AlphaRadio, "Alpha", 10, 10, 50, 12, Child | WS_GROUP | WS_TABSTOP},
    {TDialogItemKind::AutoRadioButton, BetaRadio, "Beta", 10, 22, 50, 12, Child},
    {TDialogItemKind::AutoRadioButton, GammaRadio, "Gamma", 10, 34, 50, 12, Child},
    {TDialogItemKind::AutoRadioButton, OtherARadio, "Other A", 70, 10, 50, 12, Child | WS_GROUP},
    {TDialogItemKind::AutoRadioButton, OtherBRadio, "Other B", 70, 22, 50, 12, Child},
    {TDialogItemKind::LeftText, -1, "&Name", 10, 50, 40, 8, Child | WS_GROUP},
    {TDialogItemKind::Edit, LimitedEdit, "", 10, 60, 100, 12, Child | WS_BORDER | WS_TABSTOP},
    {TDialogItemKind::Edit, ScrollingEdit, "", 10, 76, 100, 12, Child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {TDialogItemKind::Edit, NarrowEdit, "", 120, 76, 30, 12, Child | WS_BORDER | WS_TABSTOP},
    {TDialogItemKind::AutoCheckBox, CheckControl, "Check", 120, 50, 50, 12, Child | WS_TABSTOP},
    {TDialogItemKind::DefPushButton, AcceptButton, "Accept", 130, 10, 50, 14, Child | WS_TABSTOP},
    {TDialogItemKind::PushButton, IDCANCEL, "Cancel", 130, 28, 50, 14, Child | WS_TABSTOP},
    {TDialogItemKind::PushButton, IDOK, "OK", 130, 92, 50, 14, Child | WS_TABSTOP},
    {TDialogItemKind::BlackFrame, -1, "", 5, 5, 120, 45, Child},
    {TDialogItemKind::CenterText, -1, "Centre", 10, 92, 100, 8, Child},
    {TDialogItemKind::Icon, -1, "TESTICON", 150, 110, 18, 20, Child},
};

constexpr TDialogTemplate Dialogs[] = {
    {"TESTDLG", "Test Dialog", 10, 10, 190, 140,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "MS Sans Serif", 8, TestItems},
};

// The trailing spaces belong to the texts; the menu test compares them exactly.
constexpr TMenuItem FileItems[] = {
    {TMenuItemKind::Command, "&Save ", TestSave, {}},
    {TMenuItemKind::Separator, nullptr, 0, {}},
    {TMenuItemKind::Command, "&Exit  ", TestExit, {}},
};
constexpr TMenuItem BarItems[] = {
    {TMenuItemKind::Popup, "&File   ", 0, FileItems},
    {TMenuItemKind::Command, "&About   ", TestAbout, {}},
};
constexpr TMenuResource Menus[] = {{"TESTMENU", BarItems}};

// Control codes count letters: 19 is Ctrl+S and 7 is Ctrl+G, and the accelerator test expects them
// in this order.
constexpr TAccelerator AccelEntries[] = {{19, TestSave}, {7, TestNew}};
constexpr TAcceleratorTable Accels[] = {{"TESTACC", AccelEntries}};

constexpr std::array<std::uint8_t, 32 * 32> IconPixels = [] {
  std::array<std::uint8_t, 32 * 32> pixels{};
  // Starting at 32 skips the 32 pixels of row 0, so index 12 fills rows 1 to 31.
  for (int i = 32; i < 32 * 32; ++i) pixels[i] = 12;  // row 0 stays index 0 (transparent)
  return pixels;
}();

const TIconResource Icons[] = {
    {"TESTICON",
     {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0x808080,
      0xFF0000, 0x00FF00, 0xFFFF00, TestIconBody, 0xFF00FF, 0x00FFFF, 0xFFFFFF},
     IconPixels.data(), 0},
};

const TResourceSet TestSet{Dialogs, Menus, Accels, Icons};

}  // namespace

const TDialogTemplate& TestDialogTemplate() { return Dialogs[0]; }

void RegisterTestResources() {
  static bool done = false;
  if (!done) TModule::Register(TestSet);
  // Set after the call, so a registration that throws is tried again next time.
  done = true;
}
