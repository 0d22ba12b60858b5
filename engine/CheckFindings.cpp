// The words of zub CHECK's findings.
#include "engine/CheckFindings.h"

namespace {

// Pairs each kind of finding with its fixed wording, in one constant table that serves both a
// lookup by kind and a walk over the whole list. Nothing ties the table to the enum when
// compiling, so a new kind needs its row added here by hand.
constexpr TCheckFindingRow Rows[] = {
    {TCheckFinding::SettingsUnusable, "the settings file cannot be used"},
    {TCheckFinding::UnknownKey, "unknown key in [Config]"},
    {TCheckFinding::NotANumber, "not a number"},
    {TCheckFinding::OutOfRange, "out of range"},
    {TCheckFinding::NotAChoice, "not one of its values"},
    {TCheckFinding::NoLayout, "no layout (101 to 107): the signature holds neither address nor quote"},
    {TCheckFinding::PathRefused, "path refused"},
    {TCheckFinding::FileUnusable, "cannot be read"},
    {TCheckFinding::NoLines, "no lines"},
    {TCheckFinding::BlockTooLarge, "more than 4 MiB of text: refused"},
    {TCheckFinding::LongLine, "a line longer than 255 characters, cut into lines of its pieces"},
    {TCheckFinding::ControlCharacters, "control characters"},
    {TCheckFinding::NulByte, "a NUL byte: the line ends there"},
    {TCheckFinding::MixedEncoding, "bytes that are not UTF-8 in a file that holds UTF-8: read as Windows-1252"},
    {TCheckFinding::EmptyRecord, "an empty record: drawing it gives no quote"},
    {TCheckFinding::NeverDrawn, "a record of more than 4 MiB: never drawn (\"Quote too large\")"},
    {TCheckFinding::Duplicate, "the same record as an earlier one"},
    {TCheckFinding::StrfileIndex, "strfile index not used"},
    {TCheckFinding::MemberUnusable, "passed over"},
    {TCheckFinding::NotWritable, "cannot be written"},
};

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run.
std::span<const TCheckFindingRow> CheckFindingRows() { return Rows; }

const char* CheckFindingText(TCheckFinding kind) {
  // Matches on Kind, not position, so rows may be reordered freely; were a kind listed twice, the
  // first row would win.
  for (const TCheckFindingRow& row : Rows)
    if (row.Kind == kind) return row.Text;
  // Reached when a kind has no row; callers still get a valid, empty string, not null.
  return "";
}
