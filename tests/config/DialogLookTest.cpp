// How the resources are shown: the two dialogs with every control where the template's dialog
// units put it, the dialog's sans face at the template's size, the default button marked, the
// layout group framed, tab order as in the template, the About box's icon; and the menu's
// exact texts on a frame. The dialog tests save screenshots under the build tree
// (screenshots/) for a person to look at.
#include "owl/Application.h"
#include "resources/ZubResources.h"
#include "settings/TextOptionsDialog.h"
#include "settings/TextOptionsTemplate.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/AppDriver.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>
#include <set>
#include <tuple>
#include <vector>

namespace {

void SaveScreenshot(const TModalInfo& modal, const char* name) {
  std::filesystem::create_directories(ZUB_SCREENSHOT_DIR);
  const std::string path = std::string(ZUB_SCREENSHOT_DIR) + "/" + name;
  EXPECT_TRUE(NativeOf(modal)->grab().save(QString::fromStdString(path), "PNG")) << path;
}

// The widgets of a dialog in template order: controls by number, the others by their kind.
void ExpectTemplateGeometry(const TModalInfo& modal, const TDialogTemplate& dlg) {
  QWidget* native = NativeOf(modal);
  // Dialog units: x * baseX / 4 and y * baseY / 8 with the font's whole base units.
  const int baseX = native->width() * 4 / dlg.W;
  ASSERT_EQ(native->width(), dlg.W * baseX / 4);
  int baseY = native->height() * 8 / dlg.H;
  if (dlg.H * (baseY + 1) / 8 == native->height()) ++baseY;
  ASSERT_EQ(native->height(), dlg.H * baseY / 8);
  EXPECT_GE(baseX, 5);
  EXPECT_GE(baseY, 11);

  std::vector<QWidget*> frames, icons;
  for (QWidget* w : native->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (auto* frame = qobject_cast<QFrame*>(w); frame && frame->frameShape() == QFrame::Box) frames.push_back(w);
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->pixmap().isNull()) icons.push_back(w);
  }
  for (const TDialogItem& item : dlg.Items) {
    SCOPED_TRACE(std::string("item ") + std::to_string(item.Id) + " \"" + item.Text + "\"");
    const QRect want(item.X * baseX / 4, item.Y * baseY / 8, item.W * baseX / 4, item.H * baseY / 8);
    QWidget* w = nullptr;
    if (item.Id != -1) {
      w = ControlOf(modal, item.Id);
    } else if (item.Kind == TDialogItemKind::BlackFrame) {
      ASSERT_EQ(frames.size(), 1u);
      w = frames.front();
    } else if (item.Kind == TDialogItemKind::Icon) {
      ASSERT_EQ(icons.size(), 1u);
      w = icons.front();
    } else {
      for (QLabel* label : native->findChildren<QLabel*>())
        if (label->text() == item.Text) w = label;
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(bool(qobject_cast<QLabel*>(w)->alignment() & Qt::AlignHCenter),
                item.Kind == TDialogItemKind::CenterText);
    }
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), want.topLeft());
    if (item.Kind == TDialogItemKind::Icon) {
      EXPECT_EQ(qobject_cast<QLabel*>(w)->pixmap().size(), QSize(32, 32));
    } else {
      EXPECT_EQ(w->size(), want.size());
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_EQ(button->isDefault(), item.Kind == TDialogItemKind::DefPushButton);
      EXPECT_EQ(button->text().toStdString(), item.Text);
      // Its text fits within it, a little room to spare at each side.
      const QString shown = QString(button->text()).remove(QLatin1Char('&'));
      EXPECT_LE(button->fontMetrics().horizontalAdvance(shown) + 4, button->width()) << item.Text;
    }
  }
}

// The dialog's face is a proportional sans face standing in for "MS Sans Serif", at 8 points.
void ExpectDialogFont(const TModalInfo& modal) {
  QFontInfo face(NativeOf(modal)->font());
  EXPECT_EQ(face.pointSize(), 8);
  EXPECT_FALSE(face.fixedPitch()) << face.family().toStdString();
  EXPECT_FALSE(face.family().contains("Serif", Qt::CaseSensitive) && !face.family().contains("Sans"))
      << face.family().toStdString();
}

using TDialogLook = TConfigFixture;

TEST_F(TDialogLook, OptionsDialogLooksLikeItsTemplate) {
  WriteValidSettings("BoxType=105\r\n");
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    ExpectTemplateGeometry(modal, ZubDialogs[0]);
    ExpectDialogFont(modal);
    // Tab goes through the layout group (at its checked choice), the edits, the buttons and
    // AutoSpace in template order, and last to the Text Options button added after them.
    std::vector<std::string> chain;
    QWidget* start = ControlOf(modal, BoxPlate);
    QWidget* w = start;
    do {
      if (w->focusPolicy() & Qt::TabFocus && w->isVisible() && !w->objectName().isEmpty())
        chain.push_back(w->objectName().toStdString());
      w = w->nextInFocusChain();
    } while (w && w != start && chain.size() < 40);
    EXPECT_EQ(chain, (std::vector<std::string>{"ctl105", "ctl120", "ctl121", "ctl122", "ctl130", "ctl131",
                                               "ctl132", "ctl140", "ctl2", "ctl123", "ctl141"}));
    SaveScreenshot(modal, "optdialog.png");
    Click(modal, IDCANCEL);
  });
  EXPECT_EQ(RunDialog(), IDCANCEL);
}

// The dialog from the keyboard alone: Tab reaches the checked layout, the arrows choose
// another, Tab goes on through the edits and buttons and comes round again, and Enter
// presses OK. Each step is saved as a picture (keyboard-walk-NN.png).
TEST_F(TDialogLook, KeyboardAloneChoosesTheLayoutAndConfirms) {
  WriteValidSettings("BoxType=105\r\nLeadingNL=0\r\n");
  std::vector<std::string> walk;
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    QWidget* native = NativeOf(modal);
    native->activateWindow();
    QApplication::setActiveWindow(native);
    int shot = 0;
    auto press = [&](Qt::Key key) {
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      QTest::keyClick(focus, key);
      focus = QApplication::focusWidget();
      walk.push_back(focus ? focus->objectName().toStdString() : "<none>");
      char name[32];
      std::snprintf(name, sizeof name, "keyboard-walk-%02d.png", ++shot);
      SaveScreenshot(modal, name);
    };
    ControlOf(modal, IDC_TEXTOPTIONS)->setFocus(Qt::TabFocusReason);  // Text Options, the last stop
    press(Qt::Key_Tab);   // round to the layout group: its checked choice
    press(Qt::Key_Down);  // the next choice in template order, checked at once
    EXPECT_EQ(BoxType, BoxRaw);
    press(Qt::Key_Tab);   // the address edit
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);   // the first Browse button
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);  // back to the group, at the choice now checked
  }).Enter();
  EXPECT_EQ(RunDialog(), IDOK);
  EXPECT_EQ(walk, (std::vector<std::string>{"ctl105", "ctl104", "ctl120", "ctl121", "ctl122", "ctl130", "ctl122",
                                            "ctl121", "ctl120", "ctl104"}));
  EXPECT_EQ(Key("BoxType"), "104");
}

// The path edits scroll while typing: a path longer than the edit is wide is typed whole,
// while a path set by the program (a Browse choice, the settings) is shown whole too.
TEST_F(TDialogLook, PathEditsScrollWhileTyping) {
  const std::string longPath = "/" + std::string(200, 'p') + ".adr";
  const std::string typical = "/home/ada.quill/.config/zub/quotes/collected-quotes-of-the-twentieth-century.txt";
  WriteIni("[Config]\r\nAdressData=" + longPath + "\r\n");
  ModalScript script;
  script.Expect(TModalKind::Dialog)
      .Do([&](const TModalInfo& modal) { EXPECT_EQ(ControlOf<QLineEdit>(modal, IDC_ADDRESSEDIT)->text().toStdString(), longPath); })
      .Do([&](const TModalInfo& modal) { ControlOf<QLineEdit>(modal, IDC_QUOTESEDIT)->clear(); })
      .Type(IDC_QUOTESEDIT, typical)
      .Do([&](const TModalInfo& modal) {
        QLineEdit* edit = ControlOf<QLineEdit>(modal, IDC_QUOTESEDIT);
        EXPECT_EQ(edit->text().toStdString(), typical);
        EXPECT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width()) << "longer than it is wide";
      })
      .PressCancel();
  EXPECT_EQ(RunDialog(), IDCANCEL);
}

// The Text Options dialog as its template made from the rows puts it, in the dialog's face.
TEST_F(TDialogLook, TextOptionsDialogLooksLikeItsTemplate) {
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    ExpectTemplateGeometry(modal, TextOptionsTemplate());
    ExpectDialogFont(modal);
    SaveScreenshot(modal, "text-options.png");
  }).PressCancel();
  TTextOptionsDialog dialog(nullptr);
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

TEST_F(TDialogLook, AboutBoxLooksLikeItsTemplateAndItsOkCloses) {
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& modal) {
    EXPECT_EQ(modal.Title, "About ZUB ...");
    ExpectTemplateGeometry(modal, ZubDialogs[1]);
    ExpectDialogFont(modal);
    SaveScreenshot(modal, "about.png");
    Click(modal, IDOK);
  });
  TDialog about(nullptr, "ABOUTDLG");
  EXPECT_EQ(about.Execute(), IDOK);
}

}  // namespace

namespace {

// A frame showing the menu "COMMANDS", as the main window does.
class TMenuProbe : public TApplication {
public:
  void InitMainWindow() override {
    auto* frame = new TFrameWindow(nullptr, "ZUB - Quillmate");
    frame->AssignMenu("COMMANDS");
    SetMainWindow(frame);
  }
};

// The menu keeps the program's exact texts, trailing blanks included, and its items are
// enabled, unchecked and show no shortcut key; a screen reader names each item by its text
// without the blanks at its end ("Save SigFile", never "Save SigFile ").
TEST(ConfigMenuLook, ShownMenuKeepsTheExactTexts) {
  TMenuProbe app;
  std::vector<TMenuText> shown;
  std::vector<std::string> problems;
  RunAppWithSteps(app, [&](TFrameWindow& w) {
    auto* native = static_cast<QWidget*>(w.GetNativeWidget());
    ASSERT_NE(native, nullptr) << "the menu as the Qt frame shows it";
    shown = w.MenuTexts();
    for (QAction* action : native->findChildren<QAction*>()) {
      if (action->isSeparator()) continue;
      if (!action->isEnabled()) problems.push_back("disabled: " + action->text().toStdString());
      if (action->isChecked()) problems.push_back("checked: " + action->text().toStdString());
      if (!action->shortcut().isEmpty()) problems.push_back("shortcut: " + action->text().toStdString());
    }
    std::vector<QAccessibleInterface*> menus{QAccessible::queryAccessibleInterface(native->findChild<QMenuBar*>())};
    for (QMenu* menu : native->findChildren<QMenu*>()) menus.push_back(QAccessible::queryAccessibleInterface(menu));
    std::set<std::string> named;
    for (QAccessibleInterface* menu : menus) {
      ASSERT_NE(menu, nullptr);
      for (int i = 0; i < menu->childCount(); ++i) {
        const std::string name = menu->child(i)->text(QAccessible::Name).toStdString();
        if (name.empty()) continue;  // a separator
        named.insert(name);
        if (name.back() == ' ') problems.push_back("read with a blank at its end: \"" + name + "\"");
      }
    }
    EXPECT_EQ(named, (std::set<std::string>{"File", "Save SigFile", "Get new quote", "Preview Font ...", "Text Options ...",
                                            "Open Files Folder", "Exit", "Configure", "About"}));
  });
  using S = std::vector<std::tuple<int, std::string, int, bool>>;
  S got;
  for (const TMenuText& t : shown) got.emplace_back(t.Depth, t.Text, t.Command, t.Separator);
  EXPECT_EQ(got, (S{{0, "&File   ", 0, false},
                    {1, "&Save SigFile ", CM_SAVESIGFILE, false},
                    {1, "", 0, true},
                    {1, "&Get new quote ", CM_GETNEWQUOTE, false},
                    {1, "", 0, true},
                    {1, "&Preview Font ...", CM_PREVIEWFONT, false},
                    {1, "&Text Options ...", CM_TEXTOPTIONS, false},
                    {1, "", 0, true},
                    {1, "&Open Files Folder", CM_OPENFOLDER, false},
                    {1, "", 0, true},
                    {1, "&Exit  ", CM_EXIT, false},
                    {0, "&Configure   ", CM_CONFIGURE, false},
                    {0, "&About   ", CM_ABOUT, false}}));
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
