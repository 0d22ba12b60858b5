// The seven signature layouts, and the composer that draws the signature onto a surface and
// writes it to the signature file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LayoutCodes.h"
#include "engine/LineList.h"
#include "engine/QuoteRecord.h"
#include "owl/DC.h"


// The preview's marker for the leading blank line; never written to the file.
extern const char LeadingBlankMarker[];

// Appends `count` copies of `c` to `line`; nothing for a count of 0 or less.
void AppendFill(std::string& line, char c, int count);

// W: the greatest width of any line of the two lists taken together (0 when both are empty),
// in display columns of the signature's text (single bytes: one column each).
int SignatureWidth(LineList address, LineList quote);

// Takes one line of a layout; the text lasts only for the call.
using TLineSink = std::function<void(std::string_view)>;

// Hands the lines of layout `boxType` for the two blocks to `sink`, in order, each as many
// bytes as it needs (a framed line of a long stored line is never cut). An empty block adds
// no lines; a code outside 101 to 107 gives no lines. The lines are in the signature's text
// (SignatureIsUtf8, see TextCharset.h): in UTF-8 the frames count display columns and the
// framed layouts expand tabs; with WrapWidth set the quote lines are wrapped to it.
void ForEachSignatureLine(LineList address, LineList quote, int boxType, const TLineSink& sink);
// Where a line of a layout stands, so that the layout can be walked again from that line: the
// layout's step (a rule, or a block), and in a block the stored line and which of its shown
// lines (a wrapped line has several). The first line's place is {}.
struct TLayoutPlace {
  const LineNode* Node = nullptr;
  int Step = 0;
  int Shown = 0;
};
// Takes one line of a layout and its place; false when no more lines are wanted.
using TPlacedLineSink = std::function<bool(std::string_view line, const TLayoutPlace& place)>;
class TShownLines;
// The lines of ForEachSignatureLine from the one at `from` on, each with its place, until
// `sink` returns false: the lines before it are not made. `shown` holds the blocks as made for
// `boxType`, measured once for any number of walks.
void WalkSignatureLines(const TShownLines& shown, int boxType, const TLayoutPlace& from, const TPlacedLineSink& sink);
// The same lines, collected, for checks that compare a whole layout; the program itself takes
// them one at a time and never holds a whole signature.
std::vector<std::string> SignatureLines(LineList address, LineList quote, int boxType);

// The preview's closing line naming the chosen record, how many records fit the limits when
// MaxLines or MaxColumns is set ("(M fit)"; "(M match)" with words: those that hold the words
// and fit), and, with a directory as QuoteData, the file it came from; never written to the
// file. Without a quote read, it says so instead.
inline constexpr const char* NoQuoteRecordLine = "    < ... no quote read ... >";
std::string RecordLine(const TQuoteRecord& window);
// A file name's (or the Match words') bytes in the signature's text, as the record line and
// the AUTO report show them: bytes that are no UTF-8 taken for Windows-1252, and control
// characters as "?", so that no name steers what shows it.
std::string ShownFileName(const std::string& name);
// The preview's line under it when no record fits the limits or holds the words; "" otherwise.
std::string NoneFitsLine(const TQuoteRecord& window);

// The block a signature cannot do without that is empty (the address lines first): a start-up
// that could not load its data, or a new quote drawn from files that have gone.
enum class TMissingBlock { None, Address, Quote };
TMissingBlock MissingBlock();
// The preview's note under the record line when the widest line is wider than mail readers
// show without wrapping (80 columns); "" otherwise. Never written to the file.
std::string WideLineNote(int widest);

// The rows of the preview, in order: the leading-blank marker when LeadingNL is set, the
// layout's lines of AddressLines, QuoteLines and BoxType, an empty row, the record line, and
// the notes under it when there are any (no quote fits the limits, a line too wide). The rows are in the signature's text
// (SignatureIsUtf8); each lasts only for its call, with its display columns where they were
// counted (the layout's lines), else -1. What the window draws and what a screen reader reads
// of it come from here.
enum class TPreviewRow { Marker, Signature, Gap, Record, Note };
using TPreviewSink = std::function<void(std::string_view text, TPreviewRow row, int columns)>;
void ForEachPreviewLine(const TQuoteRecord& window, const TPreviewSink& sink);
// The rows of ForEachPreviewLine under the layout's lines, for a signature whose widest line
// takes `widest` columns: the empty row, the record line and the notes.
void ForEachPreviewTail(const TQuoteRecord& window, int widest, const TPreviewSink& sink);

// The preview's rows stand at x = PreviewMargin from y = PreviewMargin, one line height apart:
// the surface's text height and external leading, 15 when it has no text metrics. The text
// height alone goes to `textHeight` when asked for (-1 without metrics).
inline constexpr int PreviewMargin = 10;
int PreviewLineHeight(const TDC& dc, int* textHeight = nullptr);
// Draws one preview row at y: a layout's line with its columns, the others as text; the empty
// row draws nothing.
void DrawPreviewRow(TDC& dc, int y, std::string_view text, TPreviewRow row, int columns);

// The signature of AddressLines, QuoteLines and BoxType as a file holds it, one line at a time
// with `lineEnd` after each: an empty line first when LeadingNL is set, then the layout's
// lines. Each line is made once and handed on; none is kept.
void ForEachSignatureFileLine(std::string_view lineEnd, const TLineSink& sink);

// The most a signature may hold, its line ends included: 32 MiB. Every line of a framed layout
// is padded to the widest, so one long line beside millions of empty ones would frame to
// gigabytes; such a signature is refused whole, never written or printed.
constexpr std::uint64_t SignatureLimit = std::uint64_t{32} << 20;
inline constexpr const char* SignatureTooLargeText = "Signature too large (more than 32 MiB)";
// Whether the signature file's bytes (line ends as LineEnds names) would pass SignatureLimit,
// found by composing them once without keeping any: for files that cannot take back what
// they were given (a named pipe, a device), asked before their first byte.
bool SignatureTooLarge();

// Why a save failed: the signature passed SignatureLimit, or the file could not be written,
// for the system's Reason ("Permission denied").
struct TSaveFailure {
  bool TooLarge = false;
  std::string Reason;
};

// Draws the signature of AddressLines and QuoteLines in the layout BoxType at x = 10 from
// y = 10, one row per line of the surface's line height (15 when it has no text metrics):
// the leading-blank marker when LeadingNL is set, the layout's lines, an empty row and the
// record line, the note that no quote fits when none does, and the wide-line note for a signature wider than 80 columns; the surface is
// told which text the lines are in (SetTextCodePage). With `save` not 0 it also replaces the
// signature file (DataPaths[SignaturePath]) with an empty line when LeadingNL is set and then
// the layout's lines, each ending in the line end LineEnds names (CR LF or LF), written
// through one buffer as they are drawn, and counted: the line that takes the signature past
// SignatureLimit is never written, and the save is abandoned there. The file is replaced whole
// or not at all. Returns false only when a requested save failed, saying why in `why` when
// given: the drawing stands whatever happened to the file, and the old file is left as it was
// (a signature past SignatureLimit never reaches it). While a block is missing (MissingBlock) nothing is saved and the file is not
// touched: the caller says why, as the start-up did.
bool ComposeSignature(TDC& dc, int save, const TQuoteRecord& window, TSaveFailure* why = nullptr);
