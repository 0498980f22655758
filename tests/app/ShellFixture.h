#pragma once
// A main window started as the program starts it, with every question answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "app/KestrinApp.h"
#include "app/MainFrame.h"
#include "app/PropertyView.h"
#include "scene/Document.h"
#include "scene/StepLog.h"
#include "support/TestData.h"

namespace fixtures {

// Where a test keeps a picture for a person to look at: build/<name>/artifacts.
inline QString Artefact(const QString& name) {
  const QString folder = QString(KESTRIN_BINARY_DIR) + "/artifacts";
  QDir().mkpath(folder);
  return folder + "/" + name;
}

// A panel that counts the refreshes the frame asks of it.
class CountingPanel : public CPropertyView {
 public:
  using CPropertyView::CPropertyView;
  void OnInitialUpdate() override { ++initialUpdates; }
  void UpdateCenterEdits() override { ++centerUpdates; }
  void UpdatePositionEdits() override { ++positionUpdates; }
  void UpdateScaleEdits() override { ++scaleUpdates; }
  void UpdateDivisionEdits() override { ++divisionUpdates; }
  void UpdateRotationEdits() override { ++rotationUpdates; }
  void Clear() {
    initialUpdates = centerUpdates = positionUpdates = scaleUpdates = divisionUpdates = rotationUpdates = 0;
  }
  int initialUpdates = 0, centerUpdates = 0, positionUpdates = 0, scaleUpdates = 0, divisionUpdates = 0,
      rotationUpdates = 0;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_temp.isValid());
    // Settings, the desktop registration and the files of one test stay in its own folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_temp.filePath("config"));
    qputenv("XDG_DATA_HOME", m_temp.filePath("data").toUtf8());
    m_savedDirectory = QDir::currentPath();
  }
  void TearDown() override {
    m_frame.reset();
    QDir::setCurrent(m_savedDirectory);
  }

  FrameOptions Options() {
    FrameOptions options;
    options.makePanel = [](Panel panel, QWidget* parent) -> CPropertyView* { return new CountingPanel(panel, parent); };
    options.prompts.message = [this](QWidget*, const QString& text) { messages << text; };
    options.prompts.askToSave = [this](QWidget*, const QString& name) {
      asked << name;
      return answer;
    };
    options.prompts.fileName = [this](QWidget*, bool save, const QString&, int* filterIndex) {
      ++fileDialogs;
      lastDialogWasSave = save;
      if (filterIndex) *filterIndex = chosenFilter;
      return chosenPath;
    };
    return options;
  }

  CMainFrame& Start(const QStringList& arguments = {}) {
    m_frame = ProcessShellCommand(ParseCommandLine(arguments), Options());
    EXPECT_TRUE(m_frame);
    return *m_frame;
  }

  // The frame with the panels the program builds (the counting panels left out).
  CMainFrame& StartWithPanels() {
    FrameOptions options = Options();
    options.makePanel = nullptr;
    m_frame = ProcessShellCommand(ParseCommandLine({}), options);
    EXPECT_TRUE(m_frame);
    QApplication::setActiveWindow(m_frame.get());
    return *m_frame;
  }

  CountingPanel* Counting(Panel panel) { return static_cast<CountingPanel*>(m_frame->PanelView(panel)); }
  QString Path(const QString& name) { return m_temp.filePath(name); }

  // A document with three steps on the blank, sphere and box panels, current step `current`.
  QString WriteDocument(const QString& name, int current = 2) {
    CCentigrade scene;
    scene.m_models[0].m_name = "Saved";
    scene.m_steps = {COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""),
                     COperation(kStepSphereCommand, 8, 8, 0, "", kPanelSphere, ""),
                     COperation(kStepBoxCommand, 1, 1, 1, "", kPanelBox, "")};
    scene.m_currentStep = current;
    const QString path = Path(name);
    std::string error;
    EXPECT_TRUE(SaveDocumentFile(path.toStdString(), scene, &error)) << error;
    return path;
  }

  QTemporaryDir m_temp;
  QString m_savedDirectory;
  std::unique_ptr<CMainFrame> m_frame;
  QStringList messages;
  QStringList asked;
  QMessageBox::StandardButton answer = QMessageBox::Cancel;
  int fileDialogs = 0;
  bool lastDialogWasSave = false;
  int chosenFilter = 1;
  QString chosenPath;
};

// The test-data folder and one of its files as Qt paths (support/TestData.h has the rule).
inline QString TestDataDir() { return QString::fromStdString(TestDataFolder()); }
inline QString TestDataPath(const std::string& relative) { return QString::fromStdString(TestDataFile(relative)); }

}  // namespace fixtures
