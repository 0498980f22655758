#include "app/JapaneseInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The file dialog's type and date columns as Qt's catalogue leaves them are English ("Folder",
// "13 Dec 2024"): said here in Japanese.
class JapaneseFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (files && role == Qt::DisplayRole && index.isValid()) {
      const QModelIndex source = mapToSource(index);
      if (index.column() == kTypeColumn && files->isDir(source)) return QString::fromUtf8("フォルダー");
      if (index.column() == kDateColumn) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  static constexpr int kTypeColumn = 2, kDateColumn = 3;
};

// Wide enough that the detail view's columns show whole.
constexpr int kFileDialogWidth = 760, kFileDialogHeight = 460;

QString& FoundCatalogue() {
  static QString file;
  return file;
}

// Qt's base catalogue holds every text of the widgets the program uses.
const char* const kCatalogues[] = {"qtbase"};

}  // namespace

bool InstallJapaneseInterface(QApplication& app) {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QStringLiteral("/usr/share/qt6/translations")};
  bool base = false;
  for (const char* catalogue : kCatalogues) {
    for (const QString& folder : folders) {
      auto* translator = new QTranslator(&app);
      if (translator->load(japanese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
        app.installTranslator(translator);
        if (!base) FoundCatalogue() = translator->filePath();
        base = true;
        break;
      }
      delete translator;
    }
  }
  return base;
}

QString JapaneseCatalogueFile() { return FoundCatalogue(); }

void UseJapaneseDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setProxyModel(new JapaneseFileColumns(&dialog));
  dialog.resize(dialog.size().expandedTo(QSize(kFileDialogWidth, kFileDialogHeight)));
  // The detail columns as wide as their texts, the name taking the rest.
  if (auto* details = dialog.findChild<QTreeView*>()) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}
