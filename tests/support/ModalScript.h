// Scripted answers for modal runs in GUI tests: "when the next modal opens, check it, then
// act". Each modal the layer opens (message box, template dialog, file dialog, font dialog)
// takes the next step; a modal nobody scripted, a step that never comes, or a modal still
// open a deadline after its step acted records a test failure and is rejected, so a test
// fails instead of hanging. No sleeps and no timers guess when a modal is there: the layer
// announces each one from inside its loop.
//
//   ModalScript script;
//   script.Expect(TModalKind::MessageBox, [](const TModalInfo& m) {
//     EXPECT_EQ(m.Text, "Please configure ZUB ...");
//   }).PressOk();
//   script.ExpectBox("Font Error", "", MB_OK);   // a box checked and dismissed in one step
//   script.Expect(TModalKind::Dialog).SetText(IDC_ADDRESSEDIT, "adr.txt").Press(IDC_OK);
//   script.Expect(TModalKind::FileOpen).ChooseFile("/tmp/x/quotes.txt");
//   script.Expect(TModalKind::ChooseFont).PickFont("Liberation Mono", 12, /*bold*/ true);
//   ... run the code that opens them ...
//   EXPECT_TRUE(script.Finished());
//
// Needs the Qt backend (QT_QPA_PLATFORM=offscreen in the test's environment).
#pragma once

#include "owl/TestHooks.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QTimer;

class ModalScript {
public:
  using TCheck = std::function<void(const TModalInfo&)>;
  using TAction = std::function<void(const TModalInfo&)>;

  explicit ModalScript(int deadlineMs = 10000);
  ~ModalScript();  // removes the hook; steps never reached are failures
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  // Starts a step: the next modal must be of `kind`; `check` then looks at it.
  ModalScript& Expect(TModalKind kind, TCheck check = {});
  // A whole step: a message box with this text, title and flags, dismissed with OK.
  ModalScript& ExpectBox(const std::string& text, const std::string& title, UINT flags);

  // Actions of the last step, run in order once its checks ran.
  ModalScript& PressOk();                      // Accept, as a step's action
  ModalScript& PressCancel();                  // Reject, as a step's action
  ModalScript& Press(int controlId);           // clicks the control with this number
  ModalScript& SetText(int controlId, const std::string& bytes);  // as the program would set it
  ModalScript& Type(int controlId, const std::string& text);      // keystrokes: limits apply
  ModalScript& Escape();                       // the Escape key
  ModalScript& Enter();                        // the Enter key on the focused control
  ModalScript& Close();                        // the system close (title-bar close)
  ModalScript& ChooseFile(const std::string& path);  // file dialog: name box + Return
  ModalScript& PickFont(const std::string& family, int pointSize, bool bold = false,
                        bool italic = false, bool underline = false, bool strikeOut = false);
  ModalScript& Do(TAction action);             // anything else

  bool Finished() const { return Next == Steps.size(); }
  std::size_t Taken() const { return Next; }

  // The widget of control `id` in a template dialog's modal (QWidget*), or null.
  static QWidget* Control(const TModalInfo& modal, int id);
  // Ends a modal as OK would (message box OK; dialog: control 1, IDOK; file or font dialog:
  // its OK), or as Cancel would (dialog: control 2, IDCANCEL; file or font dialog: Cancel),
  // for steps that do more than press.
  static void Accept(const TModalInfo& modal);
  static void Reject(const TModalInfo& modal);

private:
  struct TStep {
    TModalKind Kind;
    TCheck Check;
    std::vector<TAction> Actions;
  };
  void Opened(const TModalInfo& modal);
  void DeadlinePassed();
  static void RejectAllModals();
  TStep& Last();

  std::vector<TStep> Steps;
  std::size_t Next = 0;
  int DeadlineMs;
  std::unique_ptr<QTimer> Deadline;
};

// The name of a modal kind, for messages.
const char* ModalKindName(TModalKind kind);
// The backend's widget of a modal: the message box, the dialog, the file or font dialog.
inline QWidget* NativeOf(const TModalInfo& modal) { return static_cast<QWidget*>(modal.Native); }
