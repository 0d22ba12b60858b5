// The main window's commands and painting on the real Qt backend (offscreen): what each
// command changes, what the next paint draws and writes, and the dialogs they run.
#include "tests/app/AppHarness.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

#include <cstring>
#include <functional>

#include "engine/LineList.h"
#include "engine/SharedState.h"
#include "owl/RecordingDC.h"
#include "resources/ZubIds.h"
#include "settings/ConfigDialog.h"
#include "settings/TextOptionsTemplate.h"
#include "settings/TextSettings.h"
#include "tests/support/DialogSteps.h"

namespace {

const std::string Box101 =
    "+----------+\r\n| Elm Rd.  |\r\n| Bonn     |\r\n+----------+\r\n| Good day |\r\n+----------+\r\n";

TEST(Commands, SaveSigFileWritesOnceAtTheNextPaint) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              EXPECT_FALSE(dir.Exists("MYSIG.TXT"));  // previews never write
              EXPECT_TRUE(w.SendCommand(CM_SAVESIGFILE));
              EXPECT_EQ(SaveRequested, 1);
              EXPECT_FALSE(dir.Exists("MYSIG.TXT"));  // the command itself writes nothing
              ASSERT_TRUE(w.PaintNow());
              EXPECT_EQ(dir.Read("MYSIG.TXT"), Box101);
              EXPECT_EQ(SaveRequested, 0);
              std::filesystem::remove(dir / "MYSIG.TXT");
              w.Invalidate(true);  // uncovering the window, say
              ASSERT_TRUE(w.PaintNow());
              EXPECT_FALSE(dir.Exists("MYSIG.TXT"));
              w.CloseWindow(0);
            }),
            0);
}

// A file grown past 4 MiB since the start: "Get new quote" says so, titled with its file,
// and the window goes on with that block empty.
TEST(Commands, GetNewQuoteSaysWhenAFileHasGrownTooLarge) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  ModalScript script;
  script.ExpectBox(QuoteTooLargeText, "ZUBDATA.TXT", MB_ICONSTOP);
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              dir.Write("ZUBDATA.TXT", std::string(std::size_t{5} << 20, 'q'));
              w.SendCommand(CM_GETNEWQUOTE);
              EXPECT_EQ(script.Taken(), 1u);
              EXPECT_EQ(QuoteLines, nullptr);
              ASSERT_NE(AddressLines, nullptr);
              w.CloseWindow(0);
            }),
            0);
}

TEST(Commands, GetNewQuoteDropsAPendingSaveAndDrawsAfresh) {
  TProgramDir dir;
  dir.WriteSettings(BoxRaw, 0);
  dir.WriteData();
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              EXPECT_EQ(w.RecordCount, 1);
              dir.Write("ZUBADR.TXT", "Lindenweg 1\n");
              dir.WriteData({"Same", "Same", "Same"});
              w.SendCommand(CM_SAVESIGFILE);
              w.SendCommand(CM_GETNEWQUOTE);
              EXPECT_EQ(SaveRequested, 0);
              EXPECT_TRUE(w.IsPaintPending());
              ASSERT_TRUE(w.PaintNow());
              EXPECT_FALSE(dir.Exists("MYSIG.TXT"));
              EXPECT_EQ(w.RecordCount, 3);
              ASSERT_NE(QuoteLines, nullptr);
              EXPECT_STREQ(QuoteLines->text(), "Same");
              // Both files were read again; the record line names the new draw.
              TRecordingDC dc;
              TRect rect;
              w.Paint(dc, true, rect);
              const auto texts = dc.Texts();
              ASSERT_GE(texts.size(), 2u);
              EXPECT_EQ(texts[1], "Elm Rd.");
              EXPECT_EQ(texts.back(), "    < ... selected record " + std::to_string(w.RecordIndex + 1) +
                                          " from 3 ... >");
              w.CloseWindow(0);
            }),
            0);
}

// Rows of the paint: the marker first when LeadingNL is on, the layout's lines one row each,
// one empty row, then the record line; L from the surface's metrics, 15 without them.
struct TRowCase {
  const char* Name;
  int LeadingNL;
  bool Metrics;
  int L;
};

void PrintTo(const TRowCase& c, std::ostream* os) { *os << c.Name; }

class PaintRows : public testing::TestWithParam<TRowCase> {};

TEST_P(PaintRows, MarkerLayoutAndRecordLineAtTheirRows) {
  const TRowCase& c = GetParam();
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, c.LeadingNL);
  dir.WriteData();
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              TRecordingDC dc;
              if (c.Metrics) dc.Metrics = TRecordingDC::MetricsOf(14, 2);
              TRect rect;
              w.Paint(dc, true, rect);
              EXPECT_EQ(dc.Selections, 1);  // the display font
              const int p = 2, q = 1, lead = c.LeadingNL ? 1 : 0;
              ASSERT_EQ(dc.Calls.size(), static_cast<std::size_t>(lead + p + q + 3 + 1));
              if (lead) {
                EXPECT_EQ(dc.Calls[0].Text, "    ... [Leading blank line]");
                EXPECT_EQ(dc.Calls[0].Y, 10);
              }
              for (int i = 0; i < p + q + 3; ++i) {
                EXPECT_EQ(dc.Calls[lead + i].X, 10);
                EXPECT_EQ(dc.Calls[lead + i].Y, 10 + (lead + i) * c.L);
              }
              EXPECT_EQ(dc.Calls[lead].Text, "+----------+");
              EXPECT_EQ(dc.Calls.back().Text, "    < ... selected record 1 from 1 ... >");
              EXPECT_EQ(dc.Calls.back().Y, 10 + (lead + p + q + 4) * c.L);
              w.CloseWindow(0);
            }),
            0);
}

INSTANTIATE_TEST_SUITE_P(Rows, PaintRows,
                         testing::Values(TRowCase{"LeadingLineMetrics", 1, true, 16},
                                         TRowCase{"NoLeadingLineMetrics", 0, true, 16},
                                         TRowCase{"LeadingLineNoMetrics", 1, false, 15},
                                         TRowCase{"NoLeadingLineNoMetrics", 0, false, 15}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(Commands, PaintShowsTheSignatureOnScreen) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 1, "FontSize=-13\r\n");
  dir.WriteData();
  const std::string shot = std::string(ZUB_SCREENSHOT_DIR) + "/app-main-window.png";
  std::filesystem::create_directories(ZUB_SCREENSHOT_DIR);
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              ASSERT_TRUE(w.GrabClient(shot.c_str()));
              w.CloseWindow(0);
            }),
            0);
  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  // Dark pixels where the rows are drawn (from x = 10, y = 10 on), none far below them.
  auto darkIn = [&](int top, int bottom) {
    int dark = 0;
    for (int y = top; y < std::min(bottom, image.height()); ++y)
      for (int x = 10; x < std::min(300, image.width()); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
  };
  EXPECT_GT(darkIn(10, 140), 100);
  EXPECT_EQ(darkIn(200, 260), 0);
}

// The options dialog: only a confirmed dialog asks for a repaint, which shows its layout.
TEST(Configure, CancelAsksForNoRepaint) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  ModalScript script;
  script.Expect(TModalKind::Dialog).PressCancel();
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              const std::string before = dir.Read("ZUB.INI");
              w.SendCommand(CM_CONFIGURE);
              EXPECT_FALSE(w.IsPaintPending());
              EXPECT_EQ(dir.Read("ZUB.INI"), before);
              w.CloseWindow(0);
            }),
            0);
}

// What the options dialog's OK set shows at once: a new layout with the quote already drawn,
// a quote drawn from a new quote file, the lines of a new address file; and what the Text
// options dialog's OK set, reached from there, even when the options dialog is then cancelled.
TEST(Configure, OkShowsWhatItSet) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  dir.Write("OTHER.TXT", "Other \x1b[1mwords\n");
  dir.Write("OTHER.ADR", "Main St.\n");
  const auto confirm = [](std::function<void(TConfigDialog&)> change) {
    return [change](const TModalInfo& m) {
      auto* dialog = dynamic_cast<TConfigDialog*>(m.Dialog);
      ASSERT_NE(dialog, nullptr);
      EXPECT_STREQ(dialog->GetResId(), "OPTDIALOG");
      change(*dialog);
      dialog->SendCommand(IDC_OK);  // OK
    };
  };
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do(confirm([](TConfigDialog& d) {
    d.TildeBoxChoice->SetCheck(BF_CHECKED);
    d.SendCommand(BoxTilde);  // the Tilde Box choice, as its click sends it
  }));
  script.Expect(TModalKind::Dialog).Do(confirm([](TConfigDialog& d) { d.QuotesEdit->SetText("OTHER.TXT"); }));
  script.Expect(TModalKind::Dialog).Do(confirm([](TConfigDialog& d) { d.AddressEdit->SetText("OTHER.ADR"); }));
  const auto controls = static_cast<std::size_t>(FindTextSetting("Controls") - TextSettings().data());
  script.Expect(TModalKind::Dialog).Press(IDC_TEXTOPTIONS).PressCancel();
  script.Expect(TModalKind::Dialog)
      .Do([&](const TModalInfo& m) { Click(m, TextSettingControl(controls, 1)); })  // keep
      .Press(IDOK);
  const auto painted = [](TZUBWindow& w) {
    TRecordingDC dc;
    TRect rect;
    w.Paint(dc, true, rect);
    std::vector<std::string> texts;
    for (const auto& call : dc.Calls) texts.push_back(call.Text);
    return texts;
  };
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              // The layout alone: the quote loaded before stays.
              w.SendCommand(CM_CONFIGURE);
              EXPECT_TRUE(w.IsPaintPending());
              EXPECT_EQ(SettingLine(dir.Read("ZUB.INI"), "BoxType"), "BoxType=103");
              std::vector<std::string> texts = painted(w);
              ASSERT_GE(texts.size(), 5u);
              EXPECT_EQ(texts[0], "\xB4~~~~~~~~~~`");
              EXPECT_EQ(texts[4], "| Good day |");
              // A new quote file: its quote, at the next paint.
              w.SendCommand(CM_CONFIGURE);
              EXPECT_TRUE(w.IsPaintPending());
              EXPECT_EQ(SettingLine(dir.Read("ZUB.INI"), "QuoteData"), "QuoteData=OTHER.TXT");
              texts = painted(w);
              ASSERT_GE(texts.size(), 5u);
              EXPECT_EQ(texts[4], "| Other words |");
              EXPECT_EQ(texts[1], "| Elm Rd.     |");
              // A new address file: its lines, the quote kept.
              w.SendCommand(CM_CONFIGURE);
              texts = painted(w);
              ASSERT_GE(texts.size(), 4u);
              EXPECT_EQ(texts[1], "| Main St.    |");
              EXPECT_EQ(texts[3], "| Other words |");
              // Controls=keep by the Text options dialog, and a Cancel: the quote read again.
              w.SendCommand(CM_CONFIGURE);
              EXPECT_EQ(SettingLine(dir.Read("ZUB.INI"), "Controls"), "Controls=keep");
              texts = painted(w);
              ASSERT_GE(texts.size(), 4u);
              EXPECT_NE(texts[3].find("Other \x1b[1mwords"), std::string::npos) << texts[3];
              w.CloseWindow(0);
            }),
            0);
  EXPECT_EQ(script.Taken(), 5u);
}

// The options dialog's OK loads as the start-up does and keeps what it found: a quote file
// too large for a signature is said at once, and a save refused for want of the quote says
// the same again, and so does the status line.
TEST(Configure, OkWithAQuoteFileTooLargeSaysSoAndASaveRepeatsIt) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  dir.Write("BIG.TXT", std::string(std::size_t{5} << 20, '\n'));
  dir.Write("MYSIG.TXT", "a whole old signature\r\n");
  TZUBWindow* window = nullptr;
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([](const TModalInfo& m) {
    auto* dialog = dynamic_cast<TConfigDialog*>(m.Dialog);
    ASSERT_NE(dialog, nullptr);
    dialog->QuotesEdit->SetText("BIG.TXT");
    dialog->SendCommand(IDC_OK);
  });
  script.ExpectBox(QuoteTooLargeText, "BIG.TXT", MB_ICONSTOP);
  script.Expect(TModalKind::MessageBox).Do([&](const TModalInfo& m) {
    EXPECT_EQ(m.Text, QuoteTooLargeText);
    EXPECT_EQ(m.Title, "BIG.TXT");
    ModalScript::Accept(m);
    if (window) window->PostMessage(WM_CLOSE);
  });
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              window = &w;
              w.SendCommand(CM_CONFIGURE);
              EXPECT_EQ(script.Taken(), 2u);
              EXPECT_EQ(QuoteLines, nullptr);
              ASSERT_NE(AddressLines, nullptr);
              w.SendCommand(CM_SAVESIGFILE);
              ASSERT_TRUE(w.PaintNow());
              auto* frame = static_cast<QMainWindow*>(w.GetNativeWidget());
              EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(),
                        std::string("Signature file not written: ") + QuoteTooLargeText);
              // The message loop shows the box next, and its step closes the window.
            }),
            0);
  EXPECT_EQ(script.Taken(), 3u);
  EXPECT_EQ(dir.Read("MYSIG.TXT"), "a whole old signature\r\n");
}

TEST(About, RunsTheAboutBoxAndAsksForNoRepaint) {
  TProgramDir dir;
  dir.WriteSettings();
  dir.WriteData();
  ModalScript script;
  script.Expect(TModalKind::Dialog).Do([](const TModalInfo& m) {
    ASSERT_NE(m.Dialog, nullptr);
    EXPECT_STREQ(m.Dialog->GetResId(), "ABOUTDLG");
    EXPECT_EQ(m.Title, "About ZUB ...");
    m.Dialog->SendCommand(IDOK);
  });
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              w.SendCommand(CM_ABOUT);
              EXPECT_FALSE(w.IsPaintPending());
              w.CloseWindow(0);
            }),
            0);
}

// A save that fails says so in a stop box titled with the path, after the paint has ended,
// with the file and the system's reason; the paint drew the preview as ever, cleared the
// request, and left the reason on the status line.
TEST(Commands, SaveFailureIsReportedAfterThePaintAndKeepsThePreview) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  dir.Write("MYSIG.TXT", "old\r\n");
  std::filesystem::permissions(dir / "MYSIG.TXT", std::filesystem::perms(0444));
  bool paintEnded = false;
  TZUBWindow* window = nullptr;
  ModalScript script;
  script.Expect(TModalKind::MessageBox).Do([&](const TModalInfo& m) {
    EXPECT_TRUE(paintEnded);
    EXPECT_EQ(m.Text, std::string(CantWriteOutputText) + "\nMYSIG.TXT: Permission denied");
    EXPECT_EQ(m.Title, "MYSIG.TXT");
    EXPECT_EQ(m.Flags, MB_ICONSTOP);
    ModalScript::Accept(m);
    if (window) window->PostMessage(WM_CLOSE);
  });
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              window = &w;
              TRecordingDC preview;
              TRect rect;
              w.Paint(preview, true, rect);
              w.SendCommand(CM_SAVESIGFILE);
              TRecordingDC dc;
              w.Paint(dc, true, rect);
              EXPECT_EQ(script.Taken(), 0u);  // no box inside the paint
              paintEnded = true;
              EXPECT_EQ(SaveRequested, 0);
              ASSERT_EQ(dc.Calls.size(), preview.Calls.size());
              for (std::size_t i = 0; i < dc.Calls.size(); ++i) EXPECT_EQ(dc.Calls[i].Text, preview.Calls[i].Text);
              EXPECT_EQ(dc.Calls[1].Text, "| Elm Rd.  |");
              auto* frame = static_cast<QMainWindow*>(w.GetNativeWidget());
              EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(),
                        "Signature file not written: Permission denied");
              EXPECT_EQ(dir.Read("MYSIG.TXT"), "old\r\n");
              // The message loop shows the box next, and its step closes the window.
            }),
            0);
  EXPECT_EQ(script.Taken(), 1u);
}

// A signature past 32 MiB is shown but never saved: a stop box titled with the signature
// file after the paint, the reason on the status line, the old file byte for byte.
TEST(Commands, SaveOfASignatureOver32MiBIsRefused) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.Write("ZUBADR.TXT", std::string(200, 'w') + "\n");  // every framed line padded to 200 columns
  dir.Write("ZUBDATA.TXT", "q\n" + std::string(163000, '\n'));
  dir.Write("MYSIG.TXT", "old\r\n");
  TZUBWindow* window = nullptr;
  ModalScript script;
  script.Expect(TModalKind::MessageBox).Do([&](const TModalInfo& m) {
    EXPECT_EQ(m.Text, "Signature too large (more than 32 MiB)");
    EXPECT_EQ(m.Title, "MYSIG.TXT");
    EXPECT_EQ(m.Flags, MB_ICONSTOP);
    ModalScript::Accept(m);
    if (window) window->PostMessage(WM_CLOSE);
  });
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              window = &w;
              w.SendCommand(CM_SAVESIGFILE);
              ASSERT_TRUE(w.PaintNow());
              auto* frame = static_cast<QMainWindow*>(w.GetNativeWidget());
              EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(),
                        "Signature file not written: Signature too large (more than 32 MiB)");
              EXPECT_EQ(dir.Read("MYSIG.TXT"), "old\r\n");
            }),
            0);
  EXPECT_EQ(script.Taken(), 1u);
  EXPECT_EQ(dir.Read("MYSIG.TXT"), "old\r\n");
}

// A save while the address or the quote is missing (a start-up that stopped, or a new quote
// drawn from files that have gone) writes nothing and shows the start-up's message again.
struct TMissingDataCase {
  const char* Name;
  std::int16_t Mode;
  bool AddressFile, QuoteFile;  // present at start-up
  bool RemoveQuotesThenNewQuote;
  const char* Message;
  const char* Title = "ZUB Startup";
  bool AddressTooLarge = false;  // the address file holds more than a signature may
  std::string Status = "";       // the status line's reason
};

void PrintTo(const TMissingDataCase& c, std::ostream* os) { *os << c.Name; }

// The start-up's messages, each with the file and the reason its load found.
const char* const NoAddressText =
    "Cant find address file,\nPlease check configuration\nZUBADR.TXT: No such file or directory";
const char* const NoQuoteText = "Cant find quote file,\nPlease check configuration\nZUBDATA.TXT: No such file or directory";

const TMissingDataCase MissingDataCases[] = {
    {"NoAddressInteractive", RunInteractive, false, true, false, NoAddressText, "ZUB Startup", false,
     "ZUBADR.TXT: No such file or directory"},
    {"NoQuoteAuto", RunAuto, true, false, false, NoQuoteText, "ZUB Startup", false,
     "ZUBDATA.TXT: No such file or directory"},
    {"NoAddressSilent", RunSilent, false, true, false, NoAddressText, "ZUB Startup", false,
     "ZUBADR.TXT: No such file or directory"},
    {"QuoteFileGoneBeforeANewQuote", RunInteractive, true, true, true, NoQuoteText, "ZUB Startup", false,
     "ZUBDATA.TXT: No such file or directory"},
    {"AddressTooLargeInteractive", RunInteractive, true, true, false, AddressTooLargeText, "ZUBADR.TXT", true,
     AddressTooLargeText},
};

class SaveWithoutData : public testing::TestWithParam<std::tuple<TMissingDataCase, bool>> {};

TEST_P(SaveWithoutData, WritesNothingAndShowsTheStartupMessageAgain) {
  const auto& [c, byKey] = GetParam();
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  if (!c.AddressFile) std::filesystem::remove(dir / "ZUBADR.TXT");
  if (!c.QuoteFile) std::filesystem::remove(dir / "ZUBDATA.TXT");
  if (c.AddressTooLarge) dir.Write("ZUBADR.TXT", std::string(std::size_t{5} << 20, '\n'));
  dir.Write("MYSIG.TXT", "a whole old signature\r\n");
  const bool startFails = !c.AddressFile || !c.QuoteFile || c.AddressTooLarge;
  ModalScript script;
  if (startFails) script.ExpectBox(c.Message, c.Title, MB_ICONSTOP);
  TZUBWindow* window = nullptr;
  script.Expect(TModalKind::MessageBox).Do([&](const TModalInfo& m) {
    EXPECT_EQ(m.Text, c.Message);
    EXPECT_EQ(m.Title, c.Title);
    EXPECT_EQ(m.Flags, MB_ICONSTOP);
    ModalScript::Accept(m);
    if (window) window->PostMessage(WM_CLOSE);
  });
  EXPECT_EQ(RunZub(c.Mode, [&](TZUBWindow& w) {
              window = &w;
              w.PaintNow();  // the first paint, unless the start-up's box let it run already
              if (c.RemoveQuotesThenNewQuote) {
                std::filesystem::remove(dir / "ZUBDATA.TXT");
                w.SendCommand(CM_GETNEWQUOTE);
                ASSERT_EQ(QuoteLines, nullptr);
              }
              if (byKey) {
                auto* widget = static_cast<QWidget*>(w.GetNativeWidget());
                ASSERT_NE(widget, nullptr);
                widget->activateWindow();
                QApplication::setActiveWindow(widget);
                QTest::keyClick(widget, Qt::Key_S, Qt::ControlModifier);
              } else {
                w.SendCommand(CM_SAVESIGFILE);
              }
              EXPECT_EQ(SaveRequested, 1);
              ASSERT_TRUE(w.PaintNow());
              EXPECT_EQ(SaveRequested, 0);
              EXPECT_EQ(dir.Read("MYSIG.TXT"), "a whole old signature\r\n");
              // The record line, as shown and as a screen reader reads it, counts no records
              // where no quote was read.
              std::string last;
              UINT codePage = 0;
              w.ReadableLines(codePage, [&](std::string_view line) { last = line; });
              if (QuoteLines)
                EXPECT_EQ(last.rfind("    < ... selected record ", 0), 0u) << last;
              else
                EXPECT_EQ(last, NoQuoteRecordLine);
              auto* frame = static_cast<QMainWindow*>(w.GetNativeWidget());
              EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), "Signature file not written: " + c.Status);
              // The message loop shows the box next, and its step closes the window.
            }),
            0);
  EXPECT_EQ(script.Taken(), startFails ? 2u : 1u);
  EXPECT_EQ(dir.Read("MYSIG.TXT"), "a whole old signature\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveWithoutData,
                         testing::Combine(testing::ValuesIn(MissingDataCases), testing::Bool()),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).Name) + (std::get<1>(p.param) ? "_CtrlS" : "_Menu");
                         });

// Exit and the system's close end the program at once, without a question.
class Closing : public testing::TestWithParam<int> {};

TEST_P(Closing, EndsWithoutAQuestion) {
  TProgramDir dir;
  dir.WriteSettings();
  dir.WriteData();
  ModalScript script;  // expects no modal at all
  EXPECT_EQ(Interactive([](TZUBWindow& w) {
              if (GetParam() == 0)
                w.SendCommand(CM_EXIT);
              else
                w.PostMessage(WM_CLOSE);
            }),
            0);
  EXPECT_FALSE(dir.Exists("MYSIG.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Ways, Closing, testing::Values(0, 1),
                         [](const auto& p) { return std::string(p.param == 0 ? "ExitCommand" : "CloseBox"); });

// Ctrl+S and Ctrl+G reach the commands through the attached accelerator table.
TEST(Accelerators, CtrlSSavesAndCtrlGDrawsANewQuote) {
  TProgramDir dir;
  dir.WriteSettings(BoxPlusMinus, 0);
  dir.WriteData();
  EXPECT_EQ(Interactive([&](TZUBWindow& w) {
              auto* widget = static_cast<QWidget*>(w.GetNativeWidget());
              ASSERT_NE(widget, nullptr);
              widget->activateWindow();
              QApplication::setActiveWindow(widget);
              QTest::keyClick(widget, Qt::Key_S, Qt::ControlModifier);
              EXPECT_EQ(SaveRequested, 1);
              ASSERT_TRUE(w.PaintNow());
              EXPECT_EQ(dir.Read("MYSIG.TXT"), Box101);
              dir.WriteData({"Other", "Other"});
              QTest::keyClick(widget, Qt::Key_G, Qt::ControlModifier);
              EXPECT_EQ(w.RecordCount, 2);
              w.CloseWindow(0);
            }),
            0);
}

}  // namespace
