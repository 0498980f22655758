// The program started as a user starts it from a terminal: its own process, in a folder of the
// test's, on the test's X display. Skipped where there is no X display or no xdotool.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>

#include "ShellFixture.h"
#include "scene/Document.h"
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

  // The title of the program's main window as the X server holds it; empty while there is none.
  QString MainTitle() const {
    const QString pid = QString::number(m_program.processId());
    for (const QString& window :
         RunTool("xdotool", {"search", "--pid", pid, "--name", "VelmarKestrin 1\\.0$"}).split('\n', Qt::SkipEmptyParts))
      if (const QString title = RunTool("xdotool", {"getwindowname", window}).trimmed(); !title.isEmpty()) return title;
    return QString();
  }

  QString Path(const QString& name) const { return m_temp.filePath(name); }

  QTemporaryDir m_temp;
  QProcess m_program;
};

}  // namespace

TEST_F(StartedProgram, ARelativePathOpensTheFileInTheFolderItWasStartedIn) {
  const QString data = fixtures::TestDataDir();
  if (!QFile::exists(data + "/mqo/psc_torus.mqo") || !QFile::exists(data + "/fbx/assimp_phong_cube.fbx"))
    GTEST_SKIP() << "no test data at " << data.toStdString();
  ASSERT_TRUE(QDir(m_temp.path()).mkpath("sub"));
  CCentigrade scene;
  scene.m_models[0].m_name = "Saved";
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(Path("sub/name.velmar").toStdString(), scene, &error)) << error;
  ASSERT_TRUE(QFile::copy(data + "/mqo/psc_torus.mqo", Path("sub/name.mqo")));
  ASSERT_TRUE(QFile::copy(data + "/fbx/assimp_phong_cube.fbx", Path("sub/name.fbx")));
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
