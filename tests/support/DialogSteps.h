// Small actions and checks for the steps of a ModalScript that drives the options dialog:
// controls by number, clicks, typing into the path edits, the stop boxes.
#pragma once

#include "owl/Cp1252.h"
#include "owl/OwlTypes.h"
#include "tests/support/ModalScript.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

// A control of a template dialog by its number.
template <class W = QWidget>
W* ControlOf(const TModalInfo& modal, int id) {
  return qobject_cast<W*>(ModalScript::Control(modal, id));
}

inline void Click(const TModalInfo& modal, int id) {
  QAbstractButton* button = ControlOf<QAbstractButton>(modal, id);
  ASSERT_NE(button, nullptr) << "control " << id;
  button->click();
}

// Puts a path into an edit control as a user's paste would: the old text replaced.
inline void Paste(const TModalInfo& modal, int id, const QString& text) {
  QLineEdit* edit = ControlOf<QLineEdit>(modal, id);
  ASSERT_NE(edit, nullptr) << "control " << id;
  edit->setText(text);
}

// Checks a stop box: this text, titled `title`, with the stop icon.
inline ModalScript::TCheck StopBox(std::string text, std::string title) {
  return [text, title](const TModalInfo& modal) {
    EXPECT_EQ(modal.Text, text);
    EXPECT_EQ(modal.Title, title);
    EXPECT_EQ(modal.Flags, MB_ICONSTOP);
    auto* box = qobject_cast<QMessageBox*>(NativeOf(modal));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    auto shown = [&modal](const std::string& bytes) { return modal.CodePage == CP_UTF8 ? bytes : Cp1252::ToUtf8(bytes); };
    EXPECT_EQ(box->text().toStdString(), shown(text));
    EXPECT_EQ(box->windowTitle().toStdString(), shown(title));
  };
}
