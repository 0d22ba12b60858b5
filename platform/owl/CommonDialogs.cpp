// The file-open and font dialogs: records in, backend run, results and errors out.
#include "owl/CommonDialogs.h"

#include "owl/Layer.h"

#include <cstring>
#include <unistd.h>

namespace {
// Null gives a new empty string rather than null, so InitialDir and DefExt always start as arrays;
// a caller that must keep null apart, as for CustomFilter, tests before calling. The zeroed extra
// byte is the terminator.
char* Copy(const char* text) {
  std::size_t n = text ? std::strlen(text) : 0;
  char* copy = new char[n + 1]();
  if (n) std::memcpy(copy, text, n);
  return copy;
}
}  // namespace

TOpenSaveDialog::TData::TData(DWORD flags, const char* filter, const char* customFilter,
                              const char* initialDir, const char* defExt, int maxPath)
    : Flags(flags), FileName(nullptr), Filter(nullptr),
      CustomFilter(customFilter ? Copy(customFilter) : nullptr), InitialDir(Copy(initialDir)),
      DefExt(Copy(defExt)), MaxPath(maxPath > 0 ? maxPath : 80) {
  // Allocated here and not in the initialiser list, because MaxPath is declared after FileName and
  // so gets its value later.
  FileName = new char[MaxPath]();
  if (filter) {
    // Bars separate the strings; the record keeps them NUL-separated with a second NUL at the end.
    std::size_t n = std::strlen(filter);
    // Two spare zero bytes end the list even when the text lacks a last bar: "A|B" becomes A, NUL,
    // B, NUL, NUL.
    Filter = new char[n + 2]();
    for (std::size_t i = 0; i < n; ++i) Filter[i] = filter[i] == '|' ? '\0' : filter[i];
  }
}

TOpenSaveDialog::TData::~TData() {
  delete[] FileName;
  delete[] Filter;
  delete[] CustomFilter;
  delete[] InitialDir;
  delete[] DefExt;
}

// Walks Filter string by string, each step passing one NUL. An empty string in either place ends
// the walk, so "A|B|C" gives the single pair (A, B).
std::vector<std::pair<std::string, std::string>> TOpenSaveDialog::TData::FilterPairs() const {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!Filter) return pairs;
  const char* p = Filter;
  while (*p) {
    std::string description = p;
    p += description.size() + 1;
    if (!*p) break;  // a description without a pattern ends the list
    std::string pattern = p;
    p += pattern.size() + 1;
    pairs.emplace_back(description, pattern);
  }
  return pairs;
}

// Holds `data` by reference and Execute writes the results into it, so it must outlive the dialog.
TFileOpenDialog::TFileOpenDialog(TWindow* parent, TOpenSaveDialog::TData& data, TResId,
                                 const char* title, TModule* module)
    : TWindow(parent, title ? title : "Open", module), Data(data) {}

int TFileOpenDialog::Execute() {
  TBackend& backend = Layer::Backend();
  TFileRequest request;
  request.Title = GetTitle();
  request.Filters = Data.FilterPairs();
  // From one-based to zero-based: 0 and 1 both give 0, 3 gives 2. An index past the last pair
  // falls back to the first.
  request.FilterIndex = Data.FilterIndex > 1 ? Data.FilterIndex - 1 : 0;
  if (request.FilterIndex >= static_cast<int>(request.Filters.size())) request.FilterIndex = 0;
  request.StartFile = Data.FileName;
  request.InitialDir = Data.InitialDir ? Data.InitialDir : "";
  request.PathMustExist = (Data.Flags & OFN_PATHMUSTEXIST) != 0;
  request.FileMustExist = (Data.Flags & OFN_FILEMUSTEXIST) != 0;
  request.FoldersToo = Data.FoldersToo;
  request.Flags = Data.Flags;
  Data.Error = 0;
  // The backend is still called, for the message it prints; its result is not needed.
  if (!backend.Shows()) {
    backend.FileOpen(GetParent(), request);
    Data.Error = CDERR_NOBACKEND;
    return IDCANCEL;
  }
  int result = backend.FileOpen(GetParent(), request);
  // As the platform's dialog did: the current directory follows the user's browsing.
  if (!request.EndedInDir.empty() && ::chdir(request.EndedInDir.c_str()) != 0) {
    // The folder went away while the dialog was open; the directory stays where it was.
  }
  if (result != IDOK) return IDCANCEL;
  // One byte is kept for the terminator: a MaxPath of 80 takes at most 79 bytes. FileName and
  // FilterIndex are written only after this test.
  if (request.Chosen.size() > static_cast<std::size_t>(Data.MaxPath - 1)) {
    Data.Error = FNERR_BUFFERTOOSMALL;  // never store a cut path
    return IDCANCEL;
  }
  std::memcpy(Data.FileName, request.Chosen.c_str(), request.Chosen.size() + 1);
  Data.FilterIndex = request.ChosenFilter + 1;
  return IDOK;
}

TChooseFontDialog::TChooseFontDialog(TWindow* parent, TData& data, TResId, const char* title,
                                     TModule* module)
    : TWindow(parent, title ? title : "Font", module), Data(data) {}

int TChooseFontDialog::Execute() {
  TBackend& backend = Layer::Backend();
  TFontRequest request;
  request.Flags = Data.Flags;
  request.Initial = Data.LogFont;
  request.Color = Data.Color;
  Data.Error = 0;
  // Called before the Shows test so that the console can print its message. A user's cancel leaves
  // Error at 0, which tells it from a missing display.
  int result = backend.ChooseFont(GetParent(), request);
  if (!backend.Shows()) {
    Data.Error = CDERR_NOBACKEND;
    return IDCANCEL;
  }
  if (result != IDOK) return IDCANCEL;
  Data.LogFont = request.Chosen;
  // Tenths of a point: 12 points arrive as 120.
  Data.PointSize = static_cast<std::int16_t>(request.PointSizeTenths);
  return IDOK;
}
