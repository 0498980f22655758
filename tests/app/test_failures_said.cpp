// Failures are said, never passed over: a kind of file the program does not read, and help
// without its file. (A texture the material panel cannot decode: the panel tests.)
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "FrameParts.h"
#include "ShellFixture.h"

namespace {

using FailureTest = fixtures::ShellTest;

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // The URLs passed to Open, in the order they arrived.
  QList<QUrl> urls;

 public slots:
  // The slot name matches the "Open" string given to setUrlHandler, which Qt calls by name.
  void Open(const QUrl& url) { urls << url; }
};

}  // namespace

TEST_F(FailureTest, AKindOfFileThatIsNotReadIsSaidAndChangesNothing) {
  CMainFrame& frame = Start();
  const QString document = WriteDocument("lesson.velmar");
  ASSERT_TRUE(frame.Document().OpenDocumentFile(document));
  const QString photo = Path("photo.jpg");
  {
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A few bytes, so the photo exists and is not empty.
    file.write("\xFF\xD8\xFF");
  }
  // The current folder is set here so that each case can check a failed open leaves it unchanged.
  QDir::setCurrent(QDir::tempPath());
  const QString folder = QDir::currentPath();
  const QStringList recent = RecentFiles().Files();
  // The message is a fixed first line followed by the photo's path in native separators.
  const QString expected = QString::fromUtf8("このファイルの形式は開けません。\n") + QDir::toNativeSeparators(photo);

  struct Case {
    const char* what;
    std::function<void()> open;
  };
  // Each case tries the same photo by a different route and must end with the same single message
  // and an unchanged document.
  const Case cases[] = {
      {"File Open", [&] {
         chosenPath = photo;
         frame.Action(ID_FILE_OPEN)->trigger();
       }},
      {"a recent file or the command line", [&] { EXPECT_FALSE(frame.Document().OpenDocumentFile(photo)); }},
      {"a drop", [&] {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(photo)});
         // The enter event goes first, as in a real drag, then the drop.
         QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(&frame, &enter);
         QDropEvent event(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(&frame, &event);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages and the modified flag are reset for each case, so each check sees only this
    // attempt.
    messages.clear();
    frame.Document().SetModifiedFlag(false);
    c.open();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], expected);
    // The scene still holds what the opened document loaded.
    EXPECT_EQ(theScene.m_models.size(), 1u);
    EXPECT_EQ(theScene.m_models[0].m_name, "Saved");
    EXPECT_EQ(theScene.m_steps.size(), 3u);
    EXPECT_EQ(frame.Document().PathName(), document);
    EXPECT_FALSE(fixtures::TitleSaysModified(frame));
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_EQ(RecentFiles().Files(), recent);
  }
}

TEST_F(FailureTest, StartingWithAFileThatIsNotReadSaysSoOverANewDocument) {
  const QString notes = Path("notes.txt");
  {
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  Start({notes});
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("このファイルの形式は開けません。")));
  // A single step and no path: the frame runs on a new document.
  EXPECT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_TRUE(m_frame->Document().PathName().isEmpty());
}

TEST_F(FailureTest, HelpWithoutItsFileSaysSo) {
  CMainFrame& frame = Start();
  UrlCatcher catcher;
  // File URLs go to the catcher, so the desktop never really opens the help file.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");

  // The program's folder holds no help file here: the menu says so.
  ASSERT_FALSE(QFileInfo::exists(GetModuleDirectory() + QStringLiteral("Kestrin.chm")));
  frame.Action(ID_HELP_CONTENTS)->trigger();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QString::fromUtf8("ヘルプファイルが見つかりません。\n") +
                             QDir::toNativeSeparators(GetModuleDirectory() + QStringLiteral("Kestrin.chm")));
  EXPECT_TRUE(catcher.urls.isEmpty());

  // With the file, the desktop opens it and nothing is said.
  const QString folder = m_temp.path() + QLatin1Char('/');
  {
    QFile file(folder + QStringLiteral("Kestrin.chm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_TRUE(OpenHelpContents(folder));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(folder + QStringLiteral("Kestrin.chm")));
  // Still one message: the help file was found, so nothing new was said.
  EXPECT_EQ(messages.size(), 1);
  // The handler is removed before the catcher is destroyed.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

#include "test_failures_said.moc"
