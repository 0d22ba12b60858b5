// TWindow and TFrameWindow: ownership of children, creation through the backend, closing,
// invalidation, posted messages and message boxes.
#include "owl/Window.h"

#include "owl/Application.h"
#include "owl/CopyText.h"
#include "owl/Layer.h"

#include <algorithm>
#include <cstring>

// Keeps a tree of window objects in which a parent deletes its children, and passes their changes
// on to whichever backend currently exists. Creation makes the native window, marks the object
// created and then runs SetupWindow; Destroy goes the other way, with CleanupWindow first and the
// backend last. Title, menu, icon and accelerators are stored in the object whether or not a
// backend is there, so a frame made later still gets them through CurrentParams.
TWindow::TWindow(TWindow* parent, const char* title, TModule* module)
    : Parent(parent), Module(module ? module : &TModule::Program()), Title(title ? title : "") {
  if (Parent) Parent->AddChild(this);
}

TWindow::~TWindow() {
  Layer::ForgetWindow(*this);
  DestroyChildren();
  if (Created) {
    if (TBackend* backend = Layer::CurrentBackend()) backend->DestroyWindow(*this);
    Created = false;
  }
  if (Parent) Parent->RemoveChild(this);
}

void TWindow::AddChild(TWindow* child) { Children.push_back(child); }

void TWindow::RemoveChild(TWindow* child) {
  Children.erase(std::remove(Children.begin(), Children.end(), child), Children.end());
}

// Deletes from the back: children added as A, B, C go C, B, A. The list is read afresh on each
// turn, so a child whose destructor deletes a sibling does no harm. Children must have been
// allocated with new.
void TWindow::DestroyChildren() {
  while (!Children.empty()) {
    TWindow* child = Children.back();
    child->Parent = nullptr;  // so that it does not come back to remove itself
    Children.pop_back();
    delete child;
  }
}

void TWindow::SetupWindow() {
  // The children's windows exist with ours (a dialog's controls come from its template).
  for (TWindow* child : Children) {
    if (child->Created) continue;
    // Set before the child's SetupWindow so that IsWindow() already holds inside it; the test
    // above keeps a repeated call from setting a child up twice.
    child->Created = true;
    child->SetupWindow();
  }
}

void TWindow::Paint(TDC&, bool, TRect&) {}

bool TWindow::ReadableLines(UINT&, const TTextLineSink&) const { return false; }

void TWindow::CleanupWindow() {}

// Stops at the first child that refuses, so later ones are not asked; with no children the answer
// is true.
bool TWindow::CanClose() {
  return std::all_of(Children.begin(), Children.end(), [](TWindow* c) { return c->CanClose(); });
}

bool TWindow::Find(TEventInfo& ev) {
  ev.Object = this;
  return false;
}

void TWindow::CloseWindow(int retVal) {
  TApplication* app = GetApplication();
  bool mayClose = (app && app->GetMainWindow() == this) ? app->CanClose() : CanClose();
  if (mayClose) Destroy(retVal);
}

void TWindow::EvClose() { CloseWindow(0); }

bool TWindow::Create() {
  if (Created) return true;
  if (!CreateNative()) return false;
  // Must precede SetupWindow, or an Invalidate or SetIcon made there would not reach the backend.
  // When CreateNative fails the flag stays false, and Create can be tried again.
  Created = true;
  SetupWindow();
  return true;
}

void TWindow::Destroy(int) {
  if (!Created) return;
  CleanupWindow();
  // An override of CleanupWindow may have led to a nested Destroy that did all the rest; going on
  // would call the backend a second time.
  if (!Created) return;  // destroyed meanwhile
  // The child objects live on; clearing their flags lets a later Create set them up again.
  for (TWindow* child : Children) child->Created = false;
  Created = false;
  PaintPending = false;
  Layer::ForgetWindow(*this);
  if (TBackend* backend = Layer::CurrentBackend()) backend->DestroyWindow(*this);
  TApplication* app = GetApplication();
  if (app && app->GetMainWindow() == this)
    if (TBackend* backend = Layer::CurrentBackend()) backend->QuitLoop();
}

void TWindow::Invalidate(bool) {
  if (!Created) return;
  // Recorded even without a backend, so the request is not lost for a frame whose display is
  // deferred.
  PaintPending = true;
  if (TBackend* backend = Layer::CurrentBackend()) backend->Invalidate(*this);
}

bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_CLOSE && msg != WM_COMMAND) return false;
  Layer::Post(*this, msg, wParam);
  return true;
}

int TWindow::MessageBox(const char* text, const char* title, UINT flags, UINT codePage) {
  // Only a null title becomes "Error"; an empty one stays empty.
  return Layer::Backend().MessageBox(this, text ? text : "", title ? title : "Error", flags, codePage);
}

void TWindow::SetWindowText(const char* text) {
  Title = text ? text : "";
  if (Created)
    if (TBackend* backend = Layer::CurrentBackend()) backend->SetTitle(*this, Title);
}

int TWindow::GetWindowText(char* text, int maxChars) const { return CopyText(Title, text, maxChars); }

// Leaves out the terminator: for "abc" it gives 3, and GetWindowText needs maxChars 4 to copy it
// whole.
int TWindow::GetWindowTextLength() const { return static_cast<int>(Title.size()); }

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

bool TWindow::SendCommand(int id) { return Layer::RouteCommand(*this, id); }

bool TWindow::PaintNow() {
  TBackend* backend = Layer::CurrentBackend();
  if (!Created || !PaintPending || !backend || !backend->Shows()) return false;
  // The pending flag is not cleared here; the Qt backend judges success by finding it cleared
  // after painting.
  return backend->PaintNow(*this);
}

bool TWindow::GrabClient(const char* pngPath) {
  TBackend* backend = Layer::CurrentBackend();
  if (!Created || !pngPath || !backend || !backend->Shows()) return false;
  return backend->Grab(*this, pngPath);
}

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* client, bool,
                           TModule* module)
    : TWindow(parent, title, module), Client(client) {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
}

TFrameWindow::~TFrameWindow() = default;

bool TFrameWindow::CreateNative() {
  // Resources are looked up before CurrentParams copies their pointers. One that is not found does
  // not stop creation.
  if (Attr.Menu && !Menu) AssignMenu(Attr.Menu);
  if (Attr.AccelTable && !Accelerators) SetAcceleratorTable(Attr.AccelTable);
  // Nothing to show yet, and no need to load a toolkit for it: the window is made when
  // something is first shown.
  if (!Layer::CurrentBackend() && Layer::DisplayOnDemand()) {
    Layer::DeferFrame(*this);
    // True lets Create carry on to SetupWindow with no native widget yet.
    return true;
  }
  return Layer::Backend().CreateFrame(*this, CurrentParams());
}

TFrameParams TFrameWindow::CurrentParams() const {
  TFrameParams params;
  params.Title = GetTitle();
  params.Style = Attr.Style;
  params.X = Attr.X, params.Y = Attr.Y, params.W = Attr.W, params.H = Attr.H;
  params.Menu = Menu;
  params.Icon = Icon;
  params.Accelerators = Accelerators;
  return params;
}

bool TFrameWindow::Find(TEventInfo& ev) { return TWindow::Find(ev); }

bool TFrameWindow::SetIcon(TModule* module, TResId resName) {
  // A failed lookup also replaces the earlier icon with null, and a shown frame is told so.
  Icon = (module ? module : GetModule())->FindIcon(resName);
  if (IsWindow())
    if (TBackend* backend = Layer::CurrentBackend()) backend->SetIcon(*this, Icon);
  return Icon != nullptr;
}

bool TFrameWindow::AssignMenu(TResId resName) {
  Attr.Menu = resName;
  Menu = GetModule()->FindMenu(resName);
  if (IsWindow())
    if (TBackend* backend = Layer::CurrentBackend()) backend->SetMenu(*this, Menu);
  return Menu != nullptr;
}

bool TFrameWindow::SetAcceleratorTable(TResId resName) {
  Attr.AccelTable = resName;
  Accelerators = GetModule()->FindAccelerators(resName);
  if (IsWindow())
    if (TBackend* backend = Layer::CurrentBackend()) backend->SetAccelerators(*this, Accelerators);
  return Accelerators != nullptr;
}

bool TFrameWindow::GetFrameGeometry(TRect& rect, bool& hasPosition) const {
  TBackend* backend = Layer::CurrentBackend();
  return IsWindow() && backend && backend->GetFrameGeometry(const_cast<TFrameWindow&>(*this), rect, hasPosition);
}

void TFrameWindow::SetStatusText(const char* text) {
  if (IsWindow())
    if (TBackend* backend = Layer::CurrentBackend()) backend->SetStatusText(*this, text ? text : "");
}

namespace {

// Lists each popup just before its own entries: a bar with popup "File" holding "Open" (command
// 101) and a separator gives depth 0 "File" with command 0, depth 1 "Open" with 101, then depth 1
// "" marked as separator.
void Flatten(std::span<const TMenuItem> items, int depth, std::vector<TMenuText>& out) {
  for (const TMenuItem& item : items) {
    bool separator = item.Kind == TMenuItemKind::Separator;
    out.push_back({depth, separator || !item.Text ? "" : item.Text,
                   item.Kind == TMenuItemKind::Command ? item.Command : 0, separator});
    if (item.Kind == TMenuItemKind::Popup) Flatten(item.Children, depth + 1, out);
  }
}

}  // namespace

std::vector<TMenuText> TFrameWindow::MenuTexts() const {
  TBackend* backend = Layer::CurrentBackend();
  if (IsWindow() && backend && backend->Shows()) return backend->MenuTexts(*this);
  std::vector<TMenuText> out;
  if (Menu) Flatten(Menu->Bar, 0, out);
  return out;
}
