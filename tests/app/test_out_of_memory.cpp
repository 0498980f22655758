// Running out of memory in an edit or while opening a file: a message, and the program and
// its document go on.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "PanelParts.h"
#include "ShellFixture.h"
#include "app/panels/FaceToolPanels.h"
#include "app/panels/PanelKit.h"
#include "scene/Scene.h"
#include "tests/support/FailingAllocations.h"  // this program's operator new
#include "tests/support/Fixtures.h"
#include "support/Waiting.h"

namespace {

using fixtures::ShellTest;

TEST_F(ShellTest, AnEditThatRunsOutOfMemoryIsSaidAndTheProgramGoesOn) {
  CMainFrame& frame = StartWithPanels();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  CModel grid = fixtures::Grid(256, 256);  // a quarter of a million quads after one step
  grid.m_subdivisionLevel = 2;
  theScene.m_models = {grid};
  theScene.m_currentModel = 0;
  frame.SwitchPropertyView(kPanelFreeze);
  auto* panel = dynamic_cast<CFaceToolPropertyView*>(frame.PanelView(kPanelFreeze));
  ASSERT_NE(panel, nullptr);
  QAbstractButton* freezeCurrent = parts::Radio(panel, 0);
  ASSERT_NE(freezeCurrent, nullptr);
  ASSERT_TRUE(freezeCurrent->isVisible());

  {
    // The click goes through the program's event delivery, as a user's does.
    fixtures::FailLargeAllocations fail(1 << 20);
    QTest::mouseClick(freezeCurrent, Qt::LeftButton);
  }
  ASSERT_EQ(messages, QStringList{QString::fromUtf8("メモリが足りないため、操作を完了できませんでした。")});
  const CModel& model = theScene.m_models[0];
  EXPECT_EQ(model.m_faces.size(), grid.m_faces.size()) << "the model is as it was";
  EXPECT_EQ(model.m_subdivisionLevel, 2);

  // With the memory back, the same click freezes.
  QTest::mouseClick(parts::Radio(panel, 1), Qt::LeftButton);
  QTest::mouseClick(freezeCurrent, Qt::LeftButton);
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(theScene.m_models[0].m_subdivisionLevel, 0);
  EXPECT_EQ(theScene.m_models[0].m_faces.size(), grid.m_faces.size() * 5);
}

// A panel whose refresh runs out of memory while the test says so.
class ShortOfMemoryPanel : public fixtures::CountingPanel {
 public:
  using CountingPanel::CountingPanel;
  void OnInitialUpdate() override {
    Fail();
    CountingPanel::OnInitialUpdate();
  }
  void UpdatePositionEdits() override {
    Fail();
    CountingPanel::UpdatePositionEdits();
  }
  static inline bool s_failing = false;

 private:
  static void Fail() {
    if (s_failing) throw std::bad_alloc();
  }
};

TEST_F(ShellTest, ADocumentOpenThatRunsOutOfMemoryIsSaidAndKeepsWhatWasRead) {
  FrameOptions options = Options();
  options.makePanel = [](Panel panel, QWidget* parent) -> CPropertyView* {
    return new ShortOfMemoryPanel(panel, parent);
  };
  m_frame = ProcessShellCommand(ParseCommandLine({}), options);
  ASSERT_TRUE(m_frame);
  const QString path = WriteDocument("saved.velmar");
  ShortOfMemoryPanel::s_failing = true;
  bool opened = false;
  EXPECT_NO_THROW(opened = m_frame->Document().OpenDocumentFile(path));
  ShortOfMemoryPanel::s_failing = false;
  EXPECT_TRUE(opened) << "the document had replaced the scene when memory ran out";
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("メモリが足りないため、ファイルを開けませんでした。")));
  EXPECT_EQ(m_frame->Document().PathName(), QFileInfo(path).absoluteFilePath());
  EXPECT_EQ(theScene.m_models[0].m_name, "Saved");
}

}  // namespace
