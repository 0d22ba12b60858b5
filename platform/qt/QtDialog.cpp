// Template dialogs: building the widgets, routing clicks, Enter, Escape and close, and the
// state of the controls by number.
#include "qt/QtDialog.h"

#include "owl/Dialog.h"
#include "qt/QtFrame.h"
#include "qt/QtText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

namespace {

// Limits what can be typed into an edit to `MaxBytes` bytes of path. Every edit scrolls
// sideways while typing, as edits on today's desktops do, so a path longer than the edit is
// wide can be typed whole. Text set by the program may go beyond the limit and is never cut;
// the user can still shorten it, but nothing typed makes a text that is over the limit any
// longer. A refused key sounds the bell, the edit's usual signal.
class TEditLimit : public QValidator {
public:
  explicit TEditLimit(QLineEdit* edit) : QValidator(edit) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { Accepted = text; });
  }
  int MaxBytes = -1;
  // The text in the edit before the change being validated.
  QString Accepted;

  State validate(QString& input, int&) const override {
    if (MaxBytes >= 0) {
      const qsizetype bytes = QFile::encodeName(input).size();
      if (bytes > MaxBytes && bytes > QFile::encodeName(Accepted).size()) {
        QApplication::beep();
        return Invalid;
      }
    }
    return Acceptable;
  }
};

// "&x" marks a mnemonic; "&&" is an ampersand.
bool HasMnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return true;
    ++i;
  }
  return false;
}

// Whether a text label is the buddy of the control that follows it in template order. With a
// mnemonic, Alt+letter goes to that control, whatever it is. Without one nothing changes on
// screen or at the keyboard, but a field with no text of its own (an edit) takes its name and
// its labelled-by relation from the label, so a screen reader says what the field is for; a
// button or a choice has its own text.
bool LabelsControl(const QLabel& label, const QWidget& control) {
  return HasMnemonic(label.text()) || !qobject_cast<const QAbstractButton*>(&control);
}

}  // namespace

TQtDialog::TQtDialog(TBackendHost& host, TDialog& dialog, const TDialogTemplate& tmpl,
                     QWidget* parent)
    : QDialog(parent), Host(host), Dialog(dialog) {
  setWindowTitle(FromAnsi(tmpl.Caption ? tmpl.Caption : ""));
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (tmpl.Style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  setWindowFlags(flags);

  QFont dialogFont(FromAnsi(tmpl.FontFace ? tmpl.FontFace : "MS Sans Serif"));
  dialogFont.setPointSize(tmpl.FontPoints > 0 ? tmpl.FontPoints : 8);
  setFont(dialogFont);
  QFontMetrics fm(dialogFont);
  // The platform's base units: the average width of the 52 letters, and the font's height.
  int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  BaseUnitX = std::max(1, (letters / 26 + 1) / 2);
  BaseUnitY = std::max(1, fm.height());
  setFixedSize(tmpl.W * BaseUnitX / 4, tmpl.H * BaseUnitY / 8);

  QButtonGroup* group = nullptr;
  QWidget* previousFocusable = nullptr;
  QLabel* waitingForBuddy = nullptr;  // a text waiting for the control it labels
  for (const TDialogItem& item : tmpl.Items) {
    QWidget* widget = MakeItem(item, group);
    if (!widget) continue;
    if (waitingForBuddy && widget->focusPolicy() != Qt::NoFocus) {
      if (LabelsControl(*waitingForBuddy, *widget)) waitingForBuddy->setBuddy(widget);
      waitingForBuddy = nullptr;
    }
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) waitingForBuddy = label;
    if (item.AccessibleName) widget->setAccessibleName(FromAnsi(item.AccessibleName));
    if (item.Description) {
      widget->setToolTip(FromAnsi(item.Description));
      widget->setAccessibleDescription(FromAnsi(item.Description));
    }
    widget->setProperty(ControlIdProperty, item.Id);
    if (item.Id != -1) {
      widget->setObjectName(QStringLiteral("ctl%1").arg(item.Id));
      if (!Controls.contains(item.Id)) Controls.insert(item.Id, widget);
    }
    if (widget->focusPolicy() != Qt::NoFocus) {
      if (previousFocusable) setTabOrder(previousFocusable, widget);
      previousFocusable = widget;
    }
  }
  for (QButtonGroup* radios : findChildren<QButtonGroup*>()) {
    GiveTabStopToChecked(radios);
    connect(radios, &QButtonGroup::buttonToggled, this, [radios] { GiveTabStopToChecked(radios); });
  }
}

// Tab reaches a group of choices at its checked one (at the first while none is checked), as
// dialogs on every desktop do; the arrow keys move within the group.
void TQtDialog::GiveTabStopToChecked(QButtonGroup* radios) {
  const QList<QAbstractButton*> buttons = radios->buttons();
  QAbstractButton* stop = radios->checkedButton();
  if (!stop && !buttons.isEmpty()) stop = buttons.front();
  for (QAbstractButton* button : buttons) button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

QRect TQtDialog::Place(const TDialogItem& item) const {
  return QRect(item.X * BaseUnitX / 4, item.Y * BaseUnitY / 8, item.W * BaseUnitX / 4,
               item.H * BaseUnitY / 8);
}

QWidget* TQtDialog::MakeItem(const TDialogItem& item, QButtonGroup*& group) {
  QString text = FromAnsi(item.Text ? item.Text : "");
  bool tabStop = (item.Style & WS_TABSTOP) != 0;
  int id = item.Id;
  QWidget* widget = nullptr;
  // A radio group runs from an item with WS_GROUP up to the next one.
  if (item.Style & WS_GROUP) group = nullptr;
  switch (item.Kind) {
    case TDialogItemKind::PushButton:
    case TDialogItemKind::DefPushButton: {
      auto* button = new QPushButton(text, this);
      button->setAutoDefault(true);
      if (item.Kind == TDialogItemKind::DefPushButton) button->setDefault(true);
      connect(button, &QPushButton::clicked, this, [this, id] { Host.Command(Dialog, id); });
      widget = button;
      break;
    }
    case TDialogItemKind::AutoRadioButton: {
      // The exclusive group keeps one choice of its own checked; the button stays automatically
      // exclusive, which is what makes it a radio button (not a check box) to a screen reader.
      auto* radio = new QRadioButton(text, this);
      if (!group) {
        group = new QButtonGroup(this);
        group->setExclusive(true);
      }
      group->addButton(radio);
      radio->installEventFilter(this);
      connect(radio, &QRadioButton::clicked, this, [this, id] { Host.Command(Dialog, id); });
      widget = radio;
      break;
    }
    case TDialogItemKind::AutoCheckBox: {
      auto* box = new QCheckBox(text, this);
      connect(box, &QCheckBox::clicked, this, [this, id] { Host.Command(Dialog, id); });
      widget = box;
      break;
    }
    case TDialogItemKind::Edit: {
      auto* edit = new QLineEdit(this);
      edit->setFrame((item.Style & WS_BORDER) != 0);
      edit->setValidator(new TEditLimit(edit));
      widget = edit;
      break;
    }
    case TDialogItemKind::LeftText:
    case TDialogItemKind::CenterText: {
      auto* label = new QLabel(text, this);
      label->setWordWrap((item.Style & SS_PATHELLIPSIS) == 0);
      if (item.Style & SS_PATHELLIPSIS) label->setProperty(WholeTextProperty, text);
      label->setAlignment((item.Kind == TDialogItemKind::CenterText ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
      widget = label;
      break;
    }
    case TDialogItemKind::BlackFrame: {
      auto* frame = new QFrame(this);
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      frame->setLineWidth(1);
      frame->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget = frame;
      break;
    }
    case TDialogItemKind::Icon: {
      auto* label = new QLabel(this);
      if (const TIconResource* icon = Host.FindIcon(Dialog, item.Text); icon && icon->Pixels)
        label->setPixmap(QPixmap::fromImage(ImageFromIcon(*icon)));
      widget = label;
      break;
    }
  }
  QRect place = Place(item);
  if (item.Kind == TDialogItemKind::Icon) place.setSize(QSize(TIconResource::Size, TIconResource::Size));
  widget->setGeometry(place);
  if (auto* label = qobject_cast<QLabel*>(widget); label && (item.Style & SS_PATHELLIPSIS)) SetElided(*label, text);
  if (item.Kind == TDialogItemKind::BlackFrame) widget->lower();
  if (item.Kind == TDialogItemKind::LeftText || item.Kind == TDialogItemKind::CenterText ||
      item.Kind == TDialogItemKind::BlackFrame || item.Kind == TDialogItemKind::Icon)
    widget->setFocusPolicy(Qt::NoFocus);
  else
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  return widget;
}

QAbstractButton* TQtDialog::Button(int id) const { return qobject_cast<QAbstractButton*>(Control(id)); }

QLineEdit* TQtDialog::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }

unsigned TQtDialog::GetCheck(int id) const {
  QAbstractButton* button = Button(id);
  return button && button->isChecked() ? BF_CHECKED : BF_UNCHECKED;
}

void TQtDialog::SetCheck(int id, unsigned check) {
  QAbstractButton* button = Button(id);
  if (!button || !button->isCheckable()) return;
  QButtonGroup* group = button->group();
  // An exclusive group keeps its checked button: let go of it to uncheck.
  if (group && !check) group->setExclusive(false);
  button->setChecked(check == BF_CHECKED);
  if (group && !check) group->setExclusive(true);
}

std::string TQtDialog::GetText(int id) const {
  if (QLineEdit* edit = Edit(id)) {
    auto known = EditBytes.find(id);
    if (known != EditBytes.end() && known->second == edit->text()) return known->first;
    return ToPath(edit->text());
  }
  if (auto* button = Button(id)) return ToAnsi(button->text());
  if (auto* label = qobject_cast<QLabel*>(Control(id))) {
    const QVariant whole = label->property(WholeTextProperty);
    return ToAnsi(whole.isValid() ? whole.toString() : label->text());
  }
  return "";
}

void TQtDialog::SetText(int id, const std::string& text) {
  if (QLineEdit* edit = Edit(id)) {
    QString shown = FromPath(text);
    // The program's text is taken whole, whatever the limits say of typing.
    if (auto* limit = dynamic_cast<TEditLimit*>(const_cast<QValidator*>(edit->validator())))
      limit->Accepted = shown;
    edit->setText(shown);
    EditBytes.insert(id, {text, edit->text()});
  } else if (auto* button = Button(id)) {
    button->setText(FromAnsi(text));
  } else if (auto* label = qobject_cast<QLabel*>(Control(id))) {
    if (label->property(WholeTextProperty).isValid())
      SetElided(*label, FromAnsi(text));
    else
      label->setText(FromAnsi(text));
  }
}

// A one-line text shortened in the middle to its width, whole in its tooltip and accessible
// name, so that a long path neither runs past the dialog's edge nor loses what a reader reads.
void TQtDialog::SetElided(QLabel& label, const QString& whole) {
  label.setProperty(WholeTextProperty, whole);
  const QString shown = label.fontMetrics().elidedText(whole, Qt::ElideMiddle, label.width());
  label.setText(shown);
  label.setToolTip(shown == whole ? QString() : whole);
  label.setAccessibleName(whole);
}

void TQtDialog::SetTextLimit(int id, int maxBytes) {
  if (QLineEdit* edit = Edit(id))
    if (auto* limit = dynamic_cast<TEditLimit*>(const_cast<QValidator*>(edit->validator())))
      limit->MaxBytes = maxBytes;
}

// Enter without a default button, and the system's accept: the platform's IDOK.
void TQtDialog::accept() { Host.Command(Dialog, IDOK); }

// Escape: the platform's IDCANCEL, through the dialog's response table.
void TQtDialog::reject() { Host.CloseRequested(Dialog); }

bool TQtDialog::eventFilter(QObject* watched, QEvent* event) {
  auto* radio = qobject_cast<QRadioButton*>(watched);
  if (!radio || !radio->group() || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  int step = 0;
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up:
    case Qt::Key_Left: step = -1; break;
    default: return QDialog::eventFilter(watched, event);
  }
  const QList<QAbstractButton*> buttons = radio->group()->buttons();  // template order
  const qsizetype n = buttons.size();
  const qsizetype at = buttons.indexOf(radio);
  for (qsizetype k = 1; k < n; ++k) {
    QAbstractButton* next = buttons[((at + step * k) % n + n) % n];
    if (!next->isEnabled() || !next->isVisible()) continue;
    next->setFocus(Qt::OtherFocusReason);
    next->click();
    break;
  }
  return true;
}

void TQtDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (isVisible()) Host.CloseRequested(Dialog);
}
