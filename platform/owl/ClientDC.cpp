// TClientDC: forwards to the backend's surface for the window's client area.
#include "owl/ClientDC.h"

#include "owl/Layer.h"
#include "owl/NullDC.h"

namespace {

// A window whose display is needed only on demand has, while nothing is shown, a surface that
// neither measures nor draws: drawing off the screen is no reason to load a toolkit.
std::unique_ptr<TDC> SurfaceFor(TWindow& window) {
  if (!Layer::CurrentBackend() && Layer::DisplayOnDemand()) return std::make_unique<TNullDC>();
  return Layer::Backend().ClientSurface(window);
}

}  // namespace

TClientDC::TClientDC(TWindow& window) : Surface(SurfaceFor(window)) {}

TClientDC::~TClientDC() = default;

bool TClientDC::GetTextMetrics(TEXTMETRIC& tm) const { return Surface && Surface->GetTextMetrics(tm); }

bool TClientDC::TextOut(int x, int y, const char* str, int count) {
  return Surface && Surface->TextOut(x, y, str, count);
}

void TClientDC::SelectObject(const TFont& font) {
  if (Surface) Surface->SelectObject(font);
}

int TClientDC::GetTextFace(int count, char* facename) const {
  if (!Surface) {
    if (facename && count > 0) facename[0] = '\0';
    return 0;
  }
  return Surface->GetTextFace(count, facename);
}
