// Controls of a dialog, bound by control number to the items of its template: TButton,
// TCheckBox, TRadioButton, TEdit, TGroupBox, TStatic. Each is a child object of the dialog, made in
// the dialog's constructor and deleted with it. Setting a state before the dialog runs is
// kept and applied when the controls are set up; after the dialog has closed, GetCheck and
// GetText answer with the state the controls had when it closed.
#pragma once

#include "owl/Window.h"

#include <string>

class TControl : public TWindow {
public:
  TControl(TWindow* parent, int id, TModule* module = nullptr);
  int GetId() const { return Attr.Id; }
};

class TButton : public TControl {
public:
  TButton(TWindow* parent, int id, TModule* module = nullptr);
};

// A group box as a grouping object for check boxes and radio buttons; radio buttons also
// group by the template (WS_GROUP starts a group) whether or not a group object is given.
class TGroupBox : public TControl {
public:
  TGroupBox(TWindow* parent, int id, TModule* module = nullptr);
};

class TCheckBox : public TButton {
public:
  TCheckBox(TWindow* parent, int id, TGroupBox* group = nullptr, TModule* module = nullptr);

  UINT GetCheck() const;  // BF_CHECKED or BF_UNCHECKED
  void SetCheck(UINT check);
  void Check() { SetCheck(BF_CHECKED); }
  void Uncheck() { SetCheck(BF_UNCHECKED); }
  void Toggle() { SetCheck(GetCheck() == BF_CHECKED ? BF_UNCHECKED : BF_CHECKED); }
  TGroupBox* GetGroup() const { return Group; }

  void SetupWindow() override;

private:
  void KeepState(TBackend& backend, TDialog& dialog) override;

  TGroupBox* Group;
  UINT PendingCheck = BF_UNCHECKED;
  bool HasPendingCheck = false;
};

// Checking one radio button of a template group unchecks the others of that group.
class TRadioButton : public TCheckBox {
public:
  TRadioButton(TWindow* parent, int id, TGroupBox* group = nullptr, TModule* module = nullptr);
};

class TEdit : public TControl {
public:
  // textLen 0: no limit; otherwise typing is limited to textLen - 1 characters.
  TEdit(TWindow* parent, int id, UINT textLen = 0, TModule* module = nullptr);

  void SetText(const char* text);  // Windows-1252 bytes (a path: its file-system bytes)
  // Copies at most maxChars - 1 characters and a terminator; returns the number copied.
  int GetText(char* text, int maxChars) const;
  int GetTextLen() const;
  UINT GetTextLimit() const { return TextLen; }

  void SetupWindow() override;

private:
  void KeepState(TBackend& backend, TDialog& dialog) override;

  UINT TextLen;
  std::string PendingText;
  bool HasPendingText = false;
};

// A static text whose words the program sets (Windows-1252 bytes).
class TStatic : public TControl {
public:
  TStatic(TWindow* parent, int id, TModule* module = nullptr);
  void SetText(const char* text);
  void SetupWindow() override;

private:
  std::string PendingText;
  bool HasPendingText = false;
};
