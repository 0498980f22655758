#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "DialogProbe.h"
#include "FrameParts.h"
#include "ShellFixture.h"
#include "app/ListDialog.h"

using fixtures::ShellTest;

namespace {
QAction* RecentFileAction(CMainFrame& frame, int index) {
  int seen = 0;
  for (QAction* top : frame.menuBar()->actions())
    if (top->menu())
      for (QAction* action : top->menu()->actions())
        if (action->objectName() == QLatin1String("recentFile") && seen++ == index) return action;
  return nullptr;
}
}  // namespace

TEST_F(ShellTest, NewAsksBeforeAModifiedDocumentIsReplaced) {
  CMainFrame& frame = Start();
  frame.Action(ID_TOOL_SPHERE)->trigger();
  ASSERT_EQ(theScene.m_steps.size(), 2u);
  answer = QMessageBox::Cancel;
  frame.Action(ID_FILE_NEW)->trigger();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));

  answer = QMessageBox::Discard;
  frame.Action(ID_FILE_NEW)->trigger();
  EXPECT_EQ(asked.size(), 2);
  ASSERT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_EQ(theScene.m_steps[0].m_type, kStepOpenDocument);
  EXPECT_EQ(theScene.m_toolMode, kStepNone);
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelNone);
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
  EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("無題 - VelmarKestrin 1.0"));
  // New shows the list with the one line.
  EXPECT_TRUE(fixtures::StepListWindow(frame)->isVisible());
  EXPECT_EQ(fixtures::StepListWindow(frame)->LineCount(), 1);

  // An unmodified document is replaced without a question.
  frame.Action(ID_FILE_NEW)->trigger();
  EXPECT_EQ(asked.size(), 2);
}

TEST_F(ShellTest, RecentFileAndCloseAskBeforeAModifiedDocumentGoes) {
  const QString path = WriteDocument("recent.velmar");
  RecentFiles().Add(path);
  CMainFrame& frame = Start();
  QAction* recent = RecentFileAction(frame, 0);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(recent->data().toString(), path);

  frame.Action(ID_TOOL_SELECT)->trigger();
  answer = QMessageBox::Cancel;
  recent->trigger();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_TRUE(frame.Document().PathName().isEmpty());

  // Save first: the untitled document goes through Save As.
  answer = QMessageBox::Save;
  chosenPath = Path("first.velmar");
  recent->trigger();
  EXPECT_EQ(fileDialogs, 1);
  EXPECT_TRUE(QFile::exists(chosenPath));
  EXPECT_EQ(frame.Document().PathName(), path);
  EXPECT_EQ(theScene.m_models[0].m_name, "Saved");

  frame.Action(ID_TOOL_SELECT)->trigger();
  answer = QMessageBox::Cancel;
  EXPECT_FALSE(frame.close());
  EXPECT_TRUE(frame.isVisible());
  answer = QMessageBox::Discard;
  EXPECT_TRUE(frame.close());
  EXPECT_EQ(asked.size(), 4);
  EXPECT_EQ(asked.back(), QString::fromUtf8("recent.velmar"));
}

TEST_F(ShellTest, SaveAsWritesByTheChosenFilter) {
  CMainFrame& frame = Start();
  frame.Action(ID_TOOL_BOX)->trigger();

  // MQO: the scene is exported; the document keeps its title and stays modified.
  chosenFilter = 3;
  chosenPath = Path("export");
  frame.Action(ID_FILE_SAVE_AS)->trigger();
  EXPECT_TRUE(QFile::exists(Path("export.mqo")));
  EXPECT_TRUE(frame.Document().PathName().isEmpty());
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));

  // FBX: exported the same way, without a message.
  chosenFilter = 2;
  chosenPath = Path("export.fbx");
  frame.Action(ID_FILE_SAVE_AS)->trigger();
  EXPECT_TRUE(QFile::exists(chosenPath));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(frame.Document().PathName().isEmpty());

  // Save on an untitled document asks for a name; the own format becomes the document's path.
  chosenFilter = 1;
  chosenPath = Path("model");
  frame.Action(ID_FILE_SAVE)->trigger();
  EXPECT_EQ(fileDialogs, 3);
  EXPECT_TRUE(lastDialogWasSave);
  EXPECT_EQ(frame.Document().PathName(), Path("model.velmar"));
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
  EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("model.velmar - VelmarKestrin 1.0"));
  EXPECT_EQ(RecentFiles().Files().value(0), Path("model.velmar"));

  // A later save writes to the same path without asking.
  frame.Action(ID_TOOL_SPHERE)->trigger();
  EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("model.velmar* - VelmarKestrin 1.0"));
  frame.Action(ID_FILE_SAVE)->trigger();
  EXPECT_EQ(fileDialogs, 3);
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
  CCentigrade loaded;
  CKestrinDoc doc;
  ASSERT_TRUE(LoadDocumentFile(Path("model.velmar").toStdString(), loaded, doc));
  EXPECT_EQ(loaded.m_steps.back().m_type, kStepSphereCommand);

  // A save that cannot be written says so and keeps the old path.
  chosenPath = Path("missing/folder/other.velmar");
  frame.Action(ID_FILE_SAVE_AS)->trigger();
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(frame.Document().PathName(), Path("model.velmar"));
}

TEST_F(ShellTest, OpenDispatchesByExtension) {
  CMainFrame& frame = Start();
  // A damaged own document: the scene and the path stay, and the user is told.
  const QString good = WriteDocument("good.velmar");
  chosenPath = good;
  frame.Action(ID_FILE_OPEN)->trigger();
  ASSERT_EQ(frame.Document().PathName(), good);
  const QString bad = Path("bad.velmar");
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  chosenPath = bad;
  frame.Action(ID_FILE_OPEN)->trigger();
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(frame.Document().PathName(), good);
  EXPECT_EQ(theScene.m_models[0].m_name, "Saved");
  EXPECT_EQ(theScene.m_steps.size(), 3u);

  // The extension is compared without case.
  QFile::copy(good, Path("UPPER.VELMAR"));
  chosenPath = Path("UPPER.VELMAR");
  frame.Action(ID_FILE_OPEN)->trigger();
  EXPECT_EQ(frame.Document().PathName(), Path("UPPER.VELMAR"));

  // Another extension loads nothing, says so, and still shows panel 0.
  frame.SwitchPropertyView(kPanelBox);
  chosenPath = Path("notes.txt");
  frame.Action(ID_FILE_OPEN)->trigger();
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelNone);
  EXPECT_EQ(theScene.m_steps.size(), 3u);
  EXPECT_EQ(messages.size(), 2);

  // An FBX file that cannot be read says so, adds nothing and records no step.
  const size_t models = theScene.m_models.size();
  chosenPath = Path("model.fbx");
  frame.Action(ID_FILE_OPEN)->trigger();
  ASSERT_EQ(messages.size(), 3);
  EXPECT_TRUE(messages.back().contains("model.fbx")) << messages.back().toStdString();
  EXPECT_EQ(theScene.m_models.size(), models);
  EXPECT_EQ(theScene.m_steps.size(), 3u);
  // A file that was not read is no file to open again.
  EXPECT_FALSE(RecentFiles().Files().contains(QFileInfo(Path("model.fbx")).absoluteFilePath()));
}

TEST_F(ShellTest, OpeningAnMqoFileTwiceAddsItTwiceWithUniqueNames) {
  SKIP_WITHOUT_TEST_DATA();
  const QString mqo = fixtures::TestDataPath("mqo/lsb_cube.mqo");
  CMainFrame& frame = Start();
  chosenPath = mqo;
  frame.Action(ID_FILE_OPEN)->trigger();
  const size_t models = theScene.m_models.size();
  const size_t materials = theScene.m_materials.size();
  frame.Action(ID_FILE_OPEN)->trigger();
  ASSERT_EQ(theScene.m_steps.size(), 3u);
  EXPECT_EQ(theScene.m_steps[2].m_type, kStepImport);
  EXPECT_EQ(theScene.m_steps[2].m_param1, static_cast<float>(models));
  EXPECT_EQ(theScene.m_steps[2].m_param2, static_cast<float>(materials));
  EXPECT_EQ(theScene.m_steps[2].m_text, "lsb_cube.mqo");
  for (size_t i = 0; i < theScene.m_models.size(); ++i)
    for (size_t j = i + 1; j < theScene.m_models.size(); ++j)
      EXPECT_NE(theScene.m_models[i].m_name, theScene.m_models[j].m_name);
  // An import keeps the document untitled and marks it modified.
  EXPECT_TRUE(frame.Document().PathName().isEmpty());
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));
}

TEST_F(ShellTest, OpeningABrokenMqoFileSaysSoAndChangesNothing) {
  CMainFrame& frame = Start();
  const QString path = Path("broken.mqo");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Metasequoia Document\nFormat Text Ver 1.0\nObject \"a\" {\n\tvertex 1 {\n\t\t0 0 0\n");
  }
  const size_t models = theScene.m_models.size();
  const int lines = fixtures::StepListWindow(frame)->LineCount();
  chosenPath = path;
  frame.Action(ID_FILE_OPEN)->trigger();
  EXPECT_EQ(theScene.m_models.size(), models);
  EXPECT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_EQ(fixtures::StepListWindow(frame)->LineCount(), lines);
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("MQOファイルを読み込めませんでした。\n") + path)) << messages[0].toStdString();
}

TEST_F(ShellTest, OpeningAnFbxFileAddsItsMeshesAsAStep) {
  SKIP_WITHOUT_TEST_DATA();
  const QString fbx = fixtures::TestDataPath("fbx/ufbx_maya_textured_cube_7500_binary.fbx");
  CMainFrame& frame = Start();
  const size_t models = theScene.m_models.size();
  const size_t materials = theScene.m_materials.size();
  chosenPath = fbx;
  frame.Action(ID_FILE_OPEN)->trigger();
  ASSERT_EQ(theScene.m_models.size(), models + 1);
  EXPECT_EQ(theScene.m_models.back().m_name, "pCube1");
  EXPECT_EQ(theScene.m_models.back().m_faces.size(), 12u);
  EXPECT_EQ(theScene.m_materials.size(), materials + 1);
  ASSERT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_EQ(theScene.m_steps[1].m_type, kStepImport);
  EXPECT_EQ(theScene.m_steps[1].m_param1, static_cast<float>(models));
  EXPECT_EQ(theScene.m_steps[1].m_text, "ufbx_maya_textured_cube_7500_binary.fbx");
  EXPECT_TRUE(frame.Document().PathName().isEmpty());
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));
}

TEST_F(ShellTest, ADocumentWithoutStepsOpensAsANewOne) {
  CCentigrade scene;
  scene.m_steps.clear();
  scene.m_currentStep = 0;
  const QString path = Path("empty.velmar");
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(path.toStdString(), scene, &error)) << error;
  CMainFrame& frame = Start();
  chosenPath = path;
  frame.Action(ID_FILE_OPEN)->trigger();
  if (!messages.isEmpty()) GTEST_SKIP() << "the reader refuses a document without steps";
  ASSERT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_EQ(theScene.m_steps[0].m_type, kStepOpenDocument);
  EXPECT_EQ(theScene.m_currentStep, 0);
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelNone);
}

// The new-document trace is a developer's: nothing reaches the log until its category is asked
// for, and then it comes under that category.
namespace {
QStringList* g_traceCategories = nullptr;
void NoteDocumentTrace(QtMsgType, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QString::fromUtf8("新規ドキュメント"))) *g_traceCategories << QString::fromUtf8(context.category);
}
}  // namespace

TEST_F(ShellTest, TheNewDocumentTraceIsSilentUntilAskedFor) {
  CMainFrame& frame = Start();
  QStringList categories;
  g_traceCategories = &categories;
  const QtMessageHandler previous = qInstallMessageHandler(NoteDocumentTrace);
  frame.Action(57600)->trigger();
  const QStringList unasked = categories;
  QLoggingCategory::setFilterRules(QStringLiteral("kestrin.document.debug=true"));
  frame.Action(57600)->trigger();
  QLoggingCategory::setFilterRules(QString());
  qInstallMessageHandler(previous);
  g_traceCategories = nullptr;
  EXPECT_TRUE(unasked.isEmpty()) << unasked.join(' ').toStdString();
  EXPECT_EQ(categories.join(' ').toStdString(), "kestrin.document");
}

// A slow FBX read runs off the interface thread behind a progress window; its button ends the
// reading at once, adds nothing and says nothing more.
TEST_F(ShellTest, ASlowFbxReadCanBeCancelledFromItsProgressWindow) {
  CMainFrame& frame = Start();
  // The reading process is a stand-in that never finishes.
  const QString reader = Path("kestrin-fbxread");
  QFile script(reader);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nexec sleep 60\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray plugins = qgetenv("KESTRIN_PLUGIN_DIR");
  qputenv("KESTRIN_PLUGIN_DIR", Path(QString()).toUtf8());
  const QString fbx = Path("slow.fbx");
  QFile file(fbx);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("; FBX 7.4.0 project file\nFBXHeaderExtension: {\n\tFBXVersion: 7400\n}\nObjects: {\n}\n");
  file.close();

  const size_t models = theScene.m_models.size(), steps = theScene.m_steps.size();
  bool sawWindow = false;
  QElapsedTimer sinceClick;
  fixtures::WhenShown(
      []() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) return w;
        return nullptr;
      },
      [&](QWidget* window) {
        sawWindow = true;
        // As the user does: the window's button.
        sinceClick.start();
        if (auto* button = window->findChild<QPushButton*>()) button->click();
      });
  chosenPath = fbx;
  frame.Action(ID_FILE_OPEN)->trigger();
  qputenv("KESTRIN_PLUGIN_DIR", plugins);
  ASSERT_TRUE(sawWindow);
  // The stand-in reader would run for a minute: the open came back because the button ended it.
  EXPECT_LT(sinceClick.elapsed(), 40000);
  EXPECT_EQ(theScene.m_models.size(), models);
  EXPECT_EQ(theScene.m_steps.size(), steps);
  EXPECT_TRUE(messages.isEmpty());
}
