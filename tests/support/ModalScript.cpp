// ModalScript: steps run from the layer's modal hook; a deadline rejects what stays open.
#include "tests/support/ModalScript.h"

#include "owl/OwlTypes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Answers each modal window with the next entry of a prepared list. The builder methods append
// checks and actions to Steps, and the constructor installs a hook through which the layer reports
// an opened modal to Opened. Opened takes the step at Next, compares the kind, runs the check,
// starts the deadline and then runs the actions, which work on the live widgets. A missing step or
// a wrong kind becomes a test failure and the modal is dismissed, so that its nested loop can
// return. The object has to outlive the code that opens the modals.
std::string Describe(const TModalInfo& modal) {
  return std::string(ModalKindName(modal.Kind)) + " \"" + modal.Title + "\": \"" + modal.Text + "\"";
}

// Dismisses a modal the way that ends it for sure.
void Dismiss(QWidget* widget) {
  // QMessageBox is itself a QDialog, so it is tested first; in the other order a box would end
  // with IDCANCEL instead of its OK result.
  if (auto* box = qobject_cast<QMessageBox*>(widget)) {
    box->done(QMessageBox::Ok);
  } else if (auto* dialog = qobject_cast<QDialog*>(widget)) {
    dialog->done(IDCANCEL);
  } else if (widget) {
    widget->close();
  }
}

}  // namespace

const char* ModalKindName(TModalKind kind) {
  switch (kind) {
    case TModalKind::MessageBox: return "message box";
    case TModalKind::Dialog: return "dialog";
    case TModalKind::FileOpen: return "file dialog";
    case TModalKind::ChooseFont: return "font dialog";
  }
  // Reached only by a value outside the four cases above.
  return "modal";
}

ModalScript::ModalScript(int deadlineMs) : DeadlineMs(deadlineMs) {
  // The hook holds a plain pointer to this object, which is why the destructor has to take it out
  // again.
  SetModalHook([this](const TModalInfo& modal) { Opened(modal); });
}

ModalScript::~ModalScript() {
  // Cleared before the members go away, so that a later modal cannot call into a destroyed script.
  SetModalHook(nullptr);
  // Next counts the steps taken: with three steps and Next at 1, steps 2 and 3 are reported.
  for (std::size_t i = Next; i < Steps.size(); ++i)
    ADD_FAILURE() << "step " << i + 1 << ": no " << ModalKindName(Steps[i].Kind) << " opened";
}

ModalScript& ModalScript::Expect(TModalKind kind, TCheck check) {
  // The action list starts empty; the calls chained after this one fill it through Do.
  Steps.push_back({kind, std::move(check), {}});
  return *this;
}

ModalScript::TStep& ModalScript::Last() {
  // An action given before any Expect gets a message box step without a check, so a script may
  // begin with PressOk() alone. The reference returned holds only until Steps grows again.
  if (Steps.empty()) Steps.push_back({TModalKind::MessageBox, {}, {}});
  return Steps.back();
}

ModalScript& ModalScript::Do(TAction action) {
  Last().Actions.push_back(std::move(action));
  return *this;
}

ModalScript& ModalScript::ExpectBox(const std::string& text, const std::string& title, UINT flags) {
  // The expected values are captured by copy because the check runs long after this call has
  // returned. EXPECT lets all three comparisons report, and the OK press still follows.
  return Expect(TModalKind::MessageBox,
                [text, title, flags](const TModalInfo& m) {
                  EXPECT_EQ(m.Text, text);
                  EXPECT_EQ(m.Title, title);
                  EXPECT_EQ(m.Flags, flags);
                })
      .PressOk();
}

void ModalScript::Accept(const TModalInfo& modal) {
  // Clicks a real button where there is one, so that its handlers run. accept() is left for
  // dialogs in which no button carries the number IDOK.
  if (auto* box = qobject_cast<QMessageBox*>(NativeOf(modal))) {
    box->button(QMessageBox::Ok)->click();
  } else if (QWidget* ok = Control(modal, IDOK); auto* button = qobject_cast<QAbstractButton*>(ok)) {
    button->click();
  } else if (auto* dialog = qobject_cast<QDialog*>(NativeOf(modal))) {
    dialog->accept();
  }
}

void ModalScript::Reject(const TModalInfo& modal) {
  // There is no branch for message boxes: one without a control numbered IDCANCEL ends through
  // QDialog::reject().
  if (QWidget* cancel = Control(modal, IDCANCEL); auto* button = qobject_cast<QAbstractButton*>(cancel))
    button->click();
  else if (auto* dialog = qobject_cast<QDialog*>(NativeOf(modal)))
    dialog->reject();
}

ModalScript& ModalScript::PressOk() { return Do(Accept); }

ModalScript& ModalScript::PressCancel() { return Do(Reject); }

ModalScript& ModalScript::Press(int controlId) {
  // The control is looked up when the action runs, since the dialog does not exist yet while the
  // script is being written.
  return Do([controlId](const TModalInfo& modal) {
    auto* button = qobject_cast<QAbstractButton*>(Control(modal, controlId));
    if (!button) {
      ADD_FAILURE() << "no button " << controlId << " in " << Describe(modal);
      return;
    }
    button->click();
  });
}

ModalScript& ModalScript::SetText(int controlId, const std::string& bytes) {
  return Do([controlId, bytes](const TModalInfo& modal) {
    auto* edit = qobject_cast<QLineEdit*>(Control(modal, controlId));
    if (!edit) {
      ADD_FAILURE() << "no edit " << controlId << " in " << Describe(modal);
      return;
    }
    // Replaces the whole text at once; the bytes are decoded as a file name, the way Qt reads
    // paths.
    edit->setText(QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size()))));
  });
}

ModalScript& ModalScript::Type(int controlId, const std::string& text) {
  return Do([controlId, text](const TModalInfo& modal) {
    auto* edit = qobject_cast<QLineEdit*>(Control(modal, controlId));
    if (!edit) {
      ADD_FAILURE() << "no edit " << controlId << " in " << Describe(modal);
      return;
    }
    edit->setFocus();
    // Keystrokes go in at the cursor, so unlike SetText this can leave earlier text standing
    // around the new.
    QTest::keyClicks(edit, QString::fromUtf8(text.c_str()));
  });
}

ModalScript& ModalScript::Escape() {
  return Do([](const TModalInfo& modal) {
    QWidget* widget = NativeOf(modal);
    // A key press reaches the focused child first and climbs to the window only if the child
    // ignores it. Without a focused child the window gets it directly.
    QWidget* target = widget->focusWidget() ? widget->focusWidget() : widget;
    QTest::keyClick(target, Qt::Key_Escape);
  });
}

ModalScript& ModalScript::Enter() {
  return Do([](const TModalInfo& modal) {
    QWidget* widget = NativeOf(modal);
    QWidget* target = widget->focusWidget() ? widget->focusWidget() : widget;
    QTest::keyClick(target, Qt::Key_Return);
  });
}

ModalScript& ModalScript::Close() {
  return Do([](const TModalInfo& modal) { NativeOf(modal)->close(); });
}

ModalScript& ModalScript::ChooseFile(const std::string& path) {
  return Do([path](const TModalInfo& modal) {
    // This is the object name of the name box in Qt's own file dialog.
    auto* name = NativeOf(modal)->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
      ADD_FAILURE() << "no file name box in " << Describe(modal);
      return;
    }
    // A user's typing replaces the name box's selection; without keyboard focus (offscreen)
    // Qt would add the typed name to it, so let go of it first.
    for (QAbstractItemView* view : NativeOf(modal)->findChildren<QAbstractItemView*>())
      if (view->selectionModel()) view->selectionModel()->clearSelection();
    name->setFocus();
    name->setText(QFile::decodeName(QByteArray(path.data(), qsizetype(path.size()))));
    // Return goes through the dialog's own handling of a typed name, which a direct accept() from
    // here would not show.
    QTest::keyClick(name, Qt::Key_Return);
  });
}

ModalScript& ModalScript::PickFont(const std::string& family, int pointSize, bool bold,
                                   bool italic, bool underline, bool strikeOut) {
  return Do([=](const TModalInfo& modal) {
    auto* dialog = qobject_cast<QFontDialog*>(NativeOf(modal));
    if (!dialog) {
      ADD_FAILURE() << "not a font dialog: " << Describe(modal);
      return;
    }
    QFont font(QString::fromStdString(family), pointSize, bold ? QFont::Bold : QFont::Normal, italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    // A proportional face is listed once "Fixed-pitch faces only" is unticked, as a user does.
    auto* fixedOnly = dialog->findChild<QCheckBox*>(QStringLiteral("fixedPitchOnly"));
    // QFontInfo tells what the font resolved to, not what was asked for. The isChecked() test
    // keeps the click from ticking the box again, and the click comes before setCurrentFont so
    // that the list already holds the face.
    if (fixedOnly && fixedOnly->isChecked() && !QFontInfo(font).fixedPitch()) fixedOnly->click();
    dialog->setCurrentFont(font);
    dialog->accept();
  });
}

QWidget* ModalScript::Control(const TModalInfo& modal, int id) {
  QWidget* widget = NativeOf(modal);
  if (!widget) return nullptr;
  // The search is recursive, so controls inside group boxes are found too. isValid() matters for
  // id 0: an unset property also converts to 0 and would match any untagged child.
  for (QWidget* child : widget->findChildren<QWidget*>())
    if (child->property("zubControlId").isValid() && child->property("zubControlId").toInt() == id)
      return child;
  return nullptr;
}

void ModalScript::Opened(const TModalInfo& modal) {
  if (!Deadline) {
    Deadline = std::make_unique<QTimer>();
    Deadline->setSingleShot(true);
    QObject::connect(Deadline.get(), &QTimer::timeout, [this] { DeadlinePassed(); });
  }
  if (Next >= Steps.size()) {
    ADD_FAILURE() << "unscripted " << Describe(modal);
    Dismiss(NativeOf(modal));
    return;
  }
  TStep& step = Steps[Next++];  // advance first: an action may open the next modal at once
  // Next has already moved on, so it now equals this step's number counted from 1. A step of the
  // wrong kind is used up, and the next modal meets the next step.
  if (step.Kind != modal.Kind) {
    ADD_FAILURE() << "step " << Next << ": expected a " << ModalKindName(step.Kind) << ", got "
                  << Describe(modal);
    Dismiss(NativeOf(modal));
    return;
  }
  if (step.Check) step.Check(modal);
  // Started before the actions, because one of them may sit in a further modal's loop. Starting a
  // running timer restarts it, so each matched step gets the full time.
  Deadline->start(DeadlineMs);
  TStep current = step;  // the vector may grow while the actions run
  for (const TAction& action : current.Actions) action(modal);
}

void ModalScript::DeadlinePassed() {
  // The timer is not stopped when a modal closes in time, so a timeout with nothing open is
  // normal.
  if (!QApplication::activeModalWidget()) return;
  ADD_FAILURE() << "a modal was still open " << DeadlineMs << " ms after step " << Next
                << " acted; rejecting every open modal";
  RejectAllModals();
}

void ModalScript::RejectAllModals() {
  // Innermost first: each rejection returns from one nested loop.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    Dismiss(modal);
    // A widget that is still the active modal after Dismiss is hidden, since otherwise this loop
    // would meet it again and again.
    if (QApplication::activeModalWidget() == modal) modal->hide();
  }
}
