#include "app/KestrinApp.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <clocale>
#include <new>

#include "app/JapaneseInterface.h"
#include "app/ScreenFit.h"
#include "app/ToolIcons.h"
#include "app/panels/PanelKit.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/Host.h"

const char* const kAppId = "Ardwyn.Velmar.Kestrin.One";
const char* const kDocumentMimeType = "application/x-velmar";

namespace {

const char* const kOrganization = "VelmarKestrin";
const char* const kApplication = "Kestrin";
const char* const kRecentGroup = "Recent File List";

QSettings Settings() { return QSettings(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication)); }

// Writes `bytes` to `path` unless it already holds them; `changed` tells whether it wrote.
bool WriteWhole(const QString& path, const QByteArray& bytes, bool* changed, QString* error) {
  {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes)
      return true;
  }
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    if (error) *error = QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath());
    return false;
  }
  // Through the saves' own writer: Qt's save file takes a write that a file-size limit cut
  // short for a whole one, and puts the cut file in place.
  kestrin::AtomicFileWriter file;
  std::string failure;
  bool written = file.Open(QFile::encodeName(path).toStdString(), &failure);
  if (written) {
    file.Write(bytes.constData(), static_cast<size_t>(bytes.size()));
    written = file.Commit(&failure);  // a failed write fails the commit, with its reason
  }
  if (!written) {
    if (error) *error = QString::fromLocal8Bit(failure.c_str());
    return false;
  }
  if (changed) *changed = true;
  return true;
}

QByteArray ResourceBytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a database tool of the desktop on `folder` without waiting for it; a desktop without
// the tool is no error. Never through a shell: the folder is one argument whatever it holds.
void RunDesktopTool(const QString& tool, const QString& folder) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) return;
  QProcess::startDetached(program, {folder});
}

QString DesktopExecQuoted(const QString& executable) {
  // Desktop entries quote arguments with double quotes and escape \ " ` $ inside them.
  QString quoted = executable;
  for (const char* c : {"\\", "\"", "`", "$"}) quoted.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

// ---- recent files ----

CRecentFileList::CRecentFileList(int size) : m_size(size) {}

QStringList CRecentFileList::Files() const {
  QSettings settings = Settings();
  settings.beginGroup(QString::fromLatin1(kRecentGroup));
  QStringList files;
  for (int i = 1; i <= m_size; ++i) {
    const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
    if (!file.isEmpty() && !files.contains(file)) files << file;
  }
  return files;
}

void CRecentFileList::Store(const QStringList& files) {
  QSettings settings = Settings();
  settings.beginGroup(QString::fromLatin1(kRecentGroup));
  for (int i = 1; i <= m_size; ++i) {
    const QString key = QStringLiteral("File%1").arg(i);
    if (i <= files.size())
      settings.setValue(key, files[i - 1]);
    else
      settings.remove(key);
  }
  settings.sync();
  emit changed();
}

void CRecentFileList::Add(const QString& path) {
  const QString absolute = AbsoluteFilePath(path);
  QStringList files = Files();
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > m_size) files.removeLast();
  Store(files);
}

void CRecentFileList::Remove(const QString& path) {
  QStringList files = Files();
  if (files.removeAll(AbsoluteFilePath(path)) > 0) Store(files);
}

CRecentFileList& RecentFiles() {
  static CRecentFileList list(4);
  return list;
}

// ---- desktop registration ----

QString DataHome() {
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (!home.isEmpty() && QDir::isAbsolutePath(home)) return home;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool RegisterShellFileTypes(const QString& dataHome, const QString& executable, QString* error,
                            RegistrationChanges* changes) {
  const QString id = QString::fromLatin1(kAppId);
  const QString mime = QString::fromLatin1(kDocumentMimeType);
  // The window's class (the application's name) ties its windows to this launcher.
  const QString desktop = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=VelmarKestrin\n"
                              "Name[ja]=VelmarKestrin 3Dモデラー\n"
                              "GenericName=3D Modeller\n"
                              "GenericName[ja]=3Dモデラー\n"
                              "Comment=Build polygon models step by step, every step kept as an instruction\n"
                              "Comment[ja]=作業工程を記録しながらポリゴンモデルを作ります\n"
                              "Icon=%3\n"
                              "Exec=%1 %f\n"
                              "MimeType=%2;\n"
                              "Categories=Graphics;3DGraphics;Education;\n"
                              "StartupWMClass=%4\n"
                              "Terminal=false\n")
                              .arg(DesktopExecQuoted(executable), mime, id, QString::fromLatin1(kApplication));
  const QString mimeXml = QStringLiteral(
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                              "  <mime-type type=\"%1\">\n"
                              "    <comment>Velmar document</comment>\n"
                              "    <comment xml:lang=\"ja\">Velmarファイル</comment>\n"
                              "    <icon name=\"%2\"/>\n"
                              "    <glob pattern=\"*.velmar\"/>\n"
                              "  </mime-type>\n"
                              "</mime-info>\n")
                              .arg(mime, id);
  RegistrationChanges changed;
  // Each start writes every file whole, so a second start leaves exactly what the first did.
  const QString icons = dataHome + QStringLiteral("/icons/hicolor/");
  bool ok = WriteWhole(icons + QStringLiteral("scalable/apps/") + id + QStringLiteral(".svg"),
                       ResourceBytes(QStringLiteral(":/icons/kestrin.svg")), &changed.icons, error);
  for (int size : kIconSizes)
    ok = ok && WriteWhole(icons + QStringLiteral("%1x%1/apps/").arg(size) + id + QStringLiteral(".png"),
                          ResourceBytes(QStringLiteral(":/icons/kestrin-%1.png").arg(size)), &changed.icons, error);
  ok = ok && WriteWhole(dataHome + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"),
                        desktop.toUtf8(), &changed.launcher, error);
  ok = ok && WriteWhole(dataHome + QStringLiteral("/mime/packages/") + id + QStringLiteral(".xml"), mimeXml.toUtf8(),
                        &changed.mimeType, error);
  if (changes) *changes = changed;
  return ok;
}

void UpdateDesktopDatabases(const QString& dataHome, const RegistrationChanges& changes) {
  // The desktop reads its caches, not the files above: they are rebuilt when a file changed or
  // a cache is missing, so that .velmar files are known at once.
  const QString mime = dataHome + QStringLiteral("/mime");
  if (changes.mimeType || !QFileInfo::exists(mime + QStringLiteral("/mime.cache")))
    RunDesktopTool(QStringLiteral("update-mime-database"), mime);
  const QString applications = dataHome + QStringLiteral("/applications");
  if (changes.launcher || !QFileInfo::exists(applications + QStringLiteral("/mimeinfo.cache")))
    RunDesktopTool(QStringLiteral("update-desktop-database"), applications);
}

// ---- command line ----

CommandLineInfo ParseCommandLine(const QStringList& arguments) {
  CommandLineInfo info;
  bool print = false;
  bool printTo = false;
  for (const QString& argument : arguments) {
    const QString flag = argument.toLower();
    if (flag == QLatin1String("/p") || flag == QLatin1String("-p")) {
      print = true;
      continue;
    }
    if (flag == QLatin1String("/pt") || flag == QLatin1String("-pt")) {
      printTo = true;
      continue;
    }
    // The first other argument is the document; with "/pt" the printer arguments follow it.
    if (info.fileName.isEmpty()) info.fileName = argument;
  }
  if (!info.fileName.isEmpty()) info.kind = (print || printTo) ? CommandLineInfo::FilePrint : CommandLineInfo::FileOpen;
  return info;
}

std::unique_ptr<CMainFrame> ProcessShellCommand(const CommandLineInfo& given, const FrameOptions& options) {
  // A relative path names a file in the folder the program was started in: made absolute
  // before anything else can change the folder.
  CommandLineInfo info = given;
  info.fileName = AbsoluteFilePath(info.fileName);
  auto frame = std::make_unique<CMainFrame>(options);
  CDocumentCommands& doc = frame->Document();
  // There is no printing: a print request opens the document and ends, without a window.
  const bool print = info.kind == CommandLineInfo::FilePrint;
  // The 3D view sets up its GL context, which starts the scene afresh, when the window is
  // first shown: that has to happen before the first document is read into the scene.
  if (!print) frame->ShowOnScreen();
  if (info.kind != CommandLineInfo::FileNew && FileKindOf(info.fileName) == FileKind::Own) {
    // The document named on the command line is the first document; one that cannot be
    // read ends the program (the user has been told why).
    if (!doc.OnOpenDocument(info.fileName)) return nullptr;
  } else {
    doc.OnNewDocument();
    // Any other file is added to the new document (an import), or refused with a message.
    if (info.kind != CommandLineInfo::FileNew) doc.OpenDocumentFile(info.fileName);
  }
  if (print) return nullptr;
  frame->RunStartupHook();
  return frame;
}

// ---- About and help ----

void ShowAboutDialog(QWidget* parent) {
  QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setObjectName(QStringLiteral("aboutBox"));
  dialog.setWindowTitle(QString::fromUtf8("バージョン情報 Kestrin"));
  // Its template: 252 x 77 dialog units of its 9-point Gothic, the picture, the text and OK at
  // their places; a text longer than its place gets the room it needs.
  dialog.setFont(panelkit::GothicFont(9));
  const panelkit::DialogUnits units(dialog.font());
  auto* icon = new QLabel(&dialog);
  icon->setPixmap(MakeApplicationIcon().pixmap(32, 32));
  icon->setGeometry(units.X(14), units.Y(14), 32, 32);
  auto* text = new QLabel(QStringLiteral("VelmarKestrin Version 1.0"), &dialog);
  text->setGeometry(units.Rect(42, 14, 114, 8));
  text->resize(text->size().expandedTo(text->sizeHint()));
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setGeometry(units.Rect(195, 56, 50, 14));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  dialog.setFixedSize(std::max(units.X(252), screenfit::WidthForTitle(&dialog)), units.Y(77));
  dialog.exec();
}

bool OpenHelpContents(const QString& folder) {
  const QString file = folder + QStringLiteral("Kestrin.chm");
  // A missing help file, or one the desktop cannot open, is said rather than passed over.
  if (!QFileInfo(file).isFile()) {
    kestrin::CurrentHost().ShowMessage(kestrin::Cp932("ヘルプファイルが見つかりません。") + "\n" +
                                       MessagePath(QDir::toNativeSeparators(file)));
    return false;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
    kestrin::CurrentHost().ShowMessage(kestrin::Cp932("ヘルプファイルを開けませんでした。") + "\n" +
                                       MessagePath(QDir::toNativeSeparators(file)));
    return false;
  }
  return true;
}

// ---- the application ----

CKestrinApp::CKestrinApp(int& argc, char** argv) : QApplication(argc, argv) {
  // Step texts and file numbers must not follow the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  setOrganizationName(QString::fromLatin1(kOrganization));
  setApplicationName(QString::fromLatin1(kApplication));
  // No display name: the platform would append it to the title of every dialog.
  InstallJapaneseInterface(*this);
  setDesktopFileName(QString::fromLatin1(kAppId));
  setWindowIcon(MakeApplicationIcon());
}

CKestrinApp::~CKestrinApp() { m_frame.reset(); }

bool CKestrinApp::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    // What the handler had allocated is freed by now. The message's own events may run out
    // again: one message at a time, and a failing message is given up.
    static bool telling = false;
    if (!telling) {
      telling = true;
      try {
        kestrin::CurrentHost().ShowMessage(kestrin::Cp932("メモリが足りないため、操作を完了できませんでした。"));
      } catch (const std::bad_alloc&) {
      }
      telling = false;
    }
    return false;
  }
}

bool CKestrinApp::InitInstance() {
  QString error;
  RegistrationChanges changes;
  if (RegisterShellFileTypes(DataHome(), applicationFilePath(), &error, &changes))
    UpdateDesktopDatabases(DataHome(), changes);
  else
    qWarning().noquote() << "Kestrin: the document type was not registered:" << error;
  const CommandLineInfo info = ParseCommandLine(arguments().mid(1));
  m_frame = ProcessShellCommand(info);
  return m_frame != nullptr;
}
