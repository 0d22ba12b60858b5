// A template dialog on Qt: widgets made from the dialog template, placed in dialog units of
// the dialog's font, in template (= tab) order, bound by control number.
#pragma once

#include "owl/Backend.h"

#include <QDialog>
#include <QHash>
#include <QString>

class TDialog;
class QButtonGroup;
class QAbstractButton;
class QLineEdit;
class QLabel;

// Widgets carry their control number in this property (tests find controls by it).
inline constexpr const char* ControlIdProperty = "zubControlId";
// The whole text of a label shown shortened in the middle (SS_PATHELLIPSIS).
inline constexpr const char* WholeTextProperty = "zubWholeText";

class TQtDialog : public QDialog {
public:
  TQtDialog(TBackendHost& host, TDialog& dialog, const TDialogTemplate& tmpl, QWidget* parent);

  QWidget* Control(int id) const { return Controls.value(id, nullptr); }
  QAbstractButton* Button(int id) const;
  QLineEdit* Edit(int id) const;

  unsigned GetCheck(int id) const;
  void SetCheck(int id, unsigned check);
  std::string GetText(int id) const;
  void SetText(int id, const std::string& text);
  void SetTextLimit(int id, int maxBytes);

  // Dialog units → pixels with the dialog font (horizontal: x·w/4, vertical: y·h/8).
  int BaseX() const { return BaseUnitX; }
  int BaseY() const { return BaseUnitY; }

  void accept() override;
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  // Arrow keys on a radio button: the next or previous one of its group in template order,
  // round from the last to the first, is focused and clicked.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* MakeItem(const TDialogItem& item, QButtonGroup*& group);
  static void GiveTabStopToChecked(QButtonGroup* radios);
  static void SetElided(QLabel& label, const QString& whole);
  QRect Place(const TDialogItem& item) const;

  TBackendHost& Host;
  TDialog& Dialog;
  int BaseUnitX = 6;
  int BaseUnitY = 13;
  QHash<int, QWidget*> Controls;
  // The bytes last given to each edit and the text shown for them: unchanged text gives
  // the bytes back exactly (paths that are not valid UTF-8 survive).
  QHash<int, std::pair<std::string, QString>> EditBytes;
};
