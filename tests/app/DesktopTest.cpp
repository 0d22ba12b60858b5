// The main window as a desktop user meets it, on the real Qt backend (offscreen): a long
// quote scrolls, a save leaves a note, the menu shows its keys, the icon has every size.
#include "engine/LineList.h"
#include "engine/SharedState.h"
#include "owl/RecordingDC.h"
#include "resources/ZubIds.h"
#include "tests/app/AppHarness.h"
#include "tests/support/AppDriver.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <cstring>
#include <map>
#include <algorithm>
#include <string>

namespace {

QMainWindow* NativeFrame(TZUBWindow& w) { return static_cast<QMainWindow*>(w.GetNativeWidget()); }

QScrollArea* ClientView(TZUBWindow& w) { return qobject_cast<QScrollArea*>(NativeFrame(w)->centralWidget()); }

// A quote of `lines` numbered lines.
std::string LongQuote(int lines) {
  std::string quote;
  for (int i = 1; i <= lines; ++i) quote += (i > 1 ? "\n" : "") + std::string("Line ") + std::to_string(i);
  return quote;
}

// The frame's picture: client area, scroll bars, status line.
void SaveFrameShot(TZUBWindow& w, const std::string& name) {
  std::filesystem::create_directories(ZUB_SCREENSHOT_DIR);
  NativeFrame(w)->grab().save(QString::fromStdString(std::string(ZUB_SCREENSHOT_DIR) + "/" + name));
}

// A 41-line quote in a window of ordinary size: the view scrolls to the record line with the
// wheel, PgDn, End, and back with PgUp and Home.
TEST(Preview, ALongQuoteScrollsWithWheelAndKeys) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 1, "FontSize=-13\r\n");
  dir.WriteData({LongQuote(41)});
  const int status = RunZub(RunInteractive, [&](TZUBWindow& w) {
    NativeFrame(w)->resize(640, 400);
    w.Invalidate();
    w.PaintNow();
    ProcessPendingEvents();  // the area grows to the drawing
    ProcessPendingEvents();  // the view shows its scroll bars
    QScrollArea* view = ClientView(w);
    ASSERT_NE(view, nullptr) << "the client area sits in a scroll area";
    QScrollBar* bar = view->verticalScrollBar();
    const int drawn = view->widget()->height();
    EXPECT_GT(drawn, 41 * 13) << "the client area holds the whole drawing";
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), drawn - view->viewport()->height());
    EXPECT_EQ(bar->value(), 0);

    QWidget* target = view->viewport();
    QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    const int afterWheel = bar->value();
    EXPECT_GT(afterWheel, 0) << "the wheel scrolls down";

    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0) << "Home";
    QTest::keyClick(view, Qt::Key_PageDown);
    const int page = bar->value();
    EXPECT_GE(page, view->viewport()->height() / 2) << "PgDn scrolls about a page";
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum()) << "End";
    SaveFrameShot(w, "long-quote-scrolled.png");
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), bar->maximum() - page) << "PgUp";
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0) << "Home";

    // A short quote needs no scrolling: the area shrinks back to the view.
    dir.WriteData({"Good day"});
    w.SendCommand(CM_GETNEWQUOTE);
    w.PaintNow();
    ProcessPendingEvents();
    EXPECT_EQ(bar->maximum(), 0);
    w.CloseWindow(0);
  });
  EXPECT_EQ(status, 0);
}

// A save says so on the status line, once the file is written; a save that fails says that
// and why instead, and the file holds the signature only.
TEST(Preview, ASaveLeavesANoteOnTheStatusLine) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  ModalScript script;
  script.ExpectBox("Cant write to output file!\nmissing/MYSIG.TXT: No such file or directory", "missing/MYSIG.TXT",
                   MB_ICONSTOP);
  const int status = RunZub(RunInteractive, [&](TZUBWindow& w) {
    w.PaintNow();
    QStatusBar* line = NativeFrame(w)->statusBar();
    EXPECT_EQ(line->currentMessage().toStdString(), "");
    w.SendCommand(CM_SAVESIGFILE);
    EXPECT_EQ(line->currentMessage().toStdString(), "") << "the command itself writes nothing";
    ASSERT_TRUE(w.PaintNow());
    const std::string note = line->currentMessage().toStdString();
    EXPECT_EQ(note.rfind("Signature file written: MYSIG.TXT (", 0), 0u) << note;
    EXPECT_EQ(dir.Read("MYSIG.TXT").find("written"), std::string::npos);
    SaveFrameShot(w, "saved-note.png");

    std::strcpy(DataPaths[SignaturePath], "missing/MYSIG.TXT");
    w.SendCommand(CM_SAVESIGFILE);
    ASSERT_TRUE(w.PaintNow());
    EXPECT_EQ(line->currentMessage().toStdString(), "Signature file not written: No such file or directory");
    ProcessPendingEvents();  // the failure's box
    w.CloseWindow(0);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(script.Taken(), 1u);
}

// The menu shows Ctrl+S and Ctrl+G beside their items, whose texts stay exact; each key
// still runs its command once.
TEST(Menu, ShowsTheKeysOfSaveAndGetNewQuote) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  const int status = RunZub(RunInteractive, [&](TZUBWindow& w) {
    std::map<int, std::pair<std::string, QKeySequence>> items;
    for (QAction* action : NativeFrame(w)->menuBar()->findChildren<QAction*>())
      if (!action->isSeparator() && !action->menu())
        items[action->data().toInt()] = {action->text().toStdString(), action->shortcut()};
    // Shown (and read) without the blanks the program's texts end in.
    EXPECT_EQ(items[CM_SAVESIGFILE], std::make_pair(std::string("&Save SigFile"), QKeySequence(Qt::CTRL | Qt::Key_S)));
    EXPECT_EQ(items[CM_GETNEWQUOTE], std::make_pair(std::string("&Get new quote"), QKeySequence(Qt::CTRL | Qt::Key_G)));
    EXPECT_EQ(items[CM_EXIT].second, QKeySequence());
    EXPECT_EQ(items[CM_PREVIEWFONT].second, QKeySequence());

    QWidget* frame = NativeFrame(w);
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    dir.WriteData({"One", "Two", "Three"});
    QTest::keyClick(frame, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(w.RecordCount, 3) << "Ctrl+G still draws a new quote";
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(SaveRequested, 1) << "Ctrl+S still asks for a save";
    w.CloseWindow(0);
  });
  EXPECT_EQ(status, 0);
}

// With the stored "Courier", an alias the dialog does not list, the font dialog opens on the
// face really in use, at its size; changing only the size keeps that face in ZUB.INI.
TEST(PreviewFont, OpensOnTheFaceInUseSoThatOnlyTheSizeChanges) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0, "FontName=Courier\r\nFontSize=-13\r\n");
  dir.WriteData();
  QString real;  // what fontconfig makes of the alias, once Qt runs
  ModalScript script;
  script.Expect(TModalKind::ChooseFont).Do([&](const TModalInfo& m) {
    real = QFontInfo(QFont(QStringLiteral("Courier"))).family();
    auto* dialog = qobject_cast<QFontDialog*>(NativeOf(m));
    ASSERT_NE(dialog, nullptr);
    QFont current = dialog->currentFont();
    EXPECT_EQ(current.family(), real);
    EXPECT_EQ(current.pointSize(), 10);  // 13 pixels at 96 DPI
    current.setPointSize(14);
    dialog->setCurrentFont(current);
    dialog->accept();
  });
  const int status = RunZub(RunInteractive, [&](TZUBWindow& w) {
    w.PaintNow();
    w.SendCommand(CM_PREVIEWFONT);
    ASSERT_TRUE(w.PaintNow());
    w.CloseWindow(0);
  });
  EXPECT_EQ(status, 0);
  const std::string ini = dir.Read("ZUB.INI");
  // The family alone, without the foundry Qt adds where two foundries make it ("[urw]").
  const QString family = real.endsWith(u']') ? real.left(real.lastIndexOf(QStringLiteral(" ["))) : real;
  EXPECT_EQ(SettingLine(ini, "FontName"), "FontName=" + family.toStdString());
  EXPECT_EQ(SettingLine(ini, "FontSize"), "FontSize=-19");
}

// A start that stopped at a missing quote file: once the options dialog is confirmed with the
// file in place, the preview shows the signature in the display font, with no Ctrl+G.
TEST(Preview, OkThatPutsTheFilesRightShowsTheSignature) {
  TProgramDir dir;
  dir.WriteSettings(BoxRaw, 0);
  dir.Write("ZUBADR.TXT", "Elm Rd.\n");
  ModalScript script;
  script.ExpectBox("Cant find quote file,\nPlease check configuration\nZUBDATA.TXT: No such file or directory",
                   "ZUB Startup", MB_ICONSTOP);
  script.Expect(TModalKind::Dialog).Do([&](const TModalInfo& m) {
    dir.WriteData({"Good day"});
    m.Dialog->SendCommand(IDC_OK);  // OK: the files now pass their checks
  });
  const int status = RunZub(RunInteractive, [&](TZUBWindow& w) {
    ASSERT_NE(w.DisplayFont, nullptr) << "made at start whatever the files' state";
    EXPECT_EQ(QuoteLines, nullptr);
    w.SendCommand(CM_CONFIGURE);
    ASSERT_NE(QuoteLines, nullptr);
    EXPECT_STREQ(QuoteLines->text(), "Good day");
    TRecordingDC dc;
    TRect rect;
    w.Paint(dc, true, rect);
    EXPECT_EQ(dc.Selections, 1) << "drawn in the display font";
    bool quoteDrawn = false;
    for (const auto& call : dc.Calls) quoteDrawn = quoteDrawn || call.Text == "Good day";
    EXPECT_TRUE(quoteDrawn);
    w.CloseWindow(0);
  });
  EXPECT_EQ(status, 0);
}

// The window comes back where and as large as it was left, from a section of ZUB.INI of its
// own; the [Config] keys are untouched, and runs that only write the signature keep nothing.
TEST(Window, PlaceAndSizeAreKeptInTheirOwnSection) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  const std::string config = dir.Read("ZUB.INI");
  EXPECT_EQ(RunZub(RunInteractive, [&](TZUBWindow& w) {
              QMainWindow* frame = NativeFrame(w);
              frame->resize(800, 500);
              frame->move(120, 90);
              w.CloseWindow(0);
            }),
            0);
  const std::string kept = dir.Read("ZUB.INI");
  EXPECT_EQ(kept.substr(0, config.size()), config);
  EXPECT_EQ(kept.substr(config.size()), "[Window]\r\nLeft=120\r\nTop=90\r\nWidth=800\r\nHeight=500\r\n");

  EXPECT_EQ(RunZub(RunInteractive, [&](TZUBWindow& w) {
              QMainWindow* frame = NativeFrame(w);
              EXPECT_EQ(frame->size(), QSize(800, 500));
              EXPECT_EQ(frame->pos(), QPoint(120, 90));
              frame->resize(700, 450);
              w.CloseWindow(0);
            }),
            0);
  EXPECT_NE(dir.Read("ZUB.INI").find("Width=700\r\nHeight=450\r\n"), std::string::npos);

  const std::string before = dir.Read("ZUB.INI");
  EXPECT_EQ(RunZub(RunSilent, nullptr), 0);
  EXPECT_EQ(dir.Read("ZUB.INI"), before);
}

// Kept values that no window can have are not used: the system chooses.
TEST(Window, NonsenseInTheWindowSectionIsLeftToTheSystem) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0, "[Window]\r\nLeft=x\r\nTop=5\r\nWidth=20\r\nHeight=99999\r\n");
  dir.WriteData();
  EXPECT_EQ(RunZub(RunInteractive, [&](TZUBWindow& w) {
              EXPECT_EQ(NativeFrame(w)->size(), QSize(640, 400));
              w.CloseWindow(0);
            }),
            0);
}

// The window is given the icon at every size a desktop asks for (task switchers, HiDPI).
TEST(Window, HasTheIconAtEverySize) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  EXPECT_EQ(RunZub(RunInteractive, [&](TZUBWindow& w) {
              const QIcon icon = NativeFrame(w)->windowIcon();
              QList<int> sizes;
              for (const QSize& size : icon.availableSizes()) sizes << size.width();
              std::sort(sizes.begin(), sizes.end());
              EXPECT_EQ(sizes, (QList<int>{16, 24, 32, 48, 64, 128, 256}));
              // Each picture is the quill on its sheet: a red pixel and a transparent corner.
              for (const QSize& size : icon.availableSizes()) {
                const QImage image = icon.pixmap(size).toImage();
                EXPECT_EQ(image.size(), size);
                EXPECT_EQ(image.pixelColor(size.width() - 1, size.height() - 1).alpha(), 0) << size.width();
              }
              w.CloseWindow(0);
            }),
            0);
}

}  // namespace
