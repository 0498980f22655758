#include "app/DocumentCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include "app/JapaneseInterface.h"
#include "app/KestrinApp.h"
#include "app/KestrinView.h"
#include "app/MainFrame.h"
#include "app/PathText.h"
#include "app/ScreenFit.h"
#include "exchange/FbxExport.h"
#include "exchange/FbxImport.h"
#include "exchange/MqoReader.h"
#include "exchange/MqoWriter.h"
#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Host.h"
#include "platform/ProgramFolder.h"
#include "platform/heap/Heap.h"
#include "scene/StepLog.h"

// The all-formats entry lists its patterns apart with spaces, the only separator Qt's dialog reads.
const char* const kOpenFilter =
    "全ての形式(*.velmar *.fbx *.mqo);;Velmarファイル(*.velmar);;Autodesk FBXファイル(*.fbx);;"
    "Metasequoiaファイル(*.mqo)";
const char* const kSaveFilter = "Velmarファイル(*.velmar);;Autodesk FBXファイル(*.fbx);;Metasequoiaファイル(*.mqo)";

namespace {

// The document's trace, for a developer's eyes only: silent unless asked for, e.g. with
// QT_LOGGING_RULES="kestrin.document.debug=true".
Q_LOGGING_CATEGORY(lcDocument, "kestrin.document", QtInfoMsg)

const char* const kUntitled = "無題";

// The folder that the file commands or a file dialog of this run went to last.
QString& LastFolder() {
  static QString folder;
  return folder;
}
const char* const kAppTitle = " - VelmarKestrin 1.0";

// The suffix each save filter writes, by the filter's number.
QString SaveSuffix(int filterIndex) {
  switch (filterIndex) {
    case 2: return QStringLiteral("fbx");
    case 3: return QStringLiteral("mqo");
    default: return QStringLiteral("velmar");
  }
}

// Reads an FBX file off the interface thread, so the window never freezes. A read that takes
// longer than a moment shows a progress window whose button ends the reading process at once.
int ReadFbxWithProgress(QWidget* parent, const std::string& path, CFbxLoader& loader) {
  std::atomic<bool> cancel{false}, done{false};
  int code = FBX_ERR_READER;
  std::thread worker([&] {
    code = loader.Load(path, &cancel);
    done = true;
  });
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done) loop.quit();
  });
  poll.start();
  // A moment without user input: a short read shows no window and takes no clicks meant for
  // what comes after it.
  QTimer::singleShot(400, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!done) {
    QProgressDialog progress(QString::fromUtf8("FBXファイルを読み込んでいます…"), QString::fromUtf8("中止"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("fbxProgress"));
    progress.setWindowTitle(QStringLiteral("Kestrin"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] { cancel = true; });
    progress.show();
    if (!done) loop.exec();
  }
  worker.join();
  return code;
}

}  // namespace

std::string MessagePath(const QString& path) {
  return kestrin::PathForMessage(path.toStdString());
}

namespace {

// The document reader's own reasons, in the words a user reads.
std::string DocumentReasonText(const std::string& error) {
  if (error == "the document is empty") return kestrin::Cp932("ファイルが空です。");
  if (error == "the document is too large") return kestrin::Cp932("ファイルが大きすぎて読み込めません。");
  return kestrin::Cp932("ファイルの内容が正しくないか、壊れています。");
}

// The line that says why an open or a save failed: a system error in our Japanese words,
// else the document reader's reason.
QString Reason(const std::string& error) {
  if (error.empty()) return QString();
  std::string reason;
  if (!kestrin::SplitFileError(error, nullptr, &reason)) reason = DocumentReasonText(error);
  return QLatin1Char('\n') + QString::fromUtf8(kestrin::Cp932ToUtf8(reason));
}

// An exporter's message ends with "<path>: <the system's text>": that line is said again as
// the path and the reason in Japanese.
std::string LocalizedExportMessage(const std::string& cp932Message) {
  const size_t lineStart = cp932Message.rfind('\n');
  const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  std::string path, reason;
  if (!kestrin::SplitFileError(cp932Message.substr(from), &path, &reason)) return cp932Message;
  return cp932Message.substr(0, from) + path + "\n" + reason;
}

}  // namespace

namespace {

// A message box that keeps to its screen's free area: a text taller than the room there (a path
// of thousands of characters) scrolls in a pane of its own, every line of it within reach, with
// the buttons below it on the screen.
class BoundedMessageBox : public QMessageBox {
 public:
  BoundedMessageBox(Icon icon, const QString& title, StandardButtons buttons, QWidget* parent)
      : QMessageBox(icon, title, QString(), buttons, parent) {
    // Qt places a box before the window manager has framed it: once framed, it is moved (and
    // shortened) onto the screen where its frame would pass an edge.
    screenfit::KeepOnScreenWhenFramed(this);
  }

 protected:
  bool event(QEvent* event) override {
    const bool done = QMessageBox::event(event);
    // Qt sizes the box for its whole text again whenever its layout asks: kept short.
    if (event->type() == QEvent::LayoutRequest && m_pane) Shorten();
    return done;
  }

  void showEvent(QShowEvent* event) override {
    // Qt sizes the box for its whole text here, then places it.
    QMessageBox::showEvent(event);
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!label || !grid || m_pane || height() <= Room()) return;
    m_pane = new QScrollArea;
    m_pane->setObjectName(QStringLiteral("messageText"));
    m_pane->setFrameShape(QFrame::NoFrame);
    m_pane->setWidgetResizable(true);
    m_pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Reached by the wheel, the scroll bar and Tab; Enter and Esc still answer the box.
    m_pane->setFocusPolicy(Qt::TabFocus);
    delete grid->replaceWidget(label, m_pane);
    m_pane->setWidget(label);
    m_width = width();
    Shorten();
  }

 private:
  // The height the box may take: its screen's free area less the frame round it.
  int Room() const {
    const QMargins frame = screenfit::FrameMargins(this);
    return screenfit::AvailableArea(this).height() - frame.top() - frame.bottom();
  }

  void Shorten() {
    // The text wraps at the pane's width (Qt turns wrapping off while it measures).
    if (auto* label = qobject_cast<QLabel*>(m_pane->widget())) label->setWordWrap(true);
    // As wide as Qt made it for the whole text, as tall as the room, and shorter where the frame
    // turns out to need more.
    setFixedWidth(m_width);
    const int room = Room();
    setMinimumHeight(std::min(room, minimumSizeHint().height()));
    setMaximumHeight(room);
    resize(width(), room);
  }

  QScrollArea* m_pane = nullptr;
  int m_width = 0;
};

// Every message box of the program is built here. Its text is plain (a '<' in a file name is no
// markup), and a run without a break point (a long file name) may break anywhere: the box then
// keeps to the width Qt gives it on its screen and shows every character, where Qt would widen
// it past the screen and cut the name.
QMessageBox::StandardButton RunMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton byDefault) {
  BoundedMessageBox box(icon, QStringLiteral("Kestrin"), buttons, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(byDefault);
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 800;
  const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const QFontMetricsF metrics(label ? label->font() : box.font());
  // Narrower than the box Qt makes on the smallest screen, whose width is half the screen's.
  box.setText(pathtext::Breakable(text, metrics, std::min(screenWidth / 4, 200)));
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

ShellPrompts DefaultShellPrompts() {
  ShellPrompts prompts;
  prompts.message = [](QWidget* parent, const QString& text) {
    RunMessageBox(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
  };
  prompts.askToSave = [](QWidget* parent, const QString& name) {
    return RunMessageBox(parent, QMessageBox::Question, QString::fromUtf8("%1 への変更を保存しますか?").arg(name),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  };
  prompts.fileName = [](QWidget* parent, bool save, const QString& filter, int* filterIndex) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = filter.split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    UseJapaneseDialog(dialog);
    if (const QString folder = FileDialogFolder(); !folder.isEmpty()) dialog.setDirectory(folder);
    dialog.setDefaultSuffix(QStringLiteral("velmar"));
    if (save) {
      // The chosen filter decides the suffix a bare name gets.
      QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& chosen) {
        dialog.setDefaultSuffix(SaveSuffix(static_cast<int>(filters.indexOf(chosen)) + 1));
      });
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Where the user went, also when cancelling, is where the next dialog starts.
    LastFolder() = dialog.directory().absolutePath();
    if (!accepted || dialog.selectedFiles().isEmpty()) return QString();
    if (filterIndex) *filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().first();
  };
  return prompts;
}

QString GetModuleDirectory() { return QFile::decodeName(QByteArray::fromStdString(kestrin::ProgramDirectory())); }

namespace {

// The folder part of a path by its text: up to its last '/', or empty when it has none.
QString FolderText(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// What a document that went, or a reading that ended, left free goes back to the system: the
// heap keeps freed pages for reuse within a frame, which would otherwise hold the size of the
// largest document for the rest of the run. Given back at once, and again when the view has
// drawn the new scene, since the view lets go of its arrays of the old one only as it draws.
void ReturnDocumentMemory(QWidget& frame) {
  kestrin::ReturnFreedMemory();
  auto* view = frame.findChild<CKestrinView*>();
  if (!view || !view->isVisible()) return;
  QObject::connect(
      view, &QOpenGLWidget::frameSwapped, view, [] { kestrin::ReturnFreedMemory(); }, Qt::SingleShotConnection);
}

}  // namespace

QString AbsoluteFilePath(const QString& given) {
  if (given.isEmpty()) return given;
  // Never cleaned by text: after a symbolic link to a folder, ".." is the parent of the folder
  // the link leads to, which only the system knows. An existing folder is asked for its real
  // path (the file keeps the name it was given, so a linked file is still shown by that name);
  // anything else is joined to the current folder as it stands.
  const QString path = QDir::isAbsolutePath(given) ? given : QDir::currentPath() + QLatin1Char('/') + given;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = path.mid(slash + 1);
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return path;
  const QString folder = QFileInfo(FolderText(path)).canonicalFilePath();
  if (folder.isEmpty()) return path;
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void SetCurrentDirectoryToFile(const QString& path) {
  // The folder by text: the system resolves any ".." in it when it changes to it.
  const QString folder = FolderText(AbsoluteFilePath(path));
  if (folder.isEmpty()) return;
  LastFolder() = QDir::setCurrent(folder) ? QDir::currentPath() : folder;
}

QString FileDialogFolder() {
  if (CMainFrame* frame = CMainFrame::Instance(); frame && !frame->Document().PathName().isEmpty())
    return QFileInfo(frame->Document().PathName()).absolutePath();
  return LastFolder();
}

FileKind FileKindOf(const QString& path) {
  // The extension is the text after the last dot of the last path element.
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
  if (ext.compare(QLatin1String("velmar"), Qt::CaseInsensitive) == 0) return FileKind::Own;
  if (ext.compare(QLatin1String("fbx"), Qt::CaseInsensitive) == 0) return FileKind::Fbx;
  if (ext.compare(QLatin1String("mqo"), Qt::CaseInsensitive) == 0) return FileKind::Mqo;
  return FileKind::Other;
}

CDocumentCommands::CDocumentCommands(CMainFrame& frame) : m_frame(frame), m_title(QString::fromUtf8(kUntitled)) {}

void CDocumentCommands::Message(const QString& text) { m_frame.MessageBox(text); }

void CDocumentCommands::UpdateTitle() {
  m_frame.setWindowTitle(m_title + (m_modified ? QStringLiteral("*") : QString()) + QString::fromUtf8(kAppTitle));
}

void CDocumentCommands::SetModifiedFlag(bool modified) {
  m_modified = modified;
  UpdateTitle();
}

void CDocumentCommands::SetPathName(const QString& path, bool addToRecent) {
  m_pathName = AbsoluteFilePath(path);
  m_title = QFileInfo(m_pathName).fileName();
  if (addToRecent) RecentFiles().Add(m_pathName);
  UpdateTitle();
}

// ---- life cycle ----

bool CDocumentCommands::OnNewDocument() {
  // Textures of the old materials go with them: each material gives its GL name back.
  theScene.Reset();
  theStepLog.StartNewDocument(m_doc.m_isInitialized);
  if (m_doc.m_isInitialized) m_frame.SwitchPropertyView(kPanelNone);
  // Also the first document: the views were made before the scene was reset, and the display
  // bar and the lists must show the new one's switches, view angle and entries.
  m_frame.UpdateAllViews();
  ReturnDocumentMemory(m_frame);
  m_pathName.clear();
  m_title = QString::fromUtf8(kUntitled);
  m_modified = false;
  UpdateTitle();
  qCDebug(lcDocument).noquote() << QString::fromUtf8("新規ドキュメント");
  m_doc.m_isInitialized = true;
  g_fileVersion = 1.0f;
  return true;
}

bool CDocumentCommands::OnOpenDocument(const QString& given) {
  // Read, shown and remembered as one absolute path: the folder changes below.
  const QString path = AbsoluteFilePath(given);
  const FileKind kind = FileKindOf(path);
  if (kind == FileKind::Other) {
    // A kind of file the program does not read: said, and nothing changes (not even the
    // current folder).
    kestrin::CurrentHost().ShowMessage(kestrin::Cp932("このファイルの形式は開けません。") + "\n" +
                                       MessagePath(QDir::toNativeSeparators(path)));
    return false;
  }
  SetCurrentDirectoryToFile(path);
  // Whatever the outcome: the old document, or what the reading took.
  struct ReturnMemory {
    QWidget& frame;
    ~ReturnMemory() { ReturnDocumentMemory(frame); }
  } const returnMemory{m_frame};
  const bool initialized = m_doc.m_isInitialized;
  // Running out of memory ends the open with a message, never the program: before the file
  // replaced the scene the old document stays; after, the new one stays as far as it got.
  bool replaced = false;
  // An import that fails adds nothing and has said why; it is no file to open again.
  bool imported = true;
  try {
    if (kind == FileKind::Own) {
      std::string error;
      // The file is read whole and checked before it replaces the scene: a failure keeps both.
      if (!LoadDocumentFile(path.toStdString(), theScene, m_doc, &error)) {
        Message(QString::fromUtf8("ファイルを開けませんでした。\n%1").arg(QDir::toNativeSeparators(path)) +
                Reason(error));
        return false;
      }
      SetPathName(path);
      replaced = true;
      const TextureLoadScope textureLoads;  // one picture and one message per file
      for (CMaterial& material : theScene.m_materials)
        if (!material.m_textureName.empty()) material.LoadTexture();
      theScene.UpdateMaterialColors();
      theScene.UpdateAllNormals();
      const Panel panel = theStepLog.ApplyLoadedSteps(m_doc.m_keepAllSteps, initialized);
      if (initialized) m_frame.SwitchPropertyView(panel);
      m_modified = false;
      UpdateTitle();
    } else if (kind == FileKind::Mqo) {
      imported = OpenMqoFile(theScene, theStepLog, path.toStdString(), initialized).Succeeded();
    } else if (kind == FileKind::Fbx) {
      CFbxLoader loader;
      const int code = ReadFbxWithProgress(&m_frame, path.toStdString(), loader);
      imported = OpenLoadedFbx(theScene, theStepLog, path.toStdString(), initialized, loader, code) == FBX_OK;
    }
    m_frame.UpdateAllViews();
  } catch (const std::bad_alloc&) {
    Message(
        QString::fromUtf8("メモリが足りないため、ファイルを開けませんでした。\n%1").arg(QDir::toNativeSeparators(path)));
    if (kind == FileKind::Own && !replaced) return false;
    imported = kind == FileKind::Own;
    m_frame.UpdateAllViews();
  }
  m_doc.m_isInitialized = true;
  return imported;
}

bool CDocumentCommands::OpenDocumentFile(const QString& given) {
  const QString path = AbsoluteFilePath(given);
  const FileKind kind = FileKindOf(path);
  // Only an own document replaces the one open; imports add to it.
  if (kind == FileKind::Own && !SaveModified()) return false;
  if (!OnOpenDocument(path)) {
    if (kind == FileKind::Own && !QFileInfo::exists(path)) RecentFiles().Remove(path);
    return false;
  }
  if (kind == FileKind::Mqo || kind == FileKind::Fbx) RecentFiles().Add(path);
  return true;
}

bool CDocumentCommands::SaveModified() {
  if (!m_modified) return true;
  switch (m_frame.Prompts().askToSave(&m_frame, m_title)) {
    case QMessageBox::Save: return OnFileSave();
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

// ---- commands ----

void CDocumentCommands::OnFileNew() {
  if (!SaveModified()) return;
  theScene.m_steps.clear();
  theScene.m_currentStep = 0;
  theScene.m_toolMode = kStepNone;
  m_frame.SwitchPropertyView(kPanelNone);
  if (theStepLog.m_list) theStepLog.m_list->Show(true);
  OnNewDocument();
}

void CDocumentCommands::OnFileOpen() {
  m_frame.SwitchPropertyView(kPanelNone);
  int filterIndex = 1;
  const QString path = m_frame.Prompts().fileName(&m_frame, false, QString::fromUtf8(kOpenFilter), &filterIndex);
  if (path.isEmpty()) return;
  if (FileKindOf(path) == FileKind::Own && !SaveModified()) return;
  OnOpenDocument(path);
}

bool CDocumentCommands::OnFileSave() {
  if (!m_pathName.isEmpty() && FileKindOf(m_pathName) == FileKind::Own) return OnSaveDocument(m_pathName);
  return OnFileSaveAs();
}

bool CDocumentCommands::OnFileSaveAs() {
  int filterIndex = 1;
  QString path = m_frame.Prompts().fileName(&m_frame, true, QString::fromUtf8(kSaveFilter), &filterIndex);
  if (path.isEmpty()) return false;
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + SaveSuffix(filterIndex);
  SetCurrentDirectoryToFile(path);
  switch (filterIndex) {
    case 1: return OnSaveDocument(path);
    case 2: {
      std::string message;
      if (ExportFbx(theScene, path.toStdString(), &message)) return false;  // the document itself is not saved
      Message(QString::fromUtf8(kestrin::Cp932ToUtf8(LocalizedExportMessage(message))));
      return false;
    }
    case 3: {
      std::string message;
      if (ExportMqo(theScene, path.toStdString(), &message)) return false;  // the document itself is not saved
      Message(QString::fromUtf8(kestrin::Cp932ToUtf8(LocalizedExportMessage(message))));
      return false;
    }
    default: return false;
  }
}

bool CDocumentCommands::OnSaveDocument(const QString& path) {
  SetCurrentDirectoryToFile(path);
  std::string error;
  // Written to a temporary file that replaces the old one only when complete: a failure
  // keeps the old file and the document's old path.
  if (!SaveDocumentFile(path.toStdString(), theScene, &error)) {
    Message(QString::fromUtf8("ファイルを保存できませんでした。\n%1").arg(QDir::toNativeSeparators(path)) +
            Reason(error));
    return false;
  }
  m_doc.m_keepAllSteps = true;
  SetPathName(path);
  m_modified = false;
  UpdateTitle();
  return true;
}
