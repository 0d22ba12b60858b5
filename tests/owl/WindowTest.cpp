// Frame windows and the application on the Qt backend: start-up order, the message loop,
// menus, icons, accelerators, painting through TDC at the right pixels, message boxes.
#include "tests/owl/TestResources.h"
#include "tests/support/AppDriver.h"
#include "tests/support/ModalScript.h"

#include "owl/Application.h"
#include "owl/ClientDC.h"
#include "owl/Font.h"
#include "owl/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QMessageBox>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

namespace {

// Runs real frame windows through the Qt backend and checks what the layer does with them. A probe
// frame records what is called on it, and a probe application creates that frame, so a test can
// set it up through the application. RunAppWithSteps hands the window to a callback before the
// message loop runs. Many results are read from app.Frame after the run, when the native window
// may be gone but the frame object still stands. The message box tests need no application run:
// they queue the expected answers in a ModalScript and then open the box.
class TProbeFrame : public TFrameWindow {
public:
  TProbeFrame() : TFrameWindow(nullptr, "Probe - Window") {}
  void SetupWindow() override {
    // The base class goes first, so that the two flags below describe the window as it leaves it:
    // created, but not yet shown.
    TFrameWindow::SetupWindow();
    auto* native = static_cast<QWidget*>(GetNativeWidget());
    VisibleDuringSetup = native && native->isVisible();
    ExistedDuringSetup = IsWindow() && native != nullptr;
    // Posted rather than closed directly: the message waits for the loop, so the window lives
    // through the rest of start-up and the test's steps.
    if (CloseAtStartup) PostMessage(WM_CLOSE);
  }
  void Paint(TDC& dc, bool, TRect& rect) override {
    ++Paints;
    Area = rect;
    // Selected before anything is measured or drawn, so metrics, face name and text belong to the
    // same font. With a null Font the surface keeps the one it came with.
    if (Font) dc.SelectObject(*Font);
    GotMetrics = dc.GetTextMetrics(Metrics);
    // X is no hexadecimal digit, so the escape ends after C4 and the text is three characters
    // long. The width bound in the paint test counts on three.
    dc.TextOut(TextX, TextY, "\xC4XX");  // Ä, a Windows-1252 byte
    char face[64];
    dc.GetTextFace(sizeof face, face);
    Face = face;
  }
  bool CanClose() override { return MayClose; }
  // Defined below the class because it searches FrameTable, which needs the members declared here.
  bool Find(TEventInfo& ev) override;
  void CmSave() { Commands.push_back(TestSave); }
  void CmAbout() { Commands.push_back(TestAbout); }

  bool CloseAtStartup = false;
  // Starts as the opposite of what the test expects, as does ExistedDuringSetup, so a SetupWindow
  // that never ran fails the test.
  bool VisibleDuringSetup = true;
  bool ExistedDuringSetup = false;
  bool MayClose = true;
  int Paints = 0;
  // Borrowed from the test, which must keep the font alive for as long as the window can paint.
  TFont* Font = nullptr;
  bool GotMetrics = false;
  TEXTMETRIC Metrics{};
  std::string Face;
  int TextX = 10, TextY = 10;
  TRect Area;
  std::vector<int> Commands;
};

const TResponseEntry<TProbeFrame> FrameTable[] = {{TestSave, &TProbeFrame::CmSave}, {TestAbout, &TProbeFrame::CmAbout}};

bool TProbeFrame::Find(TEventInfo& ev) {
  // The probe's own commands come first; the base class is asked just when the table has no match.
  // A number neither takes, such as 999, makes SendCommand return false.
  return SearchResponseTable(this, FrameTable, ev) || TFrameWindow::Find(ev);
}

class TProbeApp : public TApplication {
public:
  void InitMainWindow() override {
    EnableCtl3d(true);
    Frame = new TProbeFrame;
    // The frame does not exist until the run begins, so a test sets the flag on the application
    // and it is copied here, before SetupWindow reads it.
    Frame->CloseAtStartup = CloseAtStartup;
    SetMainWindow(Frame);
    Frame->SetIcon(GetApplicationModule(), "TESTICON");
    Frame->AssignMenu("TESTMENU");
  }
  TProbeFrame* Frame = nullptr;
  bool CloseAtStartup = false;
};

class WindowTest : public ::testing::Test {
protected:
  // Runs before each test, so the same names are registered repeatedly within one process, and
  // before a menu, icon or accelerator table is looked up by name.
  void SetUp() override { RegisterTestResources(); }
};

TEST_F(WindowTest, SetupRunsBeforeShowAndAPostedCloseEndsTheRun) {
  TProbeApp app;
  app.CloseAtStartup = true;
  bool shownVisible = false;
  // No close follows the steps, so the run can end just through the WM_CLOSE that SetupWindow
  // posted.
  int status = RunAppWithSteps(app, [&](TFrameWindow& w) {
    shownVisible = static_cast<QWidget*>(w.GetNativeWidget())->isVisible();
    EXPECT_TRUE(w.IsWindow());  // the posted close waits for the loop
  }, /*closeAfterSteps=*/false);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(app.Frame->ExistedDuringSetup);
  EXPECT_FALSE(app.Frame->VisibleDuringSetup);
  EXPECT_TRUE(shownVisible);
  EXPECT_FALSE(app.Frame->IsWindow());
}

TEST_F(WindowTest, PostedMessagesRunInOrderOnceTheLoopRuns) {
  TProbeApp app;
  RunAppWithSteps(app, [&](TFrameWindow& w) {
    EXPECT_TRUE(w.PostMessage(WM_COMMAND, TestSave));
    EXPECT_TRUE(w.PostMessage(WM_COMMAND, TestAbout));
    EXPECT_TRUE(w.PostMessage(WM_CLOSE));
    // True means the message was queued, not that it will be handled: the close ahead of it ends
    // the window, and the list checked after the run holds two commands, not three.
    EXPECT_TRUE(w.PostMessage(WM_COMMAND, TestSave));  // after the close: never runs
    EXPECT_FALSE(w.PostMessage(0x0200));          // a message the layer does not know
    EXPECT_TRUE(app.Frame->Commands.empty());     // nothing runs before the loop
    w.SetWindowText("Renamed \xC4");
    // The layer takes Windows-1252 and Qt holds Unicode: byte C4 becomes the character whose UTF-8
    // form is C3 84.
    EXPECT_EQ(static_cast<QWidget*>(w.GetNativeWidget())->windowTitle(), QString::fromUtf8("Renamed \xC3\x84"));
    char title[8];
    // The new title has 9 bytes. A buffer of 8 takes 7 of them and the terminator, and the result
    // counts the 7 without the terminator.
    EXPECT_EQ(w.GetWindowText(title, sizeof title), 7);
    EXPECT_STREQ(title, "Renamed");
  }, /*closeAfterSteps=*/false);
  EXPECT_EQ(app.Frame->Commands, (std::vector<int>{TestSave, TestAbout}));
  EXPECT_FALSE(app.Frame->IsWindow());
}

TEST_F(WindowTest, ExitStatusAndCanClose) {
  TProbeApp app;
  int status = RunAppWithSteps(app, [&](TFrameWindow& w) {
    app.Frame->MayClose = false;
    w.CloseWindow();
    EXPECT_TRUE(w.IsWindow());  // refused
    // Allowed again before the steps end, or the close that finishes this run would be refused as
    // well.
    app.Frame->MayClose = true;
    app.SetExitStatus(3);
  });
  EXPECT_EQ(status, 3);
}

// SIGTERM, as a session's end sends it, closes the window as the close box does (a box that is
// open is cancelled first), and the run ends as after a user's close.
TEST_F(WindowTest, TerminateSignalClosesAsTheCloseBoxDoes) {
  for (bool withBox : {false, true}) {
    SCOPED_TRACE(withBox ? "a message box open" : "nothing open");
    TProbeApp app;
    ModalScript script;
    // The signal is raised from inside the open box, while the MessageBox call below is still
    // waiting. Finished() at the end proves that the box really appeared.
    if (withBox) script.Expect(TModalKind::MessageBox).Do([](const TModalInfo&) { std::raise(SIGTERM); });
    const int status = RunAppWithSteps(app, [&](TFrameWindow& w) {
      if (withBox) w.MessageBox("Still here?", "Probe", MB_OK);
      else std::raise(SIGTERM);
    }, /*closeAfterSteps*/ false);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(app.Frame->IsWindow());
    EXPECT_TRUE(script.Finished());
  }
}

TEST_F(WindowTest, TheCloseBoxAsksCanClose) {
  TProbeApp app;
  RunAppWithSteps(app, [&](TFrameWindow& w) {
    auto* native = static_cast<QWidget*>(w.GetNativeWidget());
    app.Frame->MayClose = false;
    // Goes in from Qt's side, as a click on the close box does, where CloseWindow comes from the
    // layer's side. Both must ask CanClose.
    native->close();
    EXPECT_TRUE(w.IsWindow());
    EXPECT_TRUE(native->isVisible());
    app.Frame->MayClose = true;
    native->close();
    EXPECT_FALSE(w.IsWindow());
  }, /*closeAfterSteps=*/false);
  EXPECT_EQ(app.Frame->GetNativeWidget(), nullptr);
}

TEST_F(WindowTest, MenuShowsTheResourceAndSendsCommands) {
  TProbeApp app;
  RunAppWithSteps(app, [&](TFrameWindow& w) {
    std::vector<TMenuText> menu = w.MenuTexts();
    // The menu arrives as one flat list in display order, with Depth telling a popup's entries
    // from the top level. The assertion guards the indexing below; on failure it leaves the
    // lambda, not the whole test.
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[0].Text, "&File   ");
    EXPECT_EQ(menu[0].Depth, 0);
    EXPECT_EQ(menu[1].Text, "&Save ");
    EXPECT_EQ(menu[1].Command, TestSave);
    EXPECT_EQ(menu[1].Depth, 1);
    EXPECT_TRUE(menu[2].Separator);
    EXPECT_EQ(menu[3].Text, "&Exit  ");
    EXPECT_EQ(menu[4].Text, "&About   ");
    EXPECT_EQ(menu[4].Depth, 0);
    // Triggering the real menu actions routes through Find.
    auto* frame = static_cast<QMainWindow*>(w.GetNativeWidget());
    // The search is recursive and so reaches actions inside popups. Their data holds the command
    // number; an action without one gives 0, which matches neither command.
    for (QAction* action : frame->findChildren<QAction*>())
      if (action->data().toInt() == TestAbout || action->data().toInt() == TestSave) action->trigger();
    EXPECT_TRUE(w.SendCommand(TestSave));
    EXPECT_FALSE(w.SendCommand(999));  // nobody takes it
    EXPECT_EQ(frame->windowTitle().toStdString(), "Probe - Window");
    QImage icon = frame->windowIcon().pixmap(32, 32).toImage();
    // A COLORREF keeps red in its lowest byte, so TestIconBody, 0x0000FF, is (255, 0, 0) here.
    EXPECT_EQ(icon.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(icon.pixelColor(10, 0).alpha(), 0);  // the transparent row
  });
  // The order in which the actions are found is not part of the test, so the list is sorted: Save
  // from its action, Save from SendCommand, and About.
  std::sort(app.Frame->Commands.begin(), app.Frame->Commands.end());
  EXPECT_EQ(app.Frame->Commands, (std::vector<int>{TestSave, TestSave, TestAbout}));
}

TEST_F(WindowTest, AcceleratorsOnlyWhenAttached) {
  TProbeApp app;
  RunAppWithSteps(app, [&](TFrameWindow& w) {
    auto* frame = static_cast<QMainWindow*>(w.GetNativeWidget());
    EXPECT_TRUE(frame->findChildren<QShortcut*>().isEmpty());
    auto& probe = static_cast<TProbeFrame&>(w);
    EXPECT_TRUE(probe.SetAcceleratorTable("TESTACC"));
    auto shortcuts = frame->findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 2);
    EXPECT_EQ(shortcuts[0]->key(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(shortcuts[1]->key(), QKeySequence(Qt::CTRL | Qt::Key_G));
    // Emitting the signal tests the path from shortcut to command without a key press, which would
    // depend on keyboard focus.
    emit shortcuts[0]->activated();
  });
  EXPECT_EQ(app.Frame->Commands, (std::vector<int>{TestSave}));
}

TEST_F(WindowTest, PaintRunsOncePerInvalidateAndDrawsAtTheTopLeftCorner) {
  TProbeApp app;
  TFont font("Liberation Mono", -20);
  QImage shot;
  RunAppWithSteps(app, [&](TFrameWindow& w) {
    auto& probe = static_cast<TProbeFrame&>(w);
    probe.Font = &font;
    // Without this the paint owed to showing the window could fall after the count is taken and be
    // mistaken for the one asked for.
    ProcessPendingEvents();  // the first paint of the shown window
    int before = probe.Paints;
    w.Invalidate();
    EXPECT_TRUE(w.PaintNow());
    EXPECT_EQ(probe.Paints, before + 1);
    EXPECT_FALSE(w.PaintNow());  // nothing pending
    EXPECT_EQ(probe.Paints, before + 1);
    // Moved away from (10, 10) so that the picture must come from a paint made after this point;
    // text left at the old place would break the bounds checked below.
    probe.TextX = 30;
    probe.TextY = 40;
    shot = GrabClientImage(w);
  });
  TProbeFrame& probe = *app.Frame;
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(probe.GotMetrics);
  EXPECT_EQ(probe.Face, "Liberation Mono");
  EXPECT_GE(probe.Metrics.tmHeight, 20);
  EXPECT_GT(probe.Metrics.tmAscent, 0);
  EXPECT_EQ(probe.Metrics.tmHeight, probe.Metrics.tmAscent + probe.Metrics.tmDescent);
  // The ink of the text lies within the cell whose top left corner is (30, 40).
  int minX = shot.width(), minY = shot.height(), maxX = -1, maxY = -1;
  // The minimums start past the far edges and the maximums at -1, so a picture without dark pixels
  // leaves maxX at -1, which the assertion after the loop catches.
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qGray(shot.pixel(x, y)) < 128) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0) << "nothing was drawn";
  EXPECT_GE(minX, 30);
  // Up to 4 pixels are allowed for the blank space a glyph has on its left side.
  EXPECT_LE(minX, 34);
  EXPECT_GE(minY, 40);
  EXPECT_LE(minY, 40 + probe.Metrics.tmAscent / 2);  // the A-umlaut's dots reach near the top
  EXPECT_LT(maxY, 40 + probe.Metrics.tmHeight);
  EXPECT_LE(maxX, 30 + 3 * probe.Metrics.tmMaxCharWidth);
  EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::white));  // erased to the window colour
  EXPECT_EQ(probe.Area.Width(), shot.width());             // Paint is told the whole client area
  EXPECT_EQ(probe.Area.Height(), shot.height());
}

TEST_F(WindowTest, ClientSurfaceMeasuresLikeThePaint) {
  TProbeApp app;
  TFont font("Liberation Mono", -20);
  RunAppWithSteps(app, [&](TFrameWindow& w) {
    TClientDC dc(w);
    dc.SelectObject(font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(tm));
    EXPECT_GE(tm.tmHeight, 20);
    char face[8];
    EXPECT_EQ(dc.GetTextFace(sizeof face, face), 7);  // cut to the buffer: "Liberat"
    EXPECT_STREQ(face, "Liberat");
    EXPECT_TRUE(dc.TextOut(10, 10, "abc"));
  });
}

TEST_F(WindowTest, PositiveHeightsAreCellHeightsNegativeOnesCharacterHeights) {
  TProbeApp app;
  RunAppWithSteps(app, [&](TFrameWindow& w) {
    // Each font is a temporary that is gone by the time the metrics are read, so the surface has
    // to keep what it needs from it. For 20, the cell may measure 18 to 20 pixels, while -20 must
    // give a cell above 20 with some internal leading.
    for (int height : {13, 20, 32}) {
      TClientDC dc(w);
      TEXTMETRIC cell{}, character{};
      dc.SelectObject(TFont("Liberation Mono", height));
      ASSERT_TRUE(dc.GetTextMetrics(cell));
      dc.SelectObject(TFont("Liberation Mono", -height));
      ASSERT_TRUE(dc.GetTextMetrics(character));
      EXPECT_LE(cell.tmHeight, height) << height;          // the whole cell fits the height
      EXPECT_GE(cell.tmHeight, height - 2) << height;
      EXPECT_GT(character.tmHeight, height) << height;     // the cell of a character that tall is taller
      EXPECT_GT(character.tmInternalLeading, 0) << height;
    }
  });
}

TEST_F(WindowTest, GetTextFaceNamesTheSubstitute) {
  // A face that does not exist is replaced by one fontconfig has; the surface names that.
  TProbeApp app;
  TFont font("No Such Face ZUB", -14);
  RunAppWithSteps(app, [&](TFrameWindow& w) {
    static_cast<TProbeFrame&>(w).Font = &font;
    w.Invalidate();
    // Forces Paint to run, which is what fills Face.
    w.PaintNow();
  });
  EXPECT_FALSE(app.Frame->Face.empty());
  EXPECT_NE(app.Frame->Face, "No Such Face ZUB");
}

struct BoxCase {
  UINT Flags;
  QMessageBox::Icon Icon;
};

class MessageBoxTest : public WindowTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, ShowsTextTitleAndIcon) {
  TFrameWindow owner(nullptr, "owner");
  ModalScript script;
  // Queued before the call below, since MessageBox does not return until the box is answered. The
  // native box must hold Unicode, while the recorded text keeps the caller's Windows-1252 bytes:
  // FC, DF and 80 against C3 BC, C3 9F and E2 82 AC.
  script.Expect(TModalKind::MessageBox, [&](const TModalInfo& m) {
    auto* box = static_cast<QMessageBox*>(m.Native);
    EXPECT_EQ(box->icon(), GetParam().Icon);
    EXPECT_EQ(box->text(), QString::fromUtf8("Cant find address file,\nGr\xC3\xBC\xC3\x9F \xE2\x82\xAC"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("ZUB Startup"));
    EXPECT_EQ(m.Text, "Cant find address file,\nGr\xFC\xDF \x80");
    EXPECT_EQ(m.Flags, GetParam().Flags);
    EXPECT_EQ(m.Owner, &owner);
  }).PressOk();
  EXPECT_EQ(owner.MessageBox("Cant find address file,\nGr\xFC\xDF \x80", "ZUB Startup", GetParam().Flags), IDOK);
}

INSTANTIATE_TEST_SUITE_P(Flags, MessageBoxTest,
                         ::testing::Values(BoxCase{MB_OK, QMessageBox::NoIcon},
                                           BoxCase{MB_ICONSTOP, QMessageBox::Critical},
                                           BoxCase{MB_ICONINFORMATION, QMessageBox::Information},
                                           BoxCase{MB_ICONEXCLAMATION, QMessageBox::Warning}));

// A text of thousands of lines (the AUTO report of a long quote) is shown in a view that
// scrolls, in a box of ordinary size; a label would be as tall as the text.
TEST_F(WindowTest, MessageBoxWithALongTextScrollsIt) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of a long quote\n";
  const std::string wide = "line 20000 is wide: " + std::string(300, 'i') + " and ends here";
  TFrameWindow owner(nullptr, "owner");
  ModalScript script;
  script.Expect(TModalKind::MessageBox, [&](const TModalInfo& m) {
    auto* box = static_cast<QMessageBox*>(m.Native);
    EXPECT_EQ(m.Text, text);
    const auto views = box->findChildren<QAbstractScrollArea*>();
    ASSERT_EQ(views.size(), 1);
    EXPECT_TRUE(views[0]->isVisible());
    // The bar counts lines, not pixels: its maximum is the 20,000 lines less those in sight.
    EXPECT_GT(views[0]->verticalScrollBar()->maximum(), 19000);
    // Every line fits across: no scroll bar into empty space. A wide line is scrolled to its
    // end and no further.
    EXPECT_EQ(views[0]->horizontalScrollBar()->maximum(), 0);
    EXPECT_LT(box->height(), 1000);
    EXPECT_TRUE(box->text().isEmpty()) << "the text is in the view, not in the label as well";
    // To a screen reader the view is the text, named by the box's title, its lines to move by.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(views[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Document);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Todays Signature File:"));
    EXPECT_TRUE(read->state().readOnly);
    QAccessibleTextInterface* lines = read->textInterface();
    ASSERT_NE(lines, nullptr);
    // The text is plain ASCII, so its bytes and characters are equal in number.
    EXPECT_EQ(lines->characterCount(), static_cast<int>(text.size()) - 1);  // the last line feed ends the text
    EXPECT_EQ(lines->text(0, lines->characterCount()).toStdString() + "\n", text);
    int start = -1, end = -1;
    EXPECT_EQ(lines->textAtOffset(lines->characterCount() - 3, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("line 19999 of a long quote"));
    // Takes the start of the last line, just stored by the call above, and steps to the line
    // before it. That one still ends in a line feed, which the last line has lost.
    EXPECT_EQ(lines->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("line 19998 of a long quote\n"));
    // A line asked for is brought into sight.
    const int mid = lines->characterCount() / 2;
    const int line = lines->textAtOffset(mid, QAccessible::LineBoundary, &start, &end).section(u' ', 1, 1).toInt();
    ASSERT_GT(line, 1000);
    lines->scrollToSubstring(mid, mid + 1);
    const QScrollBar* bar = views[0]->verticalScrollBar();
    EXPECT_LE(bar->value(), line);
    EXPECT_GT(bar->value() + bar->pageStep(), line);
    std::filesystem::create_directories(ZUB_SCREENSHOT_DIR);
    box->grab().save(QString::fromStdString(std::string(ZUB_SCREENSHOT_DIR) + "/long-report-box.png"), "PNG");
  }).PressOk();
  // Answers the second MessageBox call, whose text ends in the wide line.
  script.Expect(TModalKind::MessageBox, [&](const TModalInfo& m) {
    auto* view = static_cast<QMessageBox*>(m.Native)->findChild<QAbstractScrollArea*>();
    ASSERT_NE(view, nullptr);
    const int wideWidth = view->fontMetrics().horizontalAdvance(QString::fromStdString(wide));
    // The range stops 8 pixels past the end of the widest line: with a line of 2000 pixels and a
    // viewport of 600, the maximum is 1408.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), wideWidth + 8 - view->viewport()->width());
  }).PressOk();
  EXPECT_EQ(owner.MessageBox(text.c_str(), "Todays Signature File:", MB_OK), IDOK);
  const std::string withWide = text + wide + "\n";
  EXPECT_EQ(owner.MessageBox(withWide.c_str(), "Todays Signature File:", MB_OK), IDOK);
}

TEST_F(WindowTest, MessageBoxEmptyTitleStaysEmpty) {
  TFrameWindow owner(nullptr, "owner");
  ModalScript script;
  script.Expect(TModalKind::MessageBox, [](const TModalInfo& m) {
    EXPECT_EQ(m.Title, "");
    EXPECT_EQ(m.Text, "Font Error");
  }).PressOk();
  owner.MessageBox("Font Error", "", MB_OK);
}

}  // namespace
