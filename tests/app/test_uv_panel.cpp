// The UV mapping panel's widgets: what it shows, its radios and its fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "PanelParts.h"
#include "app/PanelFactory.h"
#include "app/panels/PanelKit.h"
#include "app/panels/UVPanel.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"
#include "tests/app/WidgetFocus.h"

using Group = panels::UVPanelActions::Group;

namespace {

using fixtures::Focus;
using fixtures::ShowActive;

// Each test starts from a UV mapping panel over a known plane: position (0,0,200), rotation
// (90,0,0), size 200 on every axis, with the move drag as the tool in force, so the panel's fields
// and radios have fixed values to compare against.
class UVPanelWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Steps recorded during the test go to the fixture's own list.
    fixtures::StartProgramLog(list);
    theStepLog.m_currentPanel = kPanelUVMapping;
    theScene.m_position = CVector(0, 0, 200);
    theScene.m_rotation = CVector(90, 0, 0);
    theScene.m_scale = CVector(200, 200, 200);
    theScene.m_toolMode = kStepUVMoveDrag;
  }
  // The global log must not keep pointing at the fixture's list once the fixture is destroyed.
  void TearDown() override { theStepLog.m_list = nullptr; }
  const COperation& Last() const { return theScene.m_steps.back(); }

  fixtures::FakeStepList list;
  kestrin::RecordingHost host;
  // Declared after host so the host is built first and outlives the scope that installs it.
  kestrin::ScopedHost scope{&host};
};

TEST_F(UVPanelWidgetTest, ShowsThePlaneAndActsOnRadiosAndFields) {
  QWidget parent;
  CPropertyView* view = CreatePropertyPanel(kPanelUVMapping, &parent);
  auto* panel = dynamic_cast<CUVPropertyView*>(view);
  ASSERT_NE(panel, nullptr);
  panel->OnInitialUpdate();
  const struct {
    Group group;
    int axis;
    const char* text;
  } shown[] = {{Group::Position, 0, "0.000000"}, {Group::Position, 2, "200.000000"},
               {Group::Rotation, 0, "90.000000"}, {Group::Size, 0, "200.000000"}, {Group::Size, 2, "200.000000"}};
  for (const auto& s : shown) EXPECT_EQ(panel->Field(s.group, s.axis)->text().toStdString(), s.text);
  // The plane's size has only X and Z fields, so asking for axis 1 yields null.
  EXPECT_EQ(panel->Field(Group::Size, 1), nullptr) << "the plane's size has no Y";
  EXPECT_EQ(parts::Choice(panel), 0);

  // The parent is shown and made active so the mouse clicks and focus changes below reach the
  // panel's widgets.
  ShowActive(&parent);
  const size_t steps = theScene.m_steps.size();
  QTest::mouseClick(parts::Radio(panel, 1), Qt::LeftButton);
  EXPECT_EQ(theScene.m_toolMode, kStepUVRotateDrag);
  ASSERT_EQ(theScene.m_steps.size(), steps + 1);
  EXPECT_EQ(Last().m_type, kStepUVRotateCommand);

  QLineEdit* sizeZ = panel->Field(Group::Size, 2);
  Focus(sizeZ);
  sizeZ->setText(QStringLiteral("100"));
  Focus(panel->Field(Group::Position, 0));
  // Moving focus away commits the typed size: the tool switches to the size drag and one step
  // records the new Z (100) in m_param3 and the size before the edit as text.
  EXPECT_EQ(theScene.m_toolMode, kStepUVSizeDrag);
  EXPECT_EQ(theScene.m_scale.m_z, 100);
  EXPECT_EQ(Last().m_type, kStepUVSizeZ);
  EXPECT_EQ(Last().m_param3, 100);
  EXPECT_EQ(Last().m_text, "200.000000,200.000000,200.000000");
  EXPECT_EQ(parts::Choice(panel), 1) << "a field does not move the radios";

  // A drag changes the plane; the view asks the panel to show it again.
  theScene.m_rotation.m_y = 30;
  panel->UpdateRotationEdits();
  EXPECT_EQ(panel->Field(Group::Rotation, 1)->text().toStdString(), "30.000000");
  // Position X still holds focus from the earlier step, so it is committed here rather than left
  // pending after the test.
  panelkit::CommitFocusedField();
}

}  // namespace
