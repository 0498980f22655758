#include "app/JapaneseInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The file dialog's type and date columns as Qt's catalogue leaves them are English ("Folder",
// "13 Dec 2024"): said here in Japanese. The files of the dialog's own filters are named as the
// filters name them ("Velmarファイル"), not by the desktop's type names.
class JapaneseFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // A filter "Name(*.ext)" of one pattern names the files of that extension.
  void SetTypeNames(const QStringList& filters) {
    static const QRegularExpression single(QStringLiteral("^(.*\\S)\\s*\\(\\*\\.([^ ;*?]+)\\)$"));
    for (const QString& filter : filters)
      if (const QRegularExpressionMatch match = single.match(filter); match.hasMatch())
        m_typeNames.insert(match.captured(2).toLower(), match.captured(1));
  }

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (files && role == Qt::DisplayRole && index.isValid()) {
      const QModelIndex source = mapToSource(index);
      if (index.column() == kTypeColumn && files->isDir(source)) return QString::fromUtf8("フォルダー");
      if (index.column() == kTypeColumn) {
        // The name is in the first column; this column's display text is the type.
        const QString file = files->fileName(source.siblingAtColumn(0));
        const auto name = m_typeNames.constFind(QFileInfo(file).suffix().toLower());
        if (name != m_typeNames.constEnd()) return *name;
      }
      if (index.column() == kDateColumn) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  static constexpr int kTypeColumn = 2, kDateColumn = 3;
  QHash<QString, QString> m_typeNames;
};

// Wide enough that the detail view's columns show whole.
constexpr int kFileDialogWidth = 760, kFileDialogHeight = 460;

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
        base = true;
        break;
      }
      delete translator;
    }
  }
  return base;
}

void UseJapaneseDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  auto* columns = new JapaneseFileColumns(&dialog);
  columns->SetTypeNames(dialog.nameFilters());
  dialog.setProxyModel(columns);
  dialog.resize(dialog.size().expandedTo(QSize(kFileDialogWidth, kFileDialogHeight)));
  // The detail columns as wide as their texts, the name taking the rest.
  if (auto* details = dialog.findChild<QTreeView*>()) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}
