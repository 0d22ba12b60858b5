// Scripts the modal runs of one test through the layer's modal hook: each modal that opens
// takes the next step, which checks it and acts (press a button, type, choose a file). A step
// that leaves its modal open, or a modal no step expected, is failed and rejected at once, so
// a test never waits for a user.
#pragma once

#include "TestHooks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

using TModalStep = std::function<void(const TModalInfo&)>;

class TModalSteps {
public:
  TModalSteps() {
    SetModalHook([this](const TModalInfo& modal) { Opened(modal); });
  }
  ~TModalSteps() {
    SetModalHook(nullptr);
    EXPECT_TRUE(Steps.empty()) << Steps.size() << " expected modal(s) never opened";
  }
  TModalSteps(const TModalSteps&) = delete;
  TModalSteps& operator=(const TModalSteps&) = delete;

  TModalSteps& Then(TModalStep step) {
    Steps.push_back(std::move(step));
    return *this;
  }
  int Opened() const { return Count; }

private:
  void Opened(const TModalInfo& modal) {
    ++Count;
    QPointer<QWidget> widget(static_cast<QWidget*>(modal.Native));
    if (Steps.empty()) {
      ADD_FAILURE() << "unexpected modal \"" << modal.Title << "\": " << modal.Text;
    } else {
      TModalStep step = std::move(Steps.front());
      Steps.pop_front();
      step(modal);  // may open nested modals, which take the following steps
    }
    if (widget && widget->isVisible()) {
      ADD_FAILURE() << "modal \"" << modal.Title << "\" left open; rejected";
      if (auto* dialog = qobject_cast<QDialog*>(widget.data())) dialog->reject();
    }
  }

  std::deque<TModalStep> Steps;
  int Count = 0;
};

inline QWidget* NativeOf(const TModalInfo& modal) { return static_cast<QWidget*>(modal.Native); }

// A control of a template dialog by its number.
template <class W = QWidget>
W* ControlOf(const TModalInfo& modal, int id) {
  return NativeOf(modal)->findChild<W*>(QStringLiteral("ctl%1").arg(id));
}

inline void Click(const TModalInfo& modal, int id) {
  QAbstractButton* button = ControlOf<QAbstractButton>(modal, id);
  ASSERT_NE(button, nullptr) << "control " << id;
  button->click();
}

// Types into an edit control as a user would: the old text selected and replaced.
inline void Type(const TModalInfo& modal, int id, const QString& text) {
  QLineEdit* edit = ControlOf<QLineEdit>(modal, id);
  ASSERT_NE(edit, nullptr) << "control " << id;
  edit->setText(text);
}

inline void PressMessageBoxOk(const TModalInfo& modal) {
  auto* box = qobject_cast<QMessageBox*>(NativeOf(modal));
  ASSERT_NE(box, nullptr);
  box->button(QMessageBox::Ok)->click();
}

// A stop box with this text, titled `title`; OK pressed.
inline TModalStep ExpectStopBox(std::string text, std::string title) {
  return [text, title](const TModalInfo& modal) {
    EXPECT_EQ(modal.Kind, TModalKind::MessageBox);
    EXPECT_EQ(modal.Text, text);
    EXPECT_EQ(modal.Title, title);
    EXPECT_EQ(modal.Flags, MB_ICONSTOP);
    auto* box = qobject_cast<QMessageBox*>(NativeOf(modal));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text().toStdString(), text);
    PressMessageBoxOk(modal);
  };
}

// The file dialog: names a file in its name box and presses Return. The file the dialog
// started on is selected in its list, and a name box without the keyboard focus (offscreen,
// nothing is active) would not unselect it: the user's click into the empty list does.
inline void ChooseFile(const TModalInfo& modal, const std::string& path) {
  ASSERT_EQ(modal.Kind, TModalKind::FileOpen);
  auto* nameEdit = NativeOf(modal)->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(nameEdit, nullptr);
  for (auto* view : NativeOf(modal)->findChildren<QAbstractItemView*>())
    if (view->selectionModel()) view->selectionModel()->clearSelection();
  nameEdit->setText(QString::fromLocal8Bit(path.c_str()));
  QTest::keyClick(nameEdit, Qt::Key_Return);
}

inline void CancelFileDialog(const TModalInfo& modal) {
  ASSERT_EQ(modal.Kind, TModalKind::FileOpen);
  qobject_cast<QDialog*>(NativeOf(modal))->reject();
}
