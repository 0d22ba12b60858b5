// Template dialogs on the Qt backend: the widgets a template becomes, modal results, radio
// groups, check boxes, edit limits and the response-table route of clicks.
#include "tests/owl/TestResources.h"
#include "tests/support/ModalScript.h"

#include "owl/Controls.h"
#include "owl/Dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The test dialog: binds its controls, records every command its table takes.
class TProbeDialog : public TDialog {
public:
  // The members exist before the dialog has any widgets. Each is tied to its template item by id
  // alone.
  explicit TProbeDialog(TWindow* parent = nullptr) : TDialog(parent, "TESTDLG") {
    Alpha = new TRadioButton(this, AlphaRadio);
    Beta = new TRadioButton(this, BetaRadio);
    Gamma = new TRadioButton(this, GammaRadio);
    OtherA = new TRadioButton(this, OtherARadio);
    OtherB = new TRadioButton(this, OtherBRadio);
    // The limit of 11 counts the terminator, so ten characters can be typed.
    Limited = new TEdit(this, LimitedEdit, 11);
    Scrolling = new TEdit(this, ScrollingEdit);
    Narrow = new TEdit(this, NarrowEdit);
    Check = new TCheckBox(this, CheckControl);
    Accept = new TButton(this, AcceptButton);
  }
  // Runs once in each Execute, so every run begins with Beta checked and "abc" in the limited
  // edit. Several tests below count on that starting state.
  void SetupWindow() override {
    TDialog::SetupWindow();
    ++Setups;
    Beta->SetCheck(BF_CHECKED);
    Limited->SetText("abc");
  }
  bool Find(TEventInfo& ev) override;
  bool CanClose() override { return MayClose; }

  // The command is recorded before the close is tried, so a press that CanClose turns down still
  // appears in Commands.
  void CmAccept() {
    Commands.push_back(AcceptButton);
    if (AcceptCloses) CloseWindow(IDOK);
  }
  void CmAlpha() { Commands.push_back(AlphaRadio); }
  void CmCheck() { Commands.push_back(CheckControl); }
  void CmOtherB() { Commands.push_back(OtherBRadio); }

  TRadioButton *Alpha, *Beta, *Gamma, *OtherA, *OtherB;
  TEdit *Limited, *Scrolling, *Narrow;
  TCheckBox* Check;
  TButton* Accept;
  // Holds the ids in the order their handlers ran. IDOK and IDCANCEL go to the base class's table
  // and do not appear here.
  std::vector<int> Commands;
  int Setups = 0;
  bool AcceptCloses = true;
  bool MayClose = true;
};

// Only these four controls are recorded. A click on Gamma, for instance, changes the check mark
// but adds nothing to Commands.
const TResponseEntry<TProbeDialog> ProbeTable[] = {
    {AcceptButton, &TProbeDialog::CmAccept},
    {AlphaRadio, &TProbeDialog::CmAlpha},
    {CheckControl, &TProbeDialog::CmCheck},
    {OtherBRadio, &TProbeDialog::CmOtherB},
};

// OK and Cancel are not in the table above and reach TDialog::Find, whose handling ends the
// dialog.
bool TProbeDialog::Find(TEventInfo& ev) {
  return SearchResponseTable(this, ProbeTable, ev) || TDialog::Find(ev);
}

class DialogTest : public ::testing::Test {
protected:
  // Runs before the test body, so the template is registered by the time a TProbeDialog looks for
  // TESTDLG.
  void SetUp() override { RegisterTestResources(); }
};

template <class T>
T* ControlAs(const TModalInfo& m, int id) {
  // Gives null when the control is of another class. Most callers use the result unchecked, so the
  // id must belong to a T.
  return qobject_cast<T*>(ModalScript::Control(m, id));
}

TEST_F(DialogTest, TemplateBecomesTheRightControlsAtDialogUnits) {
  TProbeDialog dialog;
  ModalScript script;
  // The steps are queued before Execute, which does not return until the dialog ends. The lambda
  // runs in between, while the widgets exist.
  script.Expect(TModalKind::Dialog, [&](const TModalInfo& m) {
    auto* widget = static_cast<QWidget*>(m.Native);
    EXPECT_EQ(m.Dialog, &dialog);
    EXPECT_EQ(m.Title, "Test Dialog");
    EXPECT_EQ(widget->windowTitle().toStdString(), "Test Dialog");
    // The platform's dialog base units of the dialog font.
    QFontMetrics fm(widget->font());
    // The average letter width, rounded to the nearest pixel: dividing the width of 52 letters by
    // 26 gives twice the average, and adding 1 before halving rounds it. A width of 390 gives 15,
    // then 16, then 8, for a true average of 7.5.
    int bx = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    int by = fm.height();
    // A horizontal unit is a quarter of bx and a vertical one an eighth of by. Multiplying first
    // keeps the fraction until the end: with bx 7 the width is 1330 / 4 = 332.
    EXPECT_EQ(widget->width(), 190 * bx / 4);
    EXPECT_EQ(widget->height(), 140 * by / 8);

    struct Expected {
      int Id;
      const char* Class;
      const char* Text;
    };
    const Expected table[] = {
        {AlphaRadio, "QRadioButton", "Alpha"}, {BetaRadio, "QRadioButton", "Beta"},
        {GammaRadio, "QRadioButton", "Gamma"}, {OtherARadio, "QRadioButton", "Other A"},
        {LimitedEdit, "QLineEdit", "abc"},     {ScrollingEdit, "QLineEdit", ""},
        {CheckControl, "QCheckBox", "Check"},  {AcceptButton, "QPushButton", "Accept"},
        {IDCANCEL, "QPushButton", "Cancel"},   {IDOK, "QPushButton", "OK"},
    };
    for (const Expected& e : table) {
      QWidget* control = ModalScript::Control(m, e.Id);
      ASSERT_NE(control, nullptr) << e.Id;
      EXPECT_TRUE(control->inherits(e.Class)) << e.Id << " is " << control->metaObject()->className();
      // A line edit is not a button, so its text needs a cast of its own. The table above holds
      // only these two kinds, and one of the casts must succeed.
      QString text = qobject_cast<QLineEdit*>(control) ? qobject_cast<QLineEdit*>(control)->text()
                                                        : qobject_cast<QAbstractButton*>(control)->text();
      EXPECT_EQ(text.toStdString(), e.Text) << e.Id;
    }
    for (const TDialogItem& item : TestDialogTemplate().Items) {
      // Items with id -1 cannot be told apart by id, so they and the icon are left to the checks
      // on labels and frames below.
      if (item.Id == -1 || item.Kind == TDialogItemKind::Icon) continue;
      QWidget* control = ModalScript::Control(m, item.Id);
      ASSERT_NE(control, nullptr);
      // Position and size are each converted and cut to whole pixels on their own. Deriving the
      // width from a converted right edge could differ by a pixel.
      EXPECT_EQ(control->geometry(), QRect(item.X * bx / 4, item.Y * by / 8, item.W * bx / 4, item.H * by / 8))
          << item.Id;
    }
    // Statics, frame and icon exist too, with their kinds.
    auto labels = widget->findChildren<QLabel*>();
    // These flags gather what is found over all labels, so the test does not depend on the order
    // in which Qt lists them.
    bool centred = false, icon = false, mnemonic = false;
    for (QLabel* label : labels) {
      centred |= label->text() == "Centre" && (label->alignment() & Qt::AlignHCenter);
      if (label->text() == "&Name") {
        mnemonic = true;
        EXPECT_EQ(label->buddy(), ModalScript::Control(m, LimitedEdit));  // Alt+N: the edit after it
      }
      // Text labels have a null pixmap, so only the icon's label gets to the colour check.
      if (!label->pixmap().isNull()) {
        icon = true;
        EXPECT_EQ(label->pixmap().toImage().pixelColor(5, 5), QColor(255, 0, 0));
      }
    }
    EXPECT_TRUE(centred);
    EXPECT_TRUE(icon);
    EXPECT_TRUE(mnemonic);
    bool frame = false;
    // QLabel is derived from QFrame and is found here too, so the exact class name is compared to
    // pick out real frames.
    for (QFrame* f : widget->findChildren<QFrame*>())
      frame |= f->metaObject()->className() == QByteArray("QFrame") && f->frameShape() == QFrame::Box;
    EXPECT_TRUE(frame);

    // Accept is the default button although the dialog also has an OK button, so the default does
    // not follow from the id.
    EXPECT_TRUE(ControlAs<QPushButton>(m, AcceptButton)->isDefault());
    EXPECT_FALSE(ControlAs<QPushButton>(m, IDOK)->isDefault());
    EXPECT_TRUE(ControlAs<QLineEdit>(m, LimitedEdit)->hasFrame());
  }).PressCancel();
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(dialog.Setups, 1);
}

TEST_F(DialogTest, TabOrderIsTemplateOrderOverTabStops) {
  TProbeDialog dialog;
  ModalScript script;
  script.Expect(TModalKind::Dialog, [&](const TModalInfo& m) {
    // SetupWindow checked Beta, which makes it the one tab stop of the first group and a fixed
    // place to start.
    QWidget* start = ModalScript::Control(m, BetaRadio);
    std::vector<int> order;
    QWidget* w = start;
    // The focus chain is a ring that also holds widgets Tab skips. The loop goes round once, back
    // to its start; the cap of 20 entries ends it if the chain should never return there.
    do {
      // The property marks widgets made for template items, so other widgets in the chain do not
      // count.
      if ((w->focusPolicy() & Qt::TabFocus) && w->property("zubControlId").isValid())
        order.push_back(w->property("zubControlId").toInt());
      w = w->nextInFocusChain();
    } while (w && w != start && order.size() < 20);
    // Each group of choices is one stop, at its checked choice; the others are reached by
    // the arrow keys, never by Tab.
    EXPECT_EQ(order, (std::vector<int>{BetaRadio, OtherARadio, LimitedEdit, ScrollingEdit, NarrowEdit,
                                       CheckControl, AcceptButton, IDCANCEL, IDOK}));
    EXPECT_FALSE(ModalScript::Control(m, AlphaRadio)->focusPolicy() & Qt::TabFocus);
    // Checking another choice moves the group's stop to it.
    ControlAs<QAbstractButton>(m, GammaRadio)->click();
    EXPECT_TRUE(ModalScript::Control(m, GammaRadio)->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(ModalScript::Control(m, BetaRadio)->focusPolicy() & Qt::TabFocus);
  }).PressCancel();
  dialog.Execute();
}

// How a modal run ends, and the result it gives.
struct EndingCase {
  const char* Name;
  // Adds its steps to a script that already expects the dialog, so Expect has to be called before
  // it.
  std::function<void(ModalScript&)> Act;
  int Result;
  // The commands the probe's own table must have taken, empty when the base class ended the
  // dialog.
  std::vector<int> Commands;
};

// Inherits from DialogTest for its SetUp, which registers the template.
class DialogEndingTest : public DialogTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(DialogEndingTest, EndsWithTheRightResult) {
  TProbeDialog dialog;
  ModalScript script;
  script.Expect(TModalKind::Dialog);
  GetParam().Act(script);
  EXPECT_EQ(dialog.Execute(), GetParam().Result);
  EXPECT_EQ(dialog.Commands, GetParam().Commands);
  // Shows that every step was carried out, so the dialog did not end early with the right result
  // by chance.
  EXPECT_TRUE(script.Finished());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DialogEndingTest,
    ::testing::Values(
        EndingCase{"OkControlByDefault", [](ModalScript& s) { s.Press(IDOK); }, IDOK, {}},
        EndingCase{"CancelControl", [](ModalScript& s) { s.Press(IDCANCEL); }, IDCANCEL, {}},
        EndingCase{"Escape", [](ModalScript& s) { s.Escape(); }, IDCANCEL, {}},
        EndingCase{"SystemClose", [](ModalScript& s) { s.Close(); }, IDCANCEL, {}},
        EndingCase{"CloseWindowIdOk", [](ModalScript& s) { s.Press(AcceptButton); }, IDOK, {AcceptButton}},
        EndingCase{"EnterPressesDefaultButton", [](ModalScript& s) { s.Enter(); }, IDOK, {AcceptButton}},
        EndingCase{"EnterOnFocusedPushButton",
                   [](ModalScript& s) {
                     // With the focus on Cancel, Enter must press that button and not the default
                     // one. Had Accept been pressed, the result would be IDOK and Commands would
                     // hold its id.
                     s.Do([](const TModalInfo& m) { ModalScript::Control(m, IDCANCEL)->setFocus(); }).Enter();
                   },
                   IDCANCEL, {}}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(DialogTest, CloseWindowWaitsForCanClose) {
  TProbeDialog dialog;
  // The first press finds CanClose false and leaves the dialog open. The step after it allows
  // closing, and the second press ends the run.
  dialog.MayClose = false;
  ModalScript script;
  script.Expect(TModalKind::Dialog)
      .Press(AcceptButton)
      .Do([&](const TModalInfo&) {
        EXPECT_TRUE(dialog.IsRunning());  // refused: still open
        dialog.MayClose = true;
      })
      .Press(AcceptButton);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(dialog.Commands, (std::vector<int>{AcceptButton, AcceptButton}));
}

TEST_F(DialogTest, RadioGroupsFollowTheTemplate) {
  TProbeDialog dialog;
  ModalScript script;
  script.Expect(TModalKind::Dialog, [&](const TModalInfo&) {
    // SetupWindow checked Beta.
    EXPECT_EQ(dialog.Beta->GetCheck(), BF_CHECKED);
    // A check set by the program clears the rest of the group just as a click does.
    dialog.Gamma->SetCheck(BF_CHECKED);
    EXPECT_EQ(dialog.Beta->GetCheck(), BF_UNCHECKED);
    EXPECT_EQ(dialog.Gamma->GetCheck(), BF_CHECKED);
    dialog.OtherA->Check();
    EXPECT_EQ(dialog.Gamma->GetCheck(), BF_CHECKED);  // another group
  })
      .Press(OtherBRadio)
      .Press(AlphaRadio)
      .Do([&](const TModalInfo&) {
        EXPECT_EQ(dialog.OtherA->GetCheck(), BF_UNCHECKED);
        EXPECT_EQ(dialog.OtherB->GetCheck(), BF_CHECKED);
        EXPECT_EQ(dialog.Alpha->GetCheck(), BF_CHECKED);
        EXPECT_EQ(dialog.Gamma->GetCheck(), BF_UNCHECKED);
        // A Qt group of exclusive buttons normally refuses to uncheck its checked button, so this
        // shows that SetCheck gets past that rule.
        dialog.Alpha->SetCheck(BF_UNCHECKED);  // a program may clear the whole group
        EXPECT_EQ(dialog.Alpha->GetCheck(), BF_UNCHECKED);
      })
      .PressCancel();
  dialog.Execute();
  // Alpha appears once, for the press: unchecking it from the program did not send its command a
  // second time.
  EXPECT_EQ(dialog.Commands, (std::vector<int>{OtherBRadio, AlphaRadio}));
}

TEST_F(DialogTest, CheckBoxTogglesAndReportsEachClick) {
  TProbeDialog dialog;
  // The states are read between the clicks, while the dialog is open, because the value after the
  // run would show only the second one.
  std::vector<UINT> states;
  ModalScript script;
  script.Expect(TModalKind::Dialog)
      .Press(CheckControl)
      .Do([&](const TModalInfo&) { states.push_back(dialog.Check->GetCheck()); })
      .Press(CheckControl)
      .Do([&](const TModalInfo&) { states.push_back(dialog.Check->GetCheck()); })
      .PressCancel();
  dialog.Execute();
  EXPECT_EQ(states, (std::vector<UINT>{BF_CHECKED, BF_UNCHECKED}));
  // Unchecking sends the command as well as checking, so the handler has to ask for the state if
  // it needs to know which it was.
  EXPECT_EQ(dialog.Commands, (std::vector<int>{CheckControl, CheckControl}));
}

TEST_F(DialogTest, EditLimitsStopTypingButNotTheProgram) {
  TProbeDialog dialog;
  char buffer[64];
  ModalScript script;
  script.Expect(TModalKind::Dialog)
      .Do([](const TModalInfo& m) { ControlAs<QLineEdit>(m, LimitedEdit)->clear(); })
      .Type(LimitedEdit, "abcdefghijklmnop")
      .Do([&](const TModalInfo&) {
        EXPECT_EQ(dialog.Limited->GetTextLen(), 10);  // textLen 11: ten characters
        // Of the 16 letters typed, the first ten stay and the rest are dropped.
        dialog.Limited->GetText(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "abcdefghij");
        // The program's own text is never cut.
        dialog.Limited->SetText("/a/path/longer/than/ten");
        // All 23 characters are kept. QLineEdit's own maximum length would cut a text set by the
        // program as well, so the limit must apply to typing only.
        EXPECT_EQ(dialog.Limited->GetTextLen(), 23);
      })
      .Type(ScrollingEdit, std::string(120, 'w'))
      .Type(NarrowEdit, std::string(60, 'w'))
      .Do([&](const TModalInfo& m) {
        // Every edit scrolls while typing, whatever its template says: no width limit.
        EXPECT_EQ(dialog.Scrolling->GetTextLen(), 120);
        EXPECT_EQ(dialog.Narrow->GetTextLen(), 60);
        auto* narrow = ControlAs<QLineEdit>(m, NarrowEdit);
        // Proves that the text really is wider than the field; otherwise the count of 60 would say
        // nothing about a width limit.
        EXPECT_GT(narrow->fontMetrics().horizontalAdvance(narrow->text()), narrow->width());
      })
      .PressCancel();
  dialog.Execute();
}

// A text the program set beyond what may be typed (more characters than the limit) can still
// be shortened from the keyboard; only typing that makes it longer is refused.
TEST_F(DialogTest, OverlongTextSetByTheProgramCanBeShortenedNotLengthened) {
  struct TCase {
    const char* Name;
    int Edit;
    std::string Text;
  };
  const std::vector<TCase> cases = {
      {"beyond the character limit", LimitedEdit, "/a/path/longer/than/ten"},
  };
  TProbeDialog dialog;
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& m) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      // Finds the control object that belongs to the case's id; an id other than LimitedEdit means
      // the narrow edit.
      TEdit* edit = c.Edit == LimitedEdit ? dialog.Limited : dialog.Narrow;
      edit->SetText(c.Text.c_str());
      auto* widget = ControlAs<QLineEdit>(m, c.Edit);
      ASSERT_NE(widget, nullptr);
      widget->setFocus();
      // The cursor is moved first so that Backspace takes the last character and, after Home,
      // Delete takes the first: 23 characters become 22 and then 21.
      QTest::keyClick(widget, Qt::Key_End);
      QTest::keyClick(widget, Qt::Key_Backspace);
      EXPECT_EQ(widget->text().toStdString(), c.Text.substr(0, c.Text.size() - 1));
      QTest::keyClick(widget, Qt::Key_Home);
      QTest::keyClick(widget, Qt::Key_Delete);
      EXPECT_EQ(widget->text().toStdString(), c.Text.substr(1, c.Text.size() - 2));
      // With 21 characters the text is still over the limit of ten, so both letters must be
      // refused and nothing already there may be lost.
      QTest::keyClicks(widget, "xy");
      EXPECT_EQ(widget->text().toStdString(), c.Text.substr(1, c.Text.size() - 2)) << "still too long to grow";
    }
  }).PressCancel();
  dialog.Execute();
}

TEST_F(DialogTest, EditKeepsPathBytesUnchanged) {
  // The literal is split because a hex escape takes in every hex digit that follows: written
  // together, the b would become part of the escape.
  const std::string latin1Path = "/tmp/\xE9t\xE9/z\xFC" "b.txt";  // not valid UTF-8
  const std::string utf8Path = "/tmp/\xC3\xA9t\xC3\xA9.txt";
  TProbeDialog dialog;
  std::string back1, back2;
  ModalScript script;
  script.Expect(TModalKind::Dialog, [&](const TModalInfo&) {
    char buffer[256];
    // A line edit holds Unicode, so bytes that are not UTF-8 must be carried through it in a way
    // that can be undone. If they were replaced, the path read back would name another file.
    dialog.Scrolling->SetText(latin1Path.c_str());
    dialog.Scrolling->GetText(buffer, sizeof buffer);
    back1 = buffer;
    dialog.Scrolling->SetText(utf8Path.c_str());
    dialog.Scrolling->GetText(buffer, sizeof buffer);
    back2 = buffer;
  }).PressCancel();
  dialog.Execute();
  EXPECT_EQ(back1, latin1Path);
  EXPECT_EQ(back2, utf8Path);
}

TEST_F(DialogTest, ControlsKeepTheirLastStateAfterTheDialogClosed) {
  TProbeDialog dialog;
  ModalScript script;
  script.Expect(TModalKind::Dialog).Press(CheckControl).SetText(ScrollingEdit, "kept.txt").PressCancel();
  dialog.Execute();
  char buffer[32];
  // The dialog has closed by now, so this reads what the control object kept and not a live
  // widget.
  dialog.Scrolling->GetText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "kept.txt");
  EXPECT_EQ(dialog.Check->GetCheck(), BF_CHECKED);
  EXPECT_EQ(dialog.Beta->GetCheck(), BF_CHECKED);
  // A second run starts from the template again, then its SetupWindow.
  script.Expect(TModalKind::Dialog, [&](const TModalInfo& m) {
    // The kept "kept.txt" and the check mark are not written back into the new widgets. A program
    // that wants them again has to set them in SetupWindow.
    EXPECT_EQ(ControlAs<QLineEdit>(m, ScrollingEdit)->text(), QString());
    EXPECT_FALSE(ControlAs<QCheckBox>(m, CheckControl)->isChecked());
  }).PressCancel();
  dialog.Execute();
  EXPECT_EQ(dialog.Setups, 2);
}

TEST_F(DialogTest, GetTextCopiesAtMostTheBufferLessOne) {
  TProbeDialog dialog;
  ModalScript script;
  script.Expect(TModalKind::Dialog, [&](const TModalInfo&) {
    char small[4];
    // Filled with a visible character so that a missing terminator would show in the comparison.
    std::memset(small, 'x', sizeof small);
    // Four bytes hold exactly "abc" and its terminator. The result counts the characters copied
    // without the terminator, so the two-byte buffer below gives 1.
    EXPECT_EQ(dialog.Limited->GetText(small, sizeof small), 3);
    EXPECT_STREQ(small, "abc");
    char tiny[2];
    EXPECT_EQ(dialog.Limited->GetText(tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "a");
  }).PressCancel();
  dialog.Execute();
}

TEST_F(DialogTest, AMissingTemplateDoesNotRun) {
  TDialog dialog(nullptr, "NO-SUCH-DIALOG");
  // Building the dialog does not fail, only running it does. The result -1 is neither IDOK nor
  // IDCANCEL, so a caller can tell that no dialog was shown.
  EXPECT_EQ(dialog.Execute(), -1);
}

TEST_F(DialogTest, DialogMessageBoxIsOwnedByTheDialog) {
  TProbeDialog dialog;
  ModalScript script;
  script.Expect(TModalKind::Dialog)
      .Do([&](const TModalInfo&) { EXPECT_EQ(dialog.MessageBox("inner", "Path", MB_ICONSTOP), IDOK); })
      .PressCancel();
  // The box opens inside the dialog's Do step, so it must be answered before that step can finish
  // and PressCancel can follow. It has to be expected before Execute, like the dialog itself.
  script.Expect(TModalKind::MessageBox, [&](const TModalInfo& m) {
    EXPECT_EQ(m.Owner, &dialog);
    // The widget's parent is checked besides the recorded owner, because in Qt the parent is what
    // ties the box to the dialog's window.
    EXPECT_EQ(static_cast<QWidget*>(m.Native)->parentWidget(), dialog.GetNativeWidget());
    EXPECT_EQ(m.Title, "Path");
  }).PressOk();
  // The box's IDOK went to the step that opened it, and the dialog still ends with its own Cancel.
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_TRUE(script.Finished());
}

}  // namespace
