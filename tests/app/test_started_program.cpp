// The program started as a user starts it from a terminal: its own process, in a folder of the
// test's, on the test's X display. Skipped where there is no X display or no xdotool.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <utility>

#include "ShellFixture.h"
#include "scene/Document.h"
#include "support/Fixtures.h"
#include "support/Waiting.h"

namespace {

QString RunTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(QStandardPaths::findExecutable(tool), arguments);
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

class StartedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("DISPLAY"))
      GTEST_SKIP() << "needs an X display";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(m_temp.isValid());
  }
  void TearDown() override { Stop(); }

  void Stop() {
    if (m_program.state() == QProcess::NotRunning) return;
    m_program.kill();
    m_program.waitForFinished(10000);
  }

  // The environment the program is given: the test's display, settings and data of its own.
  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", m_temp.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", m_temp.filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    environment.remove("QT_SCALE_FACTOR");
    return environment;
  }

  void Start(const QStringList& arguments, const QProcessEnvironment& environment, const QString& folder) {
    m_program.setProcessEnvironment(environment);
    m_program.setWorkingDirectory(folder);
    m_program.start(QString(KESTRIN_BINARY_DIR) + "/bin/kestrin", arguments);
    ASSERT_TRUE(m_program.waitForStarted(fixtures::kWindowDeadlineMs));
  }

  // The program's main window as the X server names it: the shown window of its process that
  // carries the program's title; empty while there is none.
  QString MainWindow() const {
    const QString pid = QString::number(m_program.processId());
    return RunTool("xdotool", {"search", "--onlyvisible", "--pid", pid, "--name", "VelmarKestrin 1\\.0$"})
        .split('\n', Qt::SkipEmptyParts)
        .value(0);
  }

  // The title of the program's main window as the X server holds it; empty while there is none.
  QString MainTitle() const {
    const QString window = MainWindow();
    return window.isEmpty() ? QString() : RunTool("xdotool", {"getwindowname", window}).trimmed();
  }

  // The program's resident memory in MiB, from the system's page counts; -1 once it is gone.
  double ResidentMiB() const {
    QFile statm(QString("/proc/%1/statm").arg(m_program.processId()));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return -1;
    return fields[1].toDouble() * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
  }

  // Keys typed into the program's main window as a user types them, once it is shown; a modifier
  // the X server still holds down does not join them.
  void Type(const QString& keys) const {
    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = MainWindow()).isEmpty(); }, fixtures::kWindowDeadlineMs))
        << "the main window is not shown";
    RunTool("xdotool", {"windowfocus", "--sync", window});
    RunTool("xdotool", {"key", "--clearmodifiers", keys});
  }

  QString Path(const QString& name) const { return m_temp.filePath(name); }

  QTemporaryDir m_temp;
  QProcess m_program;
};

}  // namespace

TEST_F(StartedProgram, ARelativePathOpensTheFileInTheFolderItWasStartedIn) {
  SKIP_WITHOUT_TEST_DATA();
  ASSERT_TRUE(QDir(m_temp.path()).mkpath("sub"));
  CCentigrade scene;
  scene.m_models[0].m_name = "Saved";
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(Path("sub/name.velmar").toStdString(), scene, &error)) << error;
  ASSERT_TRUE(QFile::copy(fixtures::TestDataPath("mqo/psc_torus.mqo"), Path("sub/name.mqo")));
  ASSERT_TRUE(QFile::copy(fixtures::TestDataPath("fbx/assimp_phong_cube.fbx"), Path("sub/name.fbx")));
  // A document gives the window its name; an import marks the new document modified (a failed
  // one says so in a message box and leaves it as it was).
  const struct {
    const char* argument;
    const char* title;
  } cases[] = {
      {"sub/name.velmar", "name.velmar - VelmarKestrin 1.0"},
      {"sub/name.mqo", "無題* - VelmarKestrin 1.0"},
      {"sub/name.fbx", "無題* - VelmarKestrin 1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    Start({c.argument}, Environment(), m_temp.path());
    QString title;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (title = MainTitle()) == QString::fromUtf8(c.title); },
                                fixtures::kWindowDeadlineMs))
        << "the title is " << title.toStdString();
    Stop();
  }
}

// ".." after a symbolic link to a folder leads where the shell and the kernel take it: to the
// parent of the folder the link points to, not back to the folder holding the link.
TEST_F(StartedProgram, APathThroughALinkedFolderOpensTheFileTheShellFinds) {
  ASSERT_TRUE(QDir(m_temp.path()).mkpath("store/deep"));
  ASSERT_TRUE(QDir(m_temp.path()).mkpath("work"));
  ASSERT_TRUE(QFile::link(Path("store/deep"), Path("work/link")));
  CCentigrade scene;
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(Path("store/a.velmar").toStdString(), scene, &error)) << error;
  ASSERT_TRUE(QFile::exists(Path("work/link/../a.velmar")));
  Start({"link/../a.velmar"}, Environment(), Path("work"));
  QString title;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (title = MainTitle()) == QString::fromUtf8("a.velmar - VelmarKestrin 1.0"); }, fixtures::kWindowDeadlineMs))
      << "the title is " << title.toStdString();
  // Remembered by the path the system gives the file.
  const QSettings settings(Path("config/VelmarKestrin/Kestrin.conf"), QSettings::IniFormat);
  EXPECT_EQ(settings.value("Recent File List/File1").toString(), QFileInfo(Path("store/a.velmar")).canonicalFilePath());
}

// The heap keeps freed memory for reuse within a frame; a document that goes gives back what it
// held, so a large one replaced by a new one leaves the program near an empty window's size.
TEST_F(StartedProgram, ANewDocumentGivesBackTheMemoryOfTheLargeOneItReplaces) {
  QString title;
  const QString untitled = QString::fromUtf8("無題 - VelmarKestrin 1.0");
  Start({}, Environment(), m_temp.path());
  ASSERT_TRUE(QTest::qWaitFor([&] { return (title = MainTitle()) == untitled; }, fixtures::kWindowDeadlineMs)) << "the title is " << title.toStdString();
  // Settled once its first frames are drawn: two readings half a second apart agree.
  double empty = ResidentMiB();
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QTest::qWait(500);
    const double now = ResidentMiB();
    return std::abs(std::exchange(empty, now) - now) < 1;
  }, fixtures::kWindowDeadlineMs));
  Stop();

  {
    // About 500,000 quads: a few hundred MiB in the program, with the view's arrays.
    constexpr int kSide = 700;
    CCentigrade scene;
    CModel& model = scene.m_models[0];
    model = fixtures::Grid(kSide, kSide);
    model.AssignDefaultUVs();
    std::string error;
    ASSERT_TRUE(SaveDocumentFile(Path("large.velmar").toStdString(), scene, &error)) << error;
  }
  Start({Path("large.velmar")}, Environment(), m_temp.path());
  ASSERT_TRUE(QTest::qWaitFor([&] { return (title = MainTitle()) == QString::fromUtf8("large.velmar - VelmarKestrin 1.0"); },
                      4 * fixtures::kWindowDeadlineMs))
      << "the title is " << title.toStdString();
  // Drawn at least once: the view's arrays of the model are built by its first frame.
  double held = 0;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (held = ResidentMiB()) > empty + 150; }, 4 * fixtures::kWindowDeadlineMs))
      << "with the large document the program holds " << held << " MiB, an empty window " << empty << " MiB";

  Type("ctrl+n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return (title = MainTitle()) == untitled; }, fixtures::kWindowDeadlineMs)) << "the title is " << title.toStdString();
  double after = 0;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (after = ResidentMiB()) < empty + 100; }, 4 * fixtures::kWindowDeadlineMs))
      << "after New the program holds " << after << " MiB, an empty window " << empty << " MiB, with the document "
      << held << " MiB";
}

// The program adds nothing of its own to the environment of the processes it starts: the FBX
// reader here, replaced by a script that keeps the environment it was started with and the
// signals it was started ignoring (the program's quiet file-size signal must not pass on).
TEST_F(StartedProgram, TheFbxReaderGetsTheEnvironmentTheProgramWasGiven) {
  const QString readers = Path("readers");
  ASSERT_TRUE(QDir().mkpath(readers));
  const QString kept = readers + "/environment";
  {
    QFile script(readers + "/kestrin-fbxread");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The shell's own first environment, as the kernel gave it, not the shell's variables.
    script.write(QString("#!/bin/sh\ngrep '^SigIgn:' /proc/$$/status > '%1.ignored'\n"
                         "cat /proc/$$/environ > '%1.part' && mv '%1.part' '%1'\nexit 1\n")
                     .arg(kept)
                     .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  QFile model(Path("model.fbx"));
  ASSERT_TRUE(model.open(QIODevice::WriteOnly));
  model.write("Kaydara FBX Binary  ");
  model.close();

  QProcessEnvironment given = Environment();
  given.insert("KESTRIN_PLUGIN_DIR", readers);
  Start({Path("model.fbx")}, given, m_temp.path());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(kept); }, fixtures::kWindowDeadlineMs))
      << "the reader was not started";
  QFile file(kept);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList seen;
  for (const QByteArray& entry : file.readAll().split('\0'))
    if (!entry.isEmpty()) seen << QString::fromLocal8Bit(entry);
  const QStringList expected = given.toStringList();
  QStringList added, lost;
  for (const QString& entry : seen)
    if (!expected.contains(entry)) added << entry;
  for (const QString& entry : expected)
    if (!seen.contains(entry)) lost << entry;
  EXPECT_TRUE(added.isEmpty()) << "added: " << added.join(' ').toStdString();
  EXPECT_TRUE(lost.isEmpty()) << "lost: " << lost.join(' ').toStdString();

  QFile ignored(kept + ".ignored");
  ASSERT_TRUE(ignored.open(QIODevice::ReadOnly));
  bool ok = false;
  const qulonglong mask = ignored.readAll().mid(7).trimmed().toULongLong(&ok, 16);
  ASSERT_TRUE(ok);
  EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u) << "the reader was started ignoring SIGXFSZ";
}

// A lesson whose last step is a rotate drag, opened in the program: Ctrl+Z takes the drag back
// and Ctrl+S saves the document with the rotate tool in force (the tool the drag used, not the
// rotate command's step).
TEST_F(StartedProgram, UndoOfARotateDragLeavesTheRotateToolInTheSavedDocument) {
  CCentigrade scene;
  CModel& model = scene.m_models[0];
  for (const CVector& p : {CVector(0, 0, 0), CVector(100, 0, 0), CVector(100, 100, 0), CVector(0, 100, 0)})
    model.m_vertices.push_back(p);
  CFace face(0);
  face.SetVertices({0, 1, 2, 3});
  face.m_isSelected = true;
  face.SetAllEdgesSelected(true);
  model.m_faces.push_back(face);
  scene.m_steps.clear();
  scene.m_steps.emplace_back(kStepOpenDocument, 0, 0, 0, "", kPanelNone, "");
  scene.m_steps.emplace_back(kStepRotateCommand, 0, 0, 0, "", kPanelRotate, "");
  scene.m_steps.emplace_back(kStepRotateDrag, 0, 30, 0, "50.000000,50.000000,0.000000", kPanelRotate, "");
  for (size_t i = 1; i < scene.m_steps.size(); ++i) scene.m_steps[i].m_selectedFaces = {{0}};
  scene.m_currentStep = 2;
  scene.m_toolMode = kStepRotateDrag;
  const QString path = Path("lesson.velmar");
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(path.toStdString(), scene, &error)) << error;

  Start({path}, Environment(), m_temp.path());
  const QString title = QStringLiteral("lesson.velmar - VelmarKestrin 1.0");
  QString seen;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (seen = MainTitle()) == title; }, fixtures::kWindowDeadlineMs)) << "the title is " << seen.toStdString();
  Type("ctrl+z");
  EXPECT_TRUE(QTest::qWaitFor([&] { return (seen = MainTitle()) == QStringLiteral("lesson.velmar* - VelmarKestrin 1.0"); }, fixtures::kWindowDeadlineMs))
      << "the title is " << seen.toStdString();
  Type("ctrl+s");
  EXPECT_TRUE(QTest::qWaitFor([&] { return (seen = MainTitle()) == title; }, fixtures::kWindowDeadlineMs)) << "the title is " << seen.toStdString();
  Stop();

  CCentigrade saved;
  CKestrinDoc doc;
  ASSERT_TRUE(LoadDocumentFile(path.toStdString(), saved, doc, &error)) << error;
  EXPECT_EQ(saved.m_steps.size(), 2u);
  EXPECT_EQ(saved.m_toolMode, kStepRotateDrag);
}
