// The template of the Text options dialog, "TEXTDIALOG", made from the rows of the text
// settings: a label and an edit for each number, a label and a group of radio buttons for
// each choice, then OK and Cancel. A new row shows in the dialog without a line of its own.
#pragma once

#include <cstddef>

#include "owl/ResourceTypes.h"

inline constexpr char TextOptionsName[] = "TEXTDIALOG";
inline constexpr char TextOptionsCaption[] = "Text options";

// The template, made once and registered with the program's module under TextOptionsName.
const TDialogTemplate& TextOptionsTemplate();

// The control of row `row` of the table: its edit, or the radio button of choice `choice`.
int TextSettingControl(std::size_t row, std::size_t choice = 0);
