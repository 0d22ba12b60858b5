// TDialog: modal runs through the backend and the base response table (IDOK, IDCANCEL).
#include "owl/Dialog.h"

#include "owl/Layer.h"

namespace {
const TResponseEntry<TDialog> DialogTable[] = {
    {IDOK, &TDialog::CmOk},
    {IDCANCEL, &TDialog::CmCancel},
};
}  // namespace

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module)
    : TWindow(parent, nullptr, module), ResId(resId), Template(GetModule()->FindDialog(resId)) {
  if (Template) SetWindowText(Template->Caption);
}

TDialog::~TDialog() {
  if (Running) EndDialog(IDCANCEL);
}

int TDialog::Execute() {
  if (!Template || Running) return -1;
  Running = true;
  int result = Layer::Backend().RunDialog(*this, *Template);
  Running = false;
  // The dialog's windows are gone with its modal run; the objects stay until deleted.
  Layer::MarkDestroyed(*this);
  return result;
}

void TDialog::SetupWindow() { TWindow::SetupWindow(); }

bool TDialog::Find(TEventInfo& ev) {
  return SearchResponseTable(this, DialogTable, ev) || TWindow::Find(ev);
}

void TDialog::CloseWindow(int retVal) {
  if (CanClose()) EndDialog(retVal);
}

void TDialog::EndDialog(int retVal) {
  if (!Running) return;
  if (TBackend* backend = Layer::CurrentBackend()) backend->EndDialog(*this, retVal);
}

void TDialog::CmOk() { CloseWindow(IDOK); }

void TDialog::CmCancel() { EndDialog(IDCANCEL); }

void TDialog::EvClose() { Layer::RouteCommand(*this, IDCANCEL); }
