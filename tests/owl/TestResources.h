// Resources of the layer's own tests: a dialog with every kind of control, a menu, an
// accelerator table and an icon, registered under names the program does not use.
#pragma once

#include "owl/ResourceTypes.h"

// Colour of the test icon's body (palette index 12) and of its top row (index 0).
constexpr COLORREF TestIconBody = 0x0000FF;  // red
constexpr int TestIconTransparentRow = 0;

// Control numbers of "TESTDLG".
enum TestControl {
  AlphaRadio = 201, BetaRadio = 202, GammaRadio = 203,  // first radio group
  OtherARadio = 211, OtherBRadio = 212,                 // second radio group
  LimitedEdit = 301, ScrollingEdit = 302, NarrowEdit = 303,
  CheckControl = 401, AcceptButton = 501,
};

// Commands of the test menu "TESTMENU" and its accelerator table "TESTACC".
enum TestCommand { TestExit = 150, TestSave = 152, TestNew = 153, TestAbout = 155 };

const TDialogTemplate& TestDialogTemplate();
void RegisterTestResources();
