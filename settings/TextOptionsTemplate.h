// The template of the Text Options dialog, "TEXTDIALOG", made from the rows of the text
// settings: a label and an edit for each number, a label and a group of radio buttons for
// each choice, then OK and Cancel, each row explained by its tooltip. A new row shows in the
// dialog without a line of its own.
#pragma once

#include <cstddef>
#include <string>

#include "owl/ResourceTypes.h"

inline constexpr char TextOptionsName[] = "TEXTDIALOG";
inline constexpr char TextOptionsCaption[] = "Text Options";

// The template, made once and registered with the program's module under TextOptionsName.
const TDialogTemplate& TextOptionsTemplate();

// The control of row `row` of the table: its edit, or the radio button of choice `choice`.
int TextSettingControl(std::size_t row, std::size_t choice = 0);

// What a row does, as the dialog explains it (the tooltip and the accessible description of its
// label and controls): the row's own line, and a number's range.
struct TTextSetting;
std::string TextSettingDescription(const TTextSetting& row);
