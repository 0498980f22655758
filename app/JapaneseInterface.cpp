#include "app/JapaneseInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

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

void UseJapaneseDialog(QFileDialog& dialog) { dialog.setOption(QFileDialog::DontUseNativeDialog, true); }
