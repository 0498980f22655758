#pragma once
// The document's life cycle and file commands: new, open (by extension), save, save as,
// the save prompt before a modified document is replaced or closed, and the title.
// `scene/Document.h` is the file layer underneath; the scene itself is theScene.
#include <QColor>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <string>

#include "scene/Document.h"

class CMainFrame;
class QWidget;

// Everything the document asks the user, replaceable so that tests can answer.
struct ShellPrompts {
  // A modal message with OK.
  std::function<void(QWidget* parent, const QString& text)> message;
  // Whether to save the changes to `documentName` first: Save, Discard or Cancel.
  std::function<QMessageBox::StandardButton(QWidget* parent, const QString& documentName)> askToSave;
  // A file dialog over `filter` (entries separated by ";;"). Returns the chosen path, empty when
  // cancelled, and the chosen filter's number from 1 in `filterIndex`.
  std::function<QString(QWidget* parent, bool save, const QString& filter, int* filterIndex)> fileName;
  // The colour dialog opened on `initial`: the chosen colour, or an invalid one when cancelled.
  // Unset: the frame's QColorDialog.
  std::function<QColor(QWidget* parent, const QColor& initial)> color;
};
ShellPrompts DefaultShellPrompts();

// The file filters of the open and save dialogs.
extern const char* const kOpenFilter;
extern const char* const kSaveFilter;

// The folder of the executable with a trailing '/'.
QString GetModuleDirectory();
// A path the user gave (command line, recent files, a drop), made absolute against the current
// folder. Taken as the path arrives: opening a file makes its folder the current one, after
// which a relative path would name another file.
QString AbsoluteFilePath(const QString& path);
// Makes the folder of `path` the current directory (relative texture names are found there).
void SetCurrentDirectoryToFile(const QString& path);
// Where a file dialog starts: the current document's folder, else the folder that the file
// commands or a file dialog of this run went to last; empty before either.
QString FileDialogFolder();
// The kind of file a path names, by its extension ignoring case.
enum class FileKind { Own, Fbx, Mqo, Other };
FileKind FileKindOf(const QString& path);
// A path for a message through the host, in the scene's code page.
std::string MessagePath(const QString& path);

class CDocumentCommands {
 public:
  explicit CDocumentCommands(CMainFrame& frame);

  // ---- the document's state ----
  // Empty for an untitled document.
  QString PathName() const { return m_pathName; }
  void SetModifiedFlag(bool modified = true);
  // Makes `path` the document's path and title, optionally putting it first in the recent files.
  void SetPathName(const QString& path, bool addToRecent = true);

  // ---- life cycle ----
  // A fresh scene with its one type-1 step; untitled and unmodified.
  bool OnNewDocument();
  // Reads a file by its extension: an own document replaces the scene, an FBX or MQO file is
  // added to it. False only when an own document cannot be read (the
  // scene and path are then kept, and the user is told).
  bool OnOpenDocument(const QString& path);
  // Opening through the program (recent files, drops, the command line): asks to save a
  // modified document that the file would replace, opens, and keeps the path of an own
  // document. An import keeps the document's path and marks it modified.
  bool OpenDocumentFile(const QString& path);
  // Asks to save a modified document: true when the caller may go on.
  bool SaveModified();

  // ---- commands ----
  void OnFileNew();
  void OnFileOpen();
  // True when the document was saved (Save As included).
  bool OnFileSave();
  bool OnFileSaveAs();
  // Writes an own document to `path`; says why when it cannot.
  bool OnSaveDocument(const QString& path);

 private:
  void UpdateTitle();
  void Message(const QString& text);

  CMainFrame& m_frame;
  CKestrinDoc m_doc;
  QString m_pathName;
  QString m_title;
  bool m_modified = false;
};
