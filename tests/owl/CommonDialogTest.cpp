// The file-open and font dialogs on the Qt backend: paths chosen, refused and remembered,
// the current directory they leave, and the LOGFONT a font choice gives.
#include "tests/support/ModalScript.h"

#include "owl/CommonDialogs.h"
#include "owl/Font.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>

#include <climits>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Descriptions and patterns alternate, each ended by a bar, so this string holds two pairs and the
// dialog's type box must show two entries.
const char* const Filter = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|";

// An empty string stands for a failed getcwd, so a comparison with a real folder fails instead of
// reading an unfilled buffer.
std::string CurrentDir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// Each test gets its own folder with two small files in it. Accepting a file moves the current
// directory of the whole process, so TearDown goes back to the saved one; that also takes the
// process out of the folder before Dir's destructor removes it.
class FileDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    // getcwd reports a path with symbolic links resolved, so Root has to be canonical too or the
    // comparison with CurrentDir() could fail on a linked temporary folder.
    Root = QDir(Dir.path()).canonicalPath().toStdString();
    Saved = CurrentDir();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before any dialog looks for it.
    std::ofstream(Root + "/quotes.txt") << "x\n";
    std::ofstream(Root + "/noext") << "x\n";
  }
  void TearDown() override { ASSERT_EQ(chdir(Saved.c_str()), 0); }

  QTemporaryDir Dir;
  std::string Root, Saved;
  TFrameWindow Owner{nullptr, "owner"};
};

TEST_F(FileDialogTest, ReturnsTheChosenPathAndStartsFromItNextTime) {
  // Both dialogs below share this record: the path the first one stores in FileName is what the
  // second one starts from.
  TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST, Filter, nullptr, "", "");
  ASSERT_EQ(data.MaxPath, 80);
  ModalScript script;
  // Both dialogs are scripted before the first Execute(), because that call returns only after its
  // dialog has been closed.
  script.Expect(TModalKind::FileOpen, [&](const TModalInfo& m) {
    auto* dialog = static_cast<QFileDialog*>(m.Native);
    EXPECT_EQ(m.Title, "Select Address File");
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // The lookup goes by the object name Qt gives the widget inside its own file dialog; a native
    // dialog would have no such child, hence the option check above.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0).toStdString(), "All Files (*.*)");
    EXPECT_EQ(types->itemText(1).toStdString(), "Text Files (*.txt)");
    EXPECT_EQ(types->currentIndex(), 0);  // FilterIndex 0: the first pair
  }).ChooseFile(Root + "/noext");  // "*.*" means every file, names without a dot too
  script.Expect(TModalKind::FileOpen, [&](const TModalInfo& m) {
    EXPECT_EQ(m.Text, Root + "/noext");
    auto* dialog = static_cast<QFileDialog*>(m.Native);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath().toStdString(), Root);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "noext");  // the last choice, ready to take again
  }).ChooseFile("quotes.txt");  // a name typed relative to the folder shown

  TFileOpenDialog first(&Owner, data, 0, "Select Address File");
  EXPECT_EQ(first.Execute(), IDOK);
  EXPECT_EQ(std::string(data.FileName), Root + "/noext");
  EXPECT_EQ(CurrentDir(), Root);  // the platform's dialog moved the current directory

  // Leaving Root first proves that the second dialog takes its folder from the stored file name
  // and not from the current directory.
  ASSERT_EQ(chdir("/"), 0);
  TFileOpenDialog second(&Owner, data, 0, "Select Data File");
  EXPECT_EQ(second.Execute(), IDOK);
  EXPECT_EQ(std::string(data.FileName), Root + "/quotes.txt");
  EXPECT_EQ(data.Error, 0u);
}

TEST_F(FileDialogTest, EnterOnThePreselectedNameTakesTheLastChoiceAgain) {
  TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST, Filter);
  std::strcpy(data.FileName, (Root + "/quotes.txt").c_str());
  ModalScript script;
  // Only Return is pressed and no name is typed, so the accepted path can come only from the text
  // the dialog put there itself.
  script.Expect(TModalKind::FileOpen).Do([](const TModalInfo& m) {
    auto* name = static_cast<QWidget*>(m.Native)->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  TFileOpenDialog dialog(&Owner, data, 0, "Select Data File");
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(std::string(data.FileName), Root + "/quotes.txt");
}

TEST_F(FileDialogTest, CancelKeepsTheFileName) {
  TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST, Filter);
  std::strcpy(data.FileName, (Root + "/quotes.txt").c_str());
  ModalScript script;
  script.Expect(TModalKind::FileOpen).PressCancel();
  TFileOpenDialog dialog(&Owner, data, 0, "Select Data File");
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(std::string(data.FileName), Root + "/quotes.txt");
}

TEST_F(FileDialogTest, APathLongerThanTheBufferIsRefusedNotCut) {
  // The part after Root is 1 + 90 + 8 = 99 characters, already too long for the default 80-byte
  // buffer however short Root is, yet it fits the 256 bytes used further down.
  std::string deep = Root + "/" + std::string(90, 'd');
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deep)));
  std::ofstream(deep + "/sig.txt") << "x\n";
  TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST, Filter);
  std::strcpy(data.FileName, (Root + "/quotes.txt").c_str());
  ModalScript script;
  script.Expect(TModalKind::FileOpen).ChooseFile(deep + "/sig.txt");
  TFileOpenDialog dialog(&Owner, data, 0, "Select Signature File");
  // To the caller a refused path looks like a cancel, although a file was chosen; Error holds the
  // reason, and the earlier name stays in the buffer.
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(data.Error, FNERR_BUFFERTOOSMALL);
  EXPECT_EQ(std::string(data.FileName), Root + "/quotes.txt");

  // A bigger buffer takes it whole.
  TOpenSaveDialog::TData roomy(OFN_PATHMUSTEXIST, Filter, nullptr, nullptr, nullptr, 256);
  script.Expect(TModalKind::FileOpen).ChooseFile(deep + "/sig.txt");
  TFileOpenDialog again(&Owner, roomy, 0, "Select Signature File");
  EXPECT_EQ(again.Execute(), IDOK);
  EXPECT_EQ(std::string(roomy.FileName), deep + "/sig.txt");
}

TEST_F(FileDialogTest, ANewFileInAnExistingFolderIsAcceptedAMissingFolderIsNot) {
  TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST, Filter);
  ModalScript script;
  // One dialog takes both attempts. OFN_PATHMUSTEXIST asks for an existing folder, not an existing
  // file: the first path is turned down and the dialog stays open, then new.txt is accepted though
  // nothing has created it.
  script.Expect(TModalKind::FileOpen)
      .ChooseFile(Root + "/missing-dir/new.txt")
      .Do([](const TModalInfo& m) { EXPECT_TRUE(static_cast<QWidget*>(m.Native)->isVisible()); })
      .ChooseFile(Root + "/new.txt");
  TFileOpenDialog dialog(&Owner, data, 0, "Select Signature File");
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(std::string(data.FileName), Root + "/new.txt");
}

// Draws the widget itself into a picture, so nothing else on the screen gets in. An existing
// folder is no error, and a later run overwrites the picture of the same name.
void SaveDialogShot(QWidget* dialog, const char* name) {
  std::filesystem::create_directories(ZUB_SCREENSHOT_DIR);
  dialog->grab().save(QString::fromStdString(std::string(ZUB_SCREENSHOT_DIR) + "/" + name), "PNG");
}

TEST(FontDialogTest, OpensOnTheLogFontAndReturnsTheChoice) {
  TFrameWindow owner(nullptr, "owner");
  TChooseFontDialog::TData data;
  // CF_INITTOLOGFONTSTRUCT makes the dialog start from LogFont; without it the family and size
  // checked below would not have to match the record.
  data.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FORCEFONTEXIST;
  TFont("Liberation Mono", -16).GetObject(data.LogFont);
  ModalScript script;
  script.Expect(TModalKind::ChooseFont, [](const TModalInfo& m) {
    QFont current = static_cast<QFontDialog*>(m.Native)->currentFont();
    EXPECT_EQ(current.family().toStdString(), "Liberation Mono");
    EXPECT_EQ(current.pointSize(), 12);  // 16 pixels at 96 DPI
  }).PickFont("Liberation Sans", 14, /*bold*/ true, /*italic*/ true, /*underline*/ true);
  TChooseFontDialog dialog(&owner, data);
  ASSERT_EQ(dialog.Execute(), IDOK);
  EXPECT_STREQ(data.LogFont.lfFaceName, "Liberation Sans");
  // 14 * 96 / 72 = 18.67 rounds to 19, and the minus sign marks a character height rather than a
  // cell height.
  EXPECT_EQ(data.LogFont.lfHeight, -19);  // 14 points = 18.67 pixels
  EXPECT_EQ(data.LogFont.lfWeight, 700);
  EXPECT_EQ(data.LogFont.lfItalic, 1);
  EXPECT_EQ(data.LogFont.lfUnderline, 1);
  EXPECT_EQ(data.LogFont.lfStrikeOut, 0);
  // PointSize counts tenths of a point, so 14 points are stored as 140.
  EXPECT_EQ(data.PointSize, 140);
  // The record makes a font again.
  TFont made(data.LogFont);
  // The comparison covers every byte of the record, those after the end of the face name included,
  // so the record starts out zeroed.
  LOGFONT back{};
  EXPECT_TRUE(made.GetObject(back));
  EXPECT_EQ(std::memcmp(&back, &data.LogFont, sizeof back), 0);
}

// The dialog opens on the face a font really gets, not on an alias it does not list, at the
// font's size; fixed-pitch faces are offered, every face when the font in use is proportional.
TEST(FontDialogTest, OpensOnTheFaceInUseAndOffersFixedPitchFaces) {
  // A negative Height fixes the point size exactly; a positive one is a cell height, whose point
  // size depends on the metrics of the face, so that case is only checked to be above zero.
  struct TCase {
    const char* Face;  // as stored
    int Height;
    bool FixedOnly;
  };
  for (const TCase& c : {TCase{"Courier", -13, true}, TCase{"Courier", 10, true}, TCase{"Liberation Serif", -16, false}}) {
    SCOPED_TRACE(std::string(c.Face) + " " + std::to_string(c.Height));
    TFrameWindow owner(nullptr, "owner");
    TChooseFontDialog::TData data;
    data.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FORCEFONTEXIST;
    TFont(c.Face, c.Height).GetObject(data.LogFont);
    // Filled in by the check while the dialog is open and compared again after Execute(), so it
    // has to outlive the lambda that captures it by reference.
    QString real;  // what fontconfig makes of the face, once Qt runs
    ModalScript script;
    script.Expect(TModalKind::ChooseFont, [&](const TModalInfo& m) {
      real = QFontInfo(QFont(QString::fromLatin1(c.Face))).family();
      auto* dialog = static_cast<QFontDialog*>(m.Native);
      const QFont current = dialog->currentFont();
      EXPECT_EQ(current.family(), real);
      // For the Courier cases the alias itself must not appear; for the other face the comparison
      // with an empty string only asks that some family is set.
      EXPECT_NE(current.family().toStdString(), c.Face == std::string("Courier") ? "Courier" : "");
      // For -13 this is 9.75, rounded to 10 points; for -16 it is exactly 12.
      if (c.Height < 0) EXPECT_EQ(current.pointSize(), std::lround(-c.Height * 72.0 / 96.0));
      else EXPECT_GT(current.pointSize(), 0);
      auto* fixedOnly = dialog->findChild<QCheckBox*>("fixedPitchOnly");
      ASSERT_NE(fixedOnly, nullptr);
      EXPECT_EQ(fixedOnly->isChecked(), c.FixedOnly);
      EXPECT_EQ(dialog->testOption(QFontDialog::MonospacedFonts), c.FixedOnly);
      if (c.FixedOnly) {
        // Of the two fixed-pitch cases only the one with height -13 gets here, so the picture is
        // written once per run.
        if (c.Height < 0) SaveDialogShot(dialog, "font-dialog-on-font-in-use.png");
        fixedOnly->click();  // every face, the current one kept
        EXPECT_FALSE(dialog->testOption(QFontDialog::MonospacedFonts));
        EXPECT_EQ(dialog->currentFont().family(), real);
      }
    }).PressOk();
    TChooseFontDialog dialog(&owner, data);
    ASSERT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(QString::fromLatin1(data.LogFont.lfFaceName), real) << "an unchanged choice keeps the face in use";
  }
}

TEST(FontDialogTest, CancelLeavesTheRecord) {
  TFrameWindow owner(nullptr, "owner");
  TChooseFontDialog::TData data;
  data.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_FORCEFONTEXIST;  // no preselected font
  TFont("Liberation Serif", 13).GetObject(data.LogFont);
  // A full copy taken before the dialog opens, so that a change to any field on cancel shows up in
  // the byte comparison.
  LOGFONT before = data.LogFont;
  ModalScript script;
  script.Expect(TModalKind::ChooseFont).PressCancel();
  TChooseFontDialog dialog(&owner, data);
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &data.LogFont, sizeof before), 0);
}

}  // namespace
