// TDialog: a modal dialog built from a dialog template (ResourceTypes.h).
//
// A dialog class binds the template's controls by number in its constructor, as child
// objects it owns (they are deleted with the dialog):
//
//   TConfigDialog::TConfigDialog(TWindow* parent, const char* name) : TDialog(parent, name) {
//     OkButton = new TButton(this, IDC_OK);
//     AddressEdit = new TEdit(this, IDC_ADDRESSEDIT, 256);   // typing limited to 255 characters
//   }
//   void TConfigDialog::SetupWindow() { TDialog::SetupWindow(); AddressEdit->SetText(...); }
//   bool TConfigDialog::Find(TEventInfo& ev) {
//     return SearchResponseTable(this, ResponseTable, ev) || TDialog::Find(ev);
//   }
//
// Execute runs it modally and returns IDOK or IDCANCEL (-1 when the template does not
// exist). Every click of a button, radio button or check box becomes a command with the
// control's number, routed through Find. TDialog's own table: IDOK (1) closes with IDOK
// through CloseWindow (after CanClose); IDCANCEL (2) ends with IDCANCEL. Escape and the
// system close send IDCANCEL; Enter presses the default push button (the focused push
// button, else the template's default one). Without a display Execute prints that the dialog
// needs one and returns IDCANCEL without running SetupWindow.
#pragma once

#include "owl/Window.h"

class TDialog : public TWindow {
public:
  TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
  ~TDialog() override;

  virtual int Execute();
  void SetupWindow() override;
  bool Find(TEventInfo& ev) override;
  // Ends the modal run with retVal once CanClose agreed.
  void CloseWindow(int retVal = IDCANCEL) override;
  // Ends the modal run with retVal at once.
  void EndDialog(int retVal);

  void CmOk();      // IDOK: CloseWindow(IDOK)
  void CmCancel();  // IDCANCEL: EndDialog(IDCANCEL)

  TResId GetResId() const { return ResId; }
  const TDialogTemplate* GetTemplate() const { return Template; }
  bool IsRunning() const { return Running; }

protected:
  void EvClose() override;

private:
  friend class TWindowHost;
  TResId ResId;
  const TDialogTemplate* Template;
  bool Running = false;
};
