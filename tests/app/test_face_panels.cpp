// The face-tool and freeze panels as widgets, and the edit menu's cut, copy and paste in the
// program's frame.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "PanelParts.h"
#include "ShellFixture.h"
#include "app/panels/FaceToolPanels.h"
#include "app/panels/PanelKit.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"

namespace {

// The caption of the panel's group box, which names what the panel does.
QString Caption(const QWidget* panel) {
  const auto* group = panel->findChild<QGroupBox*>();
  return group ? group->title() : QString();
}

// Clicks the radio of `index`, which must be there.
void Click(const QWidget* panel, int index) {
  QAbstractButton* radio = parts::Radio(panel, index);
  ASSERT_NE(radio, nullptr) << index;
  radio->click();
}

// Each test starts from the program's step log on a fake list, with two materials and the second
// current, and the host's modified flag cleared. TearDown sets theStepLog.m_list back to null, so
// the global log keeps no pointer to this fixture's list once the fixture is destroyed.
class FacePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::StartProgramLog(list);
    theScene.m_materials.resize(2);
    theScene.m_currentMaterial = 1;
    host.modified = false;
  }
  void TearDown() override { theStepLog.m_list = nullptr; }
  const COperation& Last() const { return theScene.m_steps.back(); }
  size_t StepCount() const { return theScene.m_steps.size(); }

  fixtures::FakeStepList list;
  kestrin::RecordingHost host;
  // Declared after `host`, so it is destroyed first and `host` outlives the scope that installed
  // it.
  kestrin::ScopedHost scope{&host};
};

}  // namespace

// For every panel in the table, each radio is checked for its text, its object name (the control
// number) and the step it records, with the panel it records and the tool mode it leaves.
TEST_F(FacePanelTest, EveryRadioRecordsItsStepWithItsPanelAndMode) {
  for (const panels::RadioPanelSpec& spec : panels::RadioPanels()) {
    CFaceToolPropertyView panel(spec.m_panel);
    SCOPED_TRACE(spec.m_className);
    EXPECT_EQ(Caption(&panel), QString::fromUtf8(spec.m_caption));
    for (const panels::RadioControl* c : panels::RadioControlsOf(spec.m_panel)) {
      SCOPED_TRACE(c->m_text);
      theStepLog.m_currentPanel = spec.m_panel;
      // A known mode before each click shows which radios leave the mode alone. A control whose
      // m_toolMode is kStepNone must leave StepFromNumber(7) in place; any other control must set
      // its own mode.
      theScene.m_toolMode = StepFromNumber(7);
      QAbstractButton* radio = parts::Radio(&panel, c->m_index);
      ASSERT_NE(radio, nullptr);
      EXPECT_EQ(radio->text(), QString::fromUtf8(c->m_text));
      EXPECT_EQ(radio->objectName(), QString::number(c->m_control));
      // A second click on the chosen radio acts again.
      for (int click = 0; click < 2; ++click) {
        // Each click, the first and the repeated one alike, must add exactly one step and leave
        // this radio chosen.
        const size_t steps = StepCount();
        radio->click();
        ASSERT_EQ(StepCount(), steps + 1);
        EXPECT_EQ(Last().m_type, c->m_step);
        EXPECT_EQ(Last().m_panel, spec.m_panel);
        EXPECT_EQ(theScene.m_toolMode, c->m_toolMode != kStepNone ? c->m_toolMode : StepFromNumber(7));
        EXPECT_EQ(parts::Choice(&panel), c->m_index);
      }
    }
  }
}

// Radios are clicked first so that OnInitialUpdate must choose again rather than merely keep what
// was shown. Knife goes back to radio 0, mirror to none (-1), and diagonal keeps radio 3 under
// mode 511. The polygon panel is shown with two vertices per face.
TEST_F(FacePanelTest, ShowingAPanelChoosesItsRadioByItsRule) {
  CFaceToolPropertyView knife(kPanelKnife), mirror(kPanelMirror), diagonal(kPanelDiagonal), polygon(kPanelPolygon);
  Click(&knife, 2);
  Click(&mirror, 1);
  Click(&diagonal, 3);  // tool mode 511
  theScene.m_verticesPerFace = 2;
  for (CFaceToolPropertyView* panel : {&knife, &mirror, &diagonal, &polygon}) panel->OnInitialUpdate();
  EXPECT_EQ(parts::Choice(&knife), 0);
  EXPECT_EQ(parts::Choice(&mirror), -1);
  EXPECT_EQ(parts::Choice(&diagonal), 3) << "511 keeps the radio chosen before";
  EXPECT_EQ(parts::Choice(&polygon), 0);
  // With the swap-diagonal mode current, showing the diagonal panel again moves its choice to
  // radio 1.
  theScene.m_toolMode = kStepSwapDiagonalClick;
  diagonal.OnInitialUpdate();
  EXPECT_EQ(parts::Choice(&diagonal), 1);

  // The polygon panel's back button is shown disabled, and the knife panel has no such button at
  // all.
  const QPushButton* back = parts::Button(&polygon, panels::kPolygonBackText);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->isEnabled());
  EXPECT_EQ(parts::Button(&knife, panels::kPolygonBackText), nullptr);
}

// With no current model (-1), radio 0 records nothing, while radio 1 still records kStepFreezeAll.
TEST_F(FacePanelTest, FreezeRadioWithNoCurrentModelRecordsNothing) {
  CFaceToolPropertyView freeze(kPanelFreeze);
  theScene.m_currentModel = -1;
  const size_t steps = StepCount();
  Click(&freeze, 0);
  EXPECT_EQ(StepCount(), steps);
  Click(&freeze, 1);
  EXPECT_EQ(Last().m_type, kStepFreezeAll);
}

TEST_F(FacePanelTest, PanelsFitTheColumn) {
  // Each panel is built under a parent, and both the panel's width and every child's right edge
  // are held to the column width.
  QWidget parent;
  for (const panels::RadioPanelSpec& spec : panels::RadioPanels()) {
    CFaceToolPropertyView panel(spec.m_panel, &parent);
    EXPECT_LE(panel.width(), panelkit::kPanelColumnWidth) << spec.m_className;
    for (QWidget* child : panel.findChildren<QWidget*>())
      EXPECT_LE(child->geometry().right(), panelkit::kPanelColumnWidth) << spec.m_className;
  }
}

// ---- the frame ----

using fixtures::ShellTest;

TEST_F(ShellTest, CutCopyAndPasteRecordTheirStepsThroughTheFrame) {
  FrameOptions options = Options();
  // A null makePanel makes the frame build the program's own panels, so the panel checks further
  // down see the real widgets.
  options.makePanel = nullptr;  // the program's own panels
  m_frame = ProcessShellCommand(ParseCommandLine({}), options);
  ASSERT_TRUE(m_frame);
  CMainFrame& frame = *m_frame;
  for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) EXPECT_TRUE(frame.Action(id)->isEnabled()) << id;

  CModel& model = theScene.m_models[0];
  // The model gets one selected quad, so that copy has something to take.
  model.m_vertices = {CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0)};
  CFace face;
  face.SetVertices({0, 1, 2, 3});
  face.m_isSelected = true;
  model.m_faces = {face};
  const size_t steps = theScene.m_steps.size();
  // Copy, paste and cut each record one step, in this order. Paste adds a second model named
  // Model2, and cut then removes the pasted face, which is still selected.
  frame.Action(ID_EDIT_COPY)->trigger();
  frame.Action(ID_EDIT_PASTE)->trigger();
  frame.Action(ID_EDIT_CUT)->trigger();
  ASSERT_EQ(theScene.m_steps.size(), steps + 3);
  EXPECT_EQ(theScene.m_steps[steps].m_type, kStepCopy);
  EXPECT_EQ(theScene.m_steps[steps + 1].m_type, kStepPaste);
  EXPECT_EQ(theScene.m_steps[steps + 2].m_type, kStepCut);
  ASSERT_EQ(theScene.m_models.size(), 2u);
  EXPECT_EQ(theScene.m_models[1].m_name, "Model2");
  EXPECT_TRUE(theScene.m_models[1].m_faces[0].m_isRemoved) << "the pasted face was selected and cut";

  // The face-tool panels are the program's own: showing the knife panel chooses its first radio.
  frame.SwitchPropertyView(kPanelKnife);
  auto* knife = dynamic_cast<CFaceToolPropertyView*>(frame.PanelView(kPanelKnife));
  ASSERT_NE(knife, nullptr);
  EXPECT_EQ(parts::Choice(knife), 0);
  auto* freeze = dynamic_cast<CFaceToolPropertyView*>(frame.PanelView(kPanelFreeze));
  ASSERT_NE(freeze, nullptr);
  const panels::RadioPanelSpec* freezeSpec = panels::RadioPanelSpecFor(kPanelFreeze);
  ASSERT_NE(freezeSpec, nullptr);
  EXPECT_STREQ(freezeSpec->m_className, "COpenSubdivPropertyView");
  EXPECT_EQ(Caption(freeze), QString::fromUtf8(freezeSpec->m_caption));
  EXPECT_EQ(parts::Choice(freeze), -1);
  // The blank and range-select panels are empty: no controls at all.
  for (Panel empty : {kPanelNone, kPanelRangeSelect}) {
    ASSERT_NE(frame.PanelView(empty), nullptr);
    EXPECT_TRUE(frame.PanelView(empty)->findChildren<QWidget*>().isEmpty()) << empty;
  }
}
