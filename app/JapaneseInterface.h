#pragma once
// The interface speaks Japanese whatever the user's locale: Qt's own texts (standard buttons,
// the file and colour dialogs, the fields' context menus) come from Qt's Japanese catalogue.
class QApplication;
class QFileDialog;

// Loads Qt's Japanese translations into `app` and makes Japanese the default locale. True when
// the base catalogue was found (a system without it keeps Qt's English texts).
bool InstallJapaneseInterface(QApplication& app);

// Dialogs of the platform's desktop would speak the desktop's language: the program uses Qt's
// own file and colour dialogs, which speak Japanese. Call it after the dialog's name filters are
// set: the files they name are shown with the filters' names as their type.
void UseJapaneseDialog(QFileDialog& dialog);
