#pragma once
// The application: identity, settings, the four recent files, the registration of the
// document type with the desktop, the command line, the About box and help.
#include <QApplication>
#include <QObject>
#include <QStringList>
#include <memory>

#include "app/MainFrame.h"

// "Ardwyn.Velmar.Kestrin.One": the desktop file name and application id.
extern const char* const kAppId;
// The MIME type of documents.
extern const char* const kDocumentMimeType;

// The four most recent files, newest first, kept in QSettings("VelmarKestrin", "Kestrin").
class CRecentFileList : public QObject {
  Q_OBJECT

 public:
  explicit CRecentFileList(int size = 4);

  QStringList Files() const;
  // Puts `path` (made absolute) first, dropping an older entry of it and the oldest beyond the size.
  void Add(const QString& path);
  void Remove(const QString& path);

 signals:
  void changed();

 private:
  void Store(const QStringList& files);
  int m_size;
};

// The program's list.
CRecentFileList& RecentFiles();

// Which files of the registration a start wrote anew.
struct RegistrationChanges {
  bool icons = false, launcher = false, mimeType = false;
};
// Writes the program's icon, its launcher and the MIME type of documents under `dataHome` (the
// folder that $XDG_DATA_HOME names), replacing what an earlier start wrote; a file that already
// holds the same bytes is left alone. False with a reason on failure.
bool RegisterShellFileTypes(const QString& dataHome, const QString& executable, QString* error = nullptr,
                            RegistrationChanges* changes = nullptr);
// Has the desktop's MIME and launcher databases under `dataHome` rebuilt (update-mime-database,
// update-desktop-database, without waiting) where a file changed or a database is missing. A
// desktop without these tools is left as it is.
void UpdateDesktopDatabases(const QString& dataHome, const RegistrationChanges& changes);
// $XDG_DATA_HOME, or ~/.local/share.
QString DataHome();

// The command line as the program reads it.
struct CommandLineInfo {
  enum Kind { FileNew, FileOpen, FilePrint };
  Kind kind = FileNew;
  QString fileName;
};
// Arguments without the program name: a path opens it; "/p" or "-p" before a path (or "/pt",
// "-pt" with printer arguments after it) is a print request.
CommandLineInfo ParseCommandLine(const QStringList& arguments);

// Creates the main window with its first document as the command line asks, shows it and
// runs the start-up hook. Null when the program is to end (a print request, or a document on
// the command line that cannot be opened).
std::unique_ptr<CMainFrame> ProcessShellCommand(const CommandLineInfo& info, const FrameOptions& options = {});

// The About box.
void ShowAboutDialog(QWidget* parent);
// Opens "Kestrin.chm" in `folder` (beside the executable) with the desktop's handler. A file
// that is missing or that the desktop cannot open is reported through the host; false then.
bool OpenHelpContents(const QString& folder = GetModuleDirectory());

class CKestrinApp : public QApplication {
  Q_OBJECT

 public:
  CKestrinApp(int& argc, char** argv);
  ~CKestrinApp() override;

  // Registers the document type, reads the command line and creates the main window. False
  // when the program is to end at once.
  bool InitInstance();

  // Delivers every event; an edit, a load or a draw that runs out of memory (std::bad_alloc)
  // ends here with a message instead of ending the program with the document.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::unique_ptr<CMainFrame> m_frame;
};
