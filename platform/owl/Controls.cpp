// Controls bound by number: their state lives in the backend's widgets while the dialog
// runs, and in the object before (applied at set-up).
#include "owl/Controls.h"

#include "owl/CopyText.h"
#include "owl/Dialog.h"
#include "owl/Layer.h"

#include <algorithm>
#include <cstring>

namespace {

// The running dialog that owns `control`, with a backend that shows it; else null.
TDialog* LiveDialog(const TControl& control) {
  // A parent that is no TDialog gives null here, so the control then keeps its state in its own
  // fields.
  auto* dialog = dynamic_cast<TDialog*>(control.GetParent());
  if (!dialog || !dialog->IsRunning() || !control.IsWindow()) return nullptr;
  // CurrentBackend only reports a backend already chosen; Layer::Backend() would choose one, and
  // might load Qt, just to answer a getter.
  TBackend* backend = Layer::CurrentBackend();
  return backend && backend->Shows() ? dialog : nullptr;
}

// Gives a control its text at once while its dialog runs, else keeps it for the set-up.
void SetOrKeepText(const TControl& control, const char* text, std::string& pending, bool& hasPending) {
  // Null counts as empty text. The copy is taken before `pending` is assigned, because
  // TStatic::SetupWindow passes in the characters of that very string.
  std::string value = text ? text : "";
  if (TDialog* dialog = LiveDialog(control)) {
    Layer::CurrentBackend()->SetText(*dialog, control.GetId(), value);
    return;
  }
  pending = value;
  // The flag, not the string's length, tells that text is waiting, so an empty text set before the
  // run is applied too.
  hasPending = true;
}

}  // namespace

TControl::TControl(TWindow* parent, int id, TModule* module) : TWindow(parent, nullptr, module) {
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

TButton::TButton(TWindow* parent, int id, TModule* module) : TControl(parent, id, module) {}

TGroupBox::TGroupBox(TWindow* parent, int id, TModule* module) : TControl(parent, id, module) {}

TCheckBox::TCheckBox(TWindow* parent, int id, TGroupBox* group, TModule* module)
    : TButton(parent, id, module), Group(group) {}

UINT TCheckBox::GetCheck() const {
  if (TDialog* dialog = LiveDialog(*this)) return Layer::CurrentBackend()->GetCheck(*dialog, GetId());
  return PendingCheck;
}

void TCheckBox::SetCheck(UINT check) {
  // Any value but BF_CHECKED is stored as BF_UNCHECKED, so GetCheck's pending answer is one of
  // these two.
  check = check == BF_CHECKED ? BF_CHECKED : BF_UNCHECKED;
  if (TDialog* dialog = LiveDialog(*this)) {
    Layer::CurrentBackend()->SetCheck(*dialog, GetId(), check);
    return;
  }
  PendingCheck = check;
  HasPendingCheck = true;
}

// Reached through the host's DialogEnding, while the backend can still be asked. Clearing the flag
// makes the value one to read only: a later run does not apply it unless SetCheck is called again.
void TCheckBox::KeepState(TBackend& backend, TDialog& dialog) {
  PendingCheck = backend.GetCheck(dialog, GetId());
  HasPendingCheck = false;
}

void TCheckBox::SetupWindow() {
  TButton::SetupWindow();
  if (HasPendingCheck) {
    // Cleared before the call, since SetCheck raises the flag again when no live dialog takes the
    // value.
    HasPendingCheck = false;
    SetCheck(PendingCheck);
  }
}

TRadioButton::TRadioButton(TWindow* parent, int id, TGroupBox* group, TModule* module)
    : TCheckBox(parent, id, group, module) {}

TEdit::TEdit(TWindow* parent, int id, UINT textLen, TModule* module)
    : TControl(parent, id, module), TextLen(textLen) {}

void TEdit::SetText(const char* text) { SetOrKeepText(*this, text, PendingText, HasPendingText); }

int TEdit::GetText(char* text, int maxChars) const {
  if (!text || maxChars <= 0) return 0;
  std::string value = PendingText;
  if (TDialog* dialog = LiveDialog(*this)) value = Layer::CurrentBackend()->GetText(*dialog, GetId());
  // With "hello" and maxChars 4 the caller gets "hel" and a return of 3.
  return CopyText(value, text, maxChars);
}

// Counts the whole text without a terminator, so a buffer for GetText needs one more.
int TEdit::GetTextLen() const {
  if (TDialog* dialog = LiveDialog(*this))
    return static_cast<int>(Layer::CurrentBackend()->GetText(*dialog, GetId()).size());
  return static_cast<int>(PendingText.size());
}

void TEdit::KeepState(TBackend& backend, TDialog& dialog) {
  PendingText = backend.GetText(dialog, GetId());
  HasPendingText = false;
}

void TEdit::SetupWindow() {
  TControl::SetupWindow();
  if (TDialog* dialog = LiveDialog(*this)) {
    // TextLen includes the terminator: 256 allows 255 characters, while 0 sets no limit.
    if (TextLen > 0) Layer::CurrentBackend()->SetTextLimit(*dialog, GetId(), int(TextLen) - 1);
    if (HasPendingText) {
      HasPendingText = false;
      Layer::CurrentBackend()->SetText(*dialog, GetId(), PendingText);
    }
  }
}

TStatic::TStatic(TWindow* parent, int id, TModule* module) : TControl(parent, id, module) {}

void TStatic::SetText(const char* text) { SetOrKeepText(*this, text, PendingText, HasPendingText); }

void TStatic::SetupWindow() {
  TControl::SetupWindow();
  if (HasPendingText) {
    HasPendingText = false;
    SetText(PendingText.c_str());
  }
}
