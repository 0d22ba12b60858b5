// The file-open and font dialogs on Qt: non-native QFileDialog and QFontDialog.
#include "qt/QtBackend.h"

#include "owl/Window.h"
#include "qt/QtFont.h"
#include "qt/QtText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

QWidget* WidgetOf(const TWindow* window) {
  return window ? static_cast<QWidget*>(window->GetNativeWidget()) : nullptr;
}

// "*.*" is every file to the platform; to Qt it would need a dot. Patterns are ';'-separated.
QString QtPatterns(const std::string& patterns) {
  QStringList out;
  for (const QString& p : FromAnsi(patterns).split(u';', Qt::SkipEmptyParts)) {
    QString pattern = p.trimmed();
    out << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
  }
  return out.join(u' ');
}

// The name box decides, as in the platform's dialog: what was typed there (relative to the
// folder shown) is the choice, whatever the list's selection says. A folder typed there is
// entered. With the path-must-exist rule a name in a folder that does not exist is refused
// and the dialog stays open.
class TQtFileDialog : public QFileDialog {
public:
  TQtFileDialog(QWidget* parent, const QString& title, bool pathMustExist)
      : QFileDialog(parent, title), PathMustExist(pathMustExist) {}

  QLineEdit* NameBox() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
  QString Typed;

  // "Choose Folder": the folder the name box names (relative to the folder shown), or else
  // the folder shown.
  void ChooseFolder() {
    QLineEdit* name = NameBox();
    const QString text = name ? name->text().trimmed() : QString();
    QFileInfo folder(text.isEmpty() ? directory().absolutePath() : QDir(directory()).absoluteFilePath(text));
    if (!folder.isDir()) folder = QFileInfo(directory().absolutePath());
    if (!folder.isDir()) return;
    Typed = QDir::cleanPath(folder.absoluteFilePath());
    QDialog::accept();
  }

  void accept() override {
    QLineEdit* name = NameBox();
    QString text = name ? name->text().trimmed() : QString();
    const QStringList files = selectedFiles();
    QString chosen;
    if (!text.isEmpty()) {
      // Qt resolves a typed full path itself; a name it did not resolve (the list still
      // selects an older file) is taken relative to the folder shown.
      QString typedName = QFileInfo(text).fileName();
      for (const QString& file : files)
        if (QFileInfo(file).fileName() == typedName) chosen = file;
      if (chosen.isEmpty()) chosen = QDir(directory()).absoluteFilePath(text);
    } else if (!files.isEmpty()) {
      chosen = files.front();
    }
    if (chosen.isEmpty()) return;
    QFileInfo info(chosen);
    if (info.isDir()) {
      setDirectory(info.absoluteFilePath());
      if (name) name->clear();
      return;
    }
    if (PathMustExist && !info.absoluteDir().exists()) return;
    Typed = QDir::cleanPath(info.absoluteFilePath());
    QDialog::accept();
  }

private:
  bool PathMustExist;
};

}  // namespace

int TQtBackend::FileOpen(TWindow* owner, TFileRequest& request) {
  TQtFileDialog dialog(WidgetOf(owner), FromAnsi(request.Title), request.PathMustExist);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Descriptions are shown as given; the patterns Qt filters by follow in parentheses,
  // which HideNameFilterDetails keeps out of sight.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (request.FoldersToo) {
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
      QPushButton* folder = buttons->addButton(QStringLiteral("Choose Folder"), QDialogButtonBox::ActionRole);
      QObject::connect(folder, &QPushButton::clicked, &dialog, [&dialog] { dialog.ChooseFolder(); });
    }
  }
  QStringList filters;
  for (const auto& [description, patterns] : request.Filters)
    filters << FromAnsi(description) + QStringLiteral(" (") + QtPatterns(patterns) + QStringLiteral(")");
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(request.FilterIndex, filters.front()));
  }
  if (!request.StartFile.empty()) {
    QFileInfo start(FromPath(request.StartFile));
    // The folder of the last choice, with its name in the name box.
    dialog.setDirectory(start.absolutePath());
    if (QLineEdit* name = dialog.NameBox()) name->setText(start.fileName());
  } else if (!request.InitialDir.empty()) {
    dialog.setDirectory(FromPath(request.InitialDir));
  } else {
    dialog.setDirectory(QDir::currentPath());
  }

  TModalInfo info;
  info.Kind = TModalKind::FileOpen;
  info.Title = request.Title;
  info.Text = request.StartFile;
  info.Flags = request.Flags;
  info.Owner = owner;
  info.Native = static_cast<QWidget*>(&dialog);
  Announce(&dialog, info);
  int result = dialog.exec();

  request.EndedInDir = ToPath(dialog.directory().absolutePath());
  if (result != QDialog::Accepted) return IDCANCEL;
  QString chosen = dialog.Typed;
  if (chosen.isEmpty() && !dialog.selectedFiles().isEmpty())
    chosen = QFileInfo(dialog.selectedFiles().front()).absoluteFilePath();
  if (chosen.isEmpty()) return IDCANCEL;
  if (request.PathMustExist && !QFileInfo(chosen).absoluteDir().exists()) return IDCANCEL;
  request.Chosen = ToPath(chosen);
  request.EndedInDir = ToPath(QFileInfo(chosen).absolutePath());
  request.ChosenFilter = std::max<int>(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
  return IDOK;
}

namespace {

// The face a logical font really gets on this system: "Courier" is an alias that fontconfig
// resolves (to Liberation Mono, say), and the dialog lists only real faces. The size is the
// points the pixel height stands for at 96 DPI, as the dialog lists point sizes.
QFont FaceInUse(const LOGFONT& lf) {
  const QFont asked = FontFromLogFont(lf);
  const QFontInfo real(asked);
  QFont face(real.family());
  face.setWeight(asked.weight());
  face.setItalic(asked.italic());
  face.setUnderline(asked.underline());
  face.setStrikeOut(asked.strikeOut());
  const int pixels = asked.pixelSize() > 0 ? asked.pixelSize() : real.pixelSize();
  if (pixels > 0) face.setPointSizeF(pixels * 72.0 / 96.0);
  return face;
}

// The preview lines a frame up in columns, which only a fixed-pitch face keeps: the dialog
// lists the fixed-pitch faces, with a box that shows every face when unticked. It starts
// with every face when the font in use is a proportional one, so that it opens on it.
void OfferFixedPitchFaces(QFontDialog& dialog, bool fixedOnly) {
  auto* box = new QCheckBox(QStringLiteral("Fixed-pitch faces only"), &dialog);
  box->setObjectName(QStringLiteral("fixedPitchOnly"));
  box->setChecked(fixedOnly);
  dialog.setOption(QFontDialog::MonospacedFonts, fixedOnly);
  QObject::connect(box, &QCheckBox::toggled, &dialog, [&dialog](bool on) {
    const QFont current = dialog.currentFont();
    dialog.setOption(QFontDialog::MonospacedFonts, on);
    dialog.setCurrentFont(current);
  });
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
  else if (dialog.layout())
    dialog.layout()->addWidget(box);
}

}  // namespace

int TQtBackend::ChooseFont(TWindow* owner, TFontRequest& request) {
  QFontDialog dialog(WidgetOf(owner));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setWindowTitle(QStringLiteral("Font"));
  const bool opensOnFont = (request.Flags & CF_INITTOLOGFONTSTRUCT) != 0;
  const QFont initial = opensOnFont ? FaceInUse(request.Initial) : QFont();
  OfferFixedPitchFaces(dialog, !opensOnFont || QFontInfo(initial).fixedPitch());
  if (opensOnFont) dialog.setCurrentFont(initial);

  TModalInfo info;
  info.Kind = TModalKind::ChooseFont;
  info.Title = "Font";
  info.Flags = request.Flags;
  info.Owner = owner;
  info.Native = static_cast<QWidget*>(&dialog);
  Announce(&dialog, info);
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  QFont chosen = dialog.selectedFont();
  request.Chosen = LogFontFromFont(chosen);
  double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 72.0 / 96.0;
  request.PointSizeTenths = static_cast<int>(std::lround(points * 10));
  return IDOK;
}
