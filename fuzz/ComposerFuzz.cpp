// The composer for every layout and for codes outside 101 to 107: what is drawn and what is
// saved agree line for line, each layout has its number of lines and its widths, a framed line
// holds its stored line whole (its tabs as spaces), and the rows kept between paints draw what
// the composer draws.
// An input is a layout byte (most values one of the seven, the others any 16-bit code, taken
// from the next two bytes), a flags byte, then the address text and the quote text, split at
// the first byte 0x1E, cut into lines as read.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PreviewRows.h"
#include "engine/Signature.h"
#include "fuzz/FuzzSupport.h"
#include "owl/RecordingDC.h"
#include "tests/engine/EngineTest.h"

namespace {

// The block's lines as a loader would store them.
std::size_t Fill(LineList& list, const std::string& text) {
  TLineAppender lines(list);
  std::size_t count = 0;
  for (const std::string& piece : ReferencePieces(text)) {
    const std::string stored = ReferenceStored(piece);
    if (!lines.Append(stored.data(), stored.size())) break;
    ++count;
  }
  return count;
}

// How many lines layout `box` has for p address and q quote lines (both at least one).
std::size_t LayoutLines(int box, std::size_t p, std::size_t q) {
  if (box == BoxRaw) return p + q + 2;
  if (box >= BoxPlusMinus && box <= BoxThreeLines) return p + q + 3;
  return 0;
}

bool Framed(int box) { return box == BoxPlusMinus || box == BoxStar || box == BoxTilde || box == BoxPlate; }

// A line as a terminal shows it, and a stored line as a framed layout holds it: each TAB as the
// spaces to the next multiple of 8 columns, counted from the line's start (single bytes here:
// a column each).
std::string TabsAsSpaces(const char* text, std::size_t length) {
  std::string shown;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] != '\t') shown += text[i];
    else shown.append(8 - shown.size() % 8, ' ');
  }
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  int box = data[0] < 224 ? BoxPlusMinus + data[0] % 7 : static_cast<std::int16_t>(data[1] | data[2] << 8);
  BoxType = static_cast<std::int16_t>(box);
  LeadingNL = static_cast<std::int16_t>(data[3] & 1 ? (data[3] >> 1) - 64 : 0);
  const std::string rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const std::size_t split = rest.find('\x1E');
  FreeLineLists();
  const std::size_t p = Fill(AddressLines, rest.substr(0, split));
  const std::size_t q = split == std::string::npos ? 0 : Fill(QuoteLines, rest.substr(split + 1));

  const std::string sig = FuzzDir() + "/MYSIG.TXT";
  std::snprintf(DataPaths[SignaturePath], sizeof DataPaths[SignaturePath], "%s", sig.c_str());
  TQuoteRecord window;
  window.RecordCount = 1 + data[1];
  window.RecordIndex = data[2] % window.RecordCount;
  // A signature without its address or its quote is never saved: the old file stays.
  const std::string before = "the signature before\r\n";
  WriteBytes(sig, before);
  TRecordingDC dc;
  if (data[3] & 0x80) dc.Metrics = TRecordingDC::MetricsOf(1 + data[1] % 40, data[2] % 5);
  FUZZ_CHECK(ComposeSignature(dc, 1, window), "the save failed");

  const std::vector<std::string> lines = SignatureLines(AddressLines, QuoteLines, box);
  const int w = SignatureWidth(AddressLines, QuoteLines);
  std::string file = LeadingNL ? "\r\n" : "";
  for (const std::string& line : lines) file += line + "\r\n";
  if (p > 0 && q > 0)
    FUZZ_CHECK(ReadBytes(sig) == file, "the saved file is not the layout's lines");
  else
    FUZZ_CHECK(ReadBytes(sig) == before, "a signature without a block was saved");

  // Drawn: the marker, the layout's lines, the record line one row further down, and under it
  // the note of a line wider than 80 columns (single bytes here: a column each, a TAB to the
  // next multiple of 8).
  std::vector<std::string> drawn;
  if (LeadingNL) drawn.push_back(LeadingBlankMarker);
  drawn.insert(drawn.end(), lines.begin(), lines.end());
  drawn.push_back(RecordLine(window));
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, TabsAsSpaces(line.data(), line.size()).size());
  const std::string note = WideLineNote(static_cast<int>(widest));
  FUZZ_CHECK(note.empty() == (widest <= 80), "the wide-line note");
  if (!note.empty()) drawn.push_back(note);
  FUZZ_CHECK(dc.Texts() == drawn, "drawn lines");
  // The rows kept between paints draw the same rows at the same places.
  TRecordingDC kept;
  kept.Metrics = dc.Metrics;
  TPreviewRows(window).Draw(kept);
  FUZZ_CHECK(kept.Calls.size() == dc.Calls.size(), "kept rows: their number");
  for (std::size_t i = 0; i < std::min(kept.Calls.size(), dc.Calls.size()); ++i)
    FUZZ_CHECK(kept.Calls[i].Text == dc.Calls[i].Text && kept.Calls[i].Y == dc.Calls[i].Y,
               "kept row " + std::to_string(i));
  const int height = dc.Metrics ? dc.Metrics->tmHeight + dc.Metrics->tmExternalLeading : 15;
  const std::size_t afterGap = dc.Calls.size() - (note.empty() ? 1 : 2);  // the record line's place
  for (std::size_t i = 0; i < dc.Calls.size(); ++i) {
    const int row = static_cast<int>(i) + (i >= afterGap ? 1 : 0);
    FUZZ_CHECK(dc.Calls[i].X == 10 && dc.Calls[i].Y == 10 + row * height, "row " + std::to_string(i));
  }

  if (p > 0 && q > 0) FUZZ_CHECK(lines.size() == LayoutLines(box, p, q), "line count of " + std::to_string(box));
  if (box < BoxPlusMinus || box > BoxThreeLines) FUZZ_CHECK(lines.empty(), "lines for code " + std::to_string(box));
  if (Framed(box)) {
    std::size_t i = 0;
    for (const std::string& line : lines) FUZZ_CHECK(line.size() == static_cast<std::size_t>(w) + 4, "framed width");
    for (LineList list : {AddressLines, QuoteLines}) {
      ++i;  // the rule above the block
      for (LineList l = list; l; l = l->next(), ++i)
        FUZZ_CHECK(lines[i].substr(2).starts_with(TabsAsSpaces(l->text(), l->length)), "a framed line cut or moved");
    }
  }
  FreeLineLists();
  return 0;
}
