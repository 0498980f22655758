#include <QAction>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <signal.h>
#include <sys/resource.h>

#include "FrameParts.h"
#include "ShellFixture.h"
#include "app/ListDialog.h"
#include "support/Waiting.h"

using fixtures::ShellTest;

TEST_F(ShellTest, StartWithoutArgumentsShowsAnUntitledNewDocumentOnPanelZero) {
  CMainFrame& frame = Start();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("無題 - VelmarKestrin 1.0"));
  EXPECT_TRUE(frame.Document().PathName().isEmpty());
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelNone);
  EXPECT_EQ(fixtures::ShownPanel(frame), frame.PanelView(kPanelNone));
  ASSERT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_EQ(theScene.m_steps[0].m_type, kStepOpenDocument);
  EXPECT_EQ(theScene.m_currentStep, 0);
  EXPECT_EQ(theScene.m_toolMode, kStepNone);
  // The list window exists (recording works) and starts hidden.
  EXPECT_EQ(theStepLog.m_list, fixtures::StepListWindow(frame));
  EXPECT_FALSE(fixtures::StepListWindow(frame)->isVisible());
  EXPECT_FALSE(frame.Action(ID_VIEW_WORKSTEP_LIST)->isChecked());
  EXPECT_TRUE(messages.isEmpty());
  // The first document is set up: a new one from here starts its list afresh with its one step
  // (the first document leaves the list to the start).
  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  frame.Action(ID_TOOL_BOX)->trigger();
  frame.Document().SetModifiedFlag(false);
  ASSERT_EQ(fixtures::StepListWindow(frame)->LineCount(), 2);
  frame.Action(ID_FILE_NEW)->trigger();
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelNone);
  EXPECT_EQ(fixtures::ShownPanel(frame), frame.PanelView(kPanelNone));
  EXPECT_EQ(fixtures::StepListWindow(frame)->LineCount(), 1);
}

TEST_F(ShellTest, CommandLine) {
  struct Case {
    QStringList arguments;
    CommandLineInfo::Kind kind;
    QString fileName;
  };
  const Case cases[] = {
      {{}, CommandLineInfo::FileNew, ""},
      {{"/home/a/model.velmar"}, CommandLineInfo::FileOpen, "/home/a/model.velmar"},
      {{"/p", "/home/a/model.velmar"}, CommandLineInfo::FilePrint, "/home/a/model.velmar"},
      {{"-PT", "m.velmar", "printer", "driver", "port"}, CommandLineInfo::FilePrint, "m.velmar"},
      {{"/p"}, CommandLineInfo::FileNew, ""},
  };
  for (const Case& c : cases) {
    const CommandLineInfo info = ParseCommandLine(c.arguments);
    EXPECT_EQ(info.kind, c.kind) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(info.fileName, c.fileName) << c.arguments.join(' ').toStdString();
  }
}

TEST_F(ShellTest, StartWithADocumentOpensItAndShowsItsCurrentStepsPanel) {
  const QString path = WriteDocument("lesson.velmar");
  CMainFrame& frame = Start({path});
  EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("lesson.velmar - VelmarKestrin 1.0"));
  EXPECT_EQ(frame.Document().PathName(), path);
  ASSERT_EQ(theScene.m_models.size(), 1u);
  EXPECT_EQ(theScene.m_models[0].m_name, "Saved");
  ASSERT_EQ(theScene.m_steps.size(), 3u);
  EXPECT_EQ(theScene.m_currentStep, 2);
  // The start-up hook shows the current step's panel once the window is up.
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelBox);
  EXPECT_EQ(fixtures::ShownPanel(frame), frame.PanelView(kPanelBox));
  // A document opened at start-up is not listed until the list is shown.
  EXPECT_FALSE(fixtures::StepListWindow(frame)->isVisible());
  EXPECT_EQ(RecentFiles().Files().value(0), path);
  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  EXPECT_TRUE(fixtures::StepListWindow(frame)->isVisible());
  EXPECT_TRUE(frame.Action(ID_VIEW_WORKSTEP_LIST)->isChecked());
  EXPECT_EQ(fixtures::StepListWindow(frame)->LineCount(), 3);
  // Once on the screen, the command hides it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fixtures::StepListWindow(frame), fixtures::kWindowDeadlineMs));
  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  EXPECT_FALSE(fixtures::StepListWindow(frame)->isVisible());
  EXPECT_FALSE(frame.Action(ID_VIEW_WORKSTEP_LIST)->isChecked());
}

TEST_F(ShellTest, StartWithADamagedDocumentSaysSoAndEnds) {
  const QString path = Path("damaged.velmar");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a document");
  file.close();
  m_frame = ProcessShellCommand(ParseCommandLine({path}), Options());
  EXPECT_FALSE(m_frame);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("damaged.velmar"));
}

TEST_F(ShellTest, PrintRequestOpensTheDocumentAndEnds) {
  const QString path = WriteDocument("print.velmar");
  m_frame = ProcessShellCommand(ParseCommandLine({"/p", path}), Options());
  EXPECT_FALSE(m_frame);
  EXPECT_EQ(theScene.m_models[0].m_name, "Saved");
}

TEST_F(ShellTest, StartWithAnMqoFileSetsUpANewDocumentThenImports) {
  SKIP_WITHOUT_TEST_DATA();
  const QString path = fixtures::TestDataPath("mqo/lsb_cube.mqo");
  CMainFrame& frame = Start({path});
  EXPECT_TRUE(frame.Document().PathName().isEmpty());
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));
  EXPECT_GT(theScene.m_models.size(), 1u);
  ASSERT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_EQ(theScene.m_steps[0].m_type, kStepOpenDocument);
  EXPECT_EQ(theScene.m_steps[1].m_type, kStepImport);
  EXPECT_EQ(theScene.m_steps[1].m_param1, 1.0f);  // one model before the import
  EXPECT_EQ(theScene.m_steps[1].m_text, "lsb_cube.mqo");
}

// A path typed in a terminal is relative to the folder the program started in; opening a file
// makes the file's folder the current one, so the path must not be read after that.
TEST_F(ShellTest, ARelativePathOnTheCommandLineOpensTheFileInTheStartingFolder) {
  SKIP_WITHOUT_TEST_DATA();
  ASSERT_TRUE(QDir(m_temp.path()).mkpath("sub"));
  WriteDocument("sub/name.velmar");
  ASSERT_TRUE(QFile::copy(fixtures::TestDataPath("mqo/psc_torus.mqo"), Path("sub/name.mqo")));
  ASSERT_TRUE(QFile::copy(fixtures::TestDataPath("fbx/assimp_phong_cube.fbx"), Path("sub/name.fbx")));
  struct Case {
    const char* name;
    const char* title;
    const char* firstModel;  // the model the file brings
  };
  const Case cases[] = {
      {"sub/name.velmar", "name.velmar - VelmarKestrin 1.0", "Saved"},
      {"sub/name.mqo", "無題* - VelmarKestrin 1.0", nullptr},
      {"sub/name.fbx", "無題* - VelmarKestrin 1.0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir::setCurrent(m_temp.path());
    messages.clear();
    CMainFrame& frame = Start({c.name});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8(c.title));
    // The recent list names the file absolutely, as after any open.
    EXPECT_EQ(RecentFiles().Files().value(0), Path(c.name));
    if (c.firstModel) {
      EXPECT_EQ(frame.Document().PathName(), Path(c.name));
      ASSERT_FALSE(theScene.m_models.empty());
      EXPECT_EQ(theScene.m_models[0].m_name, c.firstModel);
    } else {
      // The import added its models to the new document and recorded its step by the file's name.
      EXPECT_TRUE(frame.Document().PathName().isEmpty());
      EXPECT_GT(theScene.m_models.size(), 1u);
      ASSERT_EQ(theScene.m_steps.size(), 2u);
      EXPECT_EQ(theScene.m_steps[1].m_text, QFileInfo(c.name).fileName().toStdString());
    }
  }
}

TEST_F(ShellTest, DesktopRegistrationIsRewrittenNotAddedTo) {
  const QString home = Path("share");
  ASSERT_TRUE(RegisterShellFileTypes(home, "/opt/kestrin dir/kestrin"));
  auto read = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QString desktop = home + "/applications/Ardwyn.Velmar.Kestrin.One.desktop";
  const QString mime = home + "/mime/packages/Ardwyn.Velmar.Kestrin.One.xml";
  const QByteArray first = read(desktop), firstMime = read(mime);
  EXPECT_TRUE(first.contains("MimeType=application/x-velmar;\n"));
  EXPECT_TRUE(first.contains("Exec=\"/opt/kestrin dir/kestrin\" %f\n"));
  EXPECT_TRUE(firstMime.contains("<glob pattern=\"*.velmar\"/>"));
  // The launcher and the type name the program's own icon and tie its windows to it.
  EXPECT_TRUE(first.contains("Icon=Ardwyn.Velmar.Kestrin.One\n"));
  EXPECT_TRUE(first.contains("StartupWMClass=" + QCoreApplication::applicationName().toUtf8() + "\n"));
  EXPECT_TRUE(firstMime.contains("<icon name=\"Ardwyn.Velmar.Kestrin.One\"/>"));
  EXPECT_TRUE(firstMime.contains(QString::fromUtf8("<comment xml:lang=\"ja\">Velmarファイル</comment>").toUtf8()));
  for (const char* icon : {"scalable/apps/Ardwyn.Velmar.Kestrin.One.svg", "16x16/apps/Ardwyn.Velmar.Kestrin.One.png",
                           "256x256/apps/Ardwyn.Velmar.Kestrin.One.png"})
    EXPECT_GT(QFileInfo(home + "/icons/hicolor/" + icon).size(), 100) << icon;
  RegistrationChanges changes;
  ASSERT_TRUE(RegisterShellFileTypes(home, "/opt/kestrin dir/kestrin", nullptr, &changes));
  EXPECT_FALSE(changes.icons || changes.launcher || changes.mimeType);
  EXPECT_EQ(read(desktop), first);
  EXPECT_EQ(read(mime), firstMime);
  EXPECT_EQ(QDir(home + "/applications").entryList(QDir::Files).size(), 1);
  EXPECT_EQ(QDir(home + "/mime/packages").entryList(QDir::Files).size(), 1);
  // A desktop without its database tools is left as it is.
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", Path("no-tools").toUtf8());
  UpdateDesktopDatabases(home, RegistrationChanges{true, true, true});
  qputenv("PATH", path);
  EXPECT_FALSE(QFileInfo::exists(home + "/mime/mime.cache"));
  // The program's own start writes under $XDG_DATA_HOME.
  EXPECT_EQ(DataHome(), Path("data"));
}

// The program started under a file-size limit (a quota, `ulimit -f`) smaller than its largest
// icon: the registration fails there and leaves no part of that file, and the program goes on
// (here, with a print request, it opens the document and ends normally).
TEST_F(ShellTest, PastAFileSizeLimitTheProgramGoesOnWithoutTheFileItCouldNotWrite) {
  const QString document = WriteDocument("print.velmar");
  const QString data = Path("limited");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_DATA_HOME", data);
  environment.insert("XDG_CONFIG_HOME", Path("limited-config"));
  environment.insert("XDG_CACHE_HOME", Path("limited-cache"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setChildProcessModifier([] {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit cap{10000, 10000};  // between the 128- and the 256-pixel icon
    ::setrlimit(RLIMIT_FSIZE, &cap);
  });
  program.start(QString(KESTRIN_BINARY_DIR) + "/bin/kestrin", {"/p", document});
  ASSERT_TRUE(program.waitForFinished(fixtures::kWindowDeadlineMs * 4)) << "the program did not end";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by signal " << program.exitCode();
  EXPECT_EQ(program.exitCode(), 0);
  const QString icons = data + "/icons/hicolor/";
  EXPECT_EQ(QFileInfo(icons + "128x128/apps/Ardwyn.Velmar.Kestrin.One.png").size(),
            QFileInfo(QString(KESTRIN_SOURCE_DIR) + "/resources/icons/kestrin-128.png").size());
  EXPECT_EQ(QDir(icons + "256x256/apps").entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ShellTest, RecentFilesKeepFourNewestFirstWithoutRepeats) {
  CRecentFileList& recent = RecentFiles();
  for (const char* name : {"a.velmar", "b.velmar", "c.velmar", "d.velmar", "e.velmar", "c.velmar"})
    recent.Add(Path(name));
  EXPECT_EQ(recent.Files(), QStringList({Path("c.velmar"), Path("e.velmar"), Path("d.velmar"), Path("b.velmar")}));
  recent.Remove(Path("e.velmar"));
  EXPECT_EQ(recent.Files(), QStringList({Path("c.velmar"), Path("d.velmar"), Path("b.velmar")}));
  // Stored in the settings of "VelmarKestrin"/"Kestrin", so the next run sees them.
  QSettings settings("VelmarKestrin", "Kestrin");
  EXPECT_EQ(settings.value("Recent File List/File1").toString(), Path("c.velmar"));
}

TEST_F(ShellTest, ADroppedFileOpensLikeADocumentAfterTheSavePrompt) {
  CMainFrame& frame = Start();
  const QString path = WriteDocument("dropped.velmar");
  auto drop = [&] {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &event);
  };
  frame.Action(ID_TOOL_BOX)->trigger();  // a tool step marks the document modified
  ASSERT_TRUE(fixtures::TitleSaysModified(frame));
  answer = QMessageBox::Cancel;
  drop();
  EXPECT_EQ(asked, QStringList({QString::fromUtf8("無題")}));
  EXPECT_TRUE(frame.Document().PathName().isEmpty());
  EXPECT_EQ(theScene.m_steps.size(), 2u);

  answer = QMessageBox::Discard;
  drop();
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(frame.Document().PathName(), path);
  EXPECT_EQ(theScene.m_models[0].m_name, "Saved");
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
  // An opened document after start-up shows its list and the current step's panel at once.
  EXPECT_TRUE(fixtures::StepListWindow(frame)->isVisible());
  EXPECT_EQ(fixtures::StepListWindow(frame)->LineCount(), 3);
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelBox);
}

// ".." after a symbolic link to a folder leads to the parent of the folder the link points to,
// as the shell and the kernel take it, not back to the folder holding the link.
TEST_F(ShellTest, APathThroughALinkedFolderOpensTheFileTheSystemFinds) {
  ASSERT_TRUE(QDir(Path("")).mkpath("store/deep"));
  ASSERT_TRUE(QDir(Path("")).mkpath("work"));
  ASSERT_TRUE(QFile::link(Path("store/deep"), Path("work/link")));
  WriteDocument("store/a.velmar");
  const QString real = QFileInfo(Path("store/a.velmar")).canonicalFilePath();
  CMainFrame& frame = Start();
  answer = QMessageBox::Discard;
  // Dropped (a drop brings an absolute path), then from the recent list, then by the relative
  // path a command line gives, read in the folder that holds the link.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Path("work/link/../a.velmar"))});
  QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&frame, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent event(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&frame, &event);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_EQ(frame.Document().PathName(), real);
  EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("a.velmar - VelmarKestrin 1.0"));
  EXPECT_EQ(theScene.m_models[0].m_name, "Saved");
  ASSERT_FALSE(RecentFiles().Files().isEmpty());
  EXPECT_EQ(RecentFiles().Files().first(), real);

  frame.Action(ID_FILE_NEW)->trigger();
  ASSERT_TRUE(QDir::setCurrent(Path("work")));
  EXPECT_TRUE(frame.Document().OpenDocumentFile("link/../a.velmar"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_EQ(frame.Document().PathName(), real);
  EXPECT_EQ(RecentFiles().Files(), QStringList({real}));
  // The file's folder is the current one now: textures are found beside the document.
  EXPECT_EQ(QDir::currentPath(), QFileInfo(real).path());
}

TEST_F(ShellTest, MainWindowPictureShowsTheColumnsAndTheGrid) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  QCoreApplication::processEvents();
  QImage picture = frame.grab().toImage();
  QWidget* view = fixtures::Part<QWidget>(frame, "kestrinView");
  ASSERT_NE(view, nullptr);
  // The view clears with alpha 0, which a composed grab would show as see-through: take its
  // framebuffer as the screen shows it (alpha ignored) and lay it over the window's picture.
  QImage viewPicture =
      static_cast<QOpenGLWidget*>(view)->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
  viewPicture.reinterpretAsFormat(QImage::Format_RGB32);  // the same bytes, alpha ignored
  const QPoint topLeft = view->mapTo(&frame, QPoint(0, 0));
  {
    QPainter painter(&picture);
    painter.drawImage(QRect(topLeft, view->size()), viewPicture);
  }
  // Kept beside the build as a test artefact, for a person to look at.
  picture.save(fixtures::Artefact("main-window.png"));
  // The view's corner shows the background colour and the grid crosses its middle.
  EXPECT_EQ(QColor(viewPicture.pixel(2, 2)), QColor(30, 65, 90));
  int gridPixels = 0;
  for (int y = viewPicture.height() / 2; y < viewPicture.height(); ++y)
    for (int x = 0; x < viewPicture.width(); ++x) {
      const QColor c(viewPicture.pixel(x, y));
      if (c.green() > c.blue() && c.red() > 60) ++gridPixels;
    }
  EXPECT_GT(gridPixels, 200);
}
