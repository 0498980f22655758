/*
 * Tests the panel kit's focus rules, its radio group, the form units and the panel factory, then
 * each kind of panel driven through its widgets, and then the panels inside the program's frame.
 * Every test works on the global theScene and theStepLog and reads the recorded steps from the
 * back of theScene.m_steps. PanelWidgetTest gives each test a fake step list and a recording host,
 * and FieldWindow supplies two watched fields and one plain field. The frame tests go through
 * ShellTest instead and order steps by their index.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "DialogProbe.h"
#include "FrameParts.h"
#include "PanelParts.h"
#include "ShellFixture.h"
#include "app/PanelFactory.h"
#include "app/panels/PanelKit.h"
#include "app/panels/PrimitivePanels.h"
#include "app/panels/SelectPanel.h"
#include "app/panels/TransformPanels.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"
#include "tests/app/WidgetFocus.h"

using panels::PrimitiveGroup;

namespace {

using fixtures::Focus;
using fixtures::ShowActive;

// The program's scene and log as a fresh document has them, with a fake step list.
class PanelWidgetTest : public ::testing::Test {
 protected:
  // Starting the log on the member list and clearing the modified flag means each later
  // EXPECT_TRUE(host.modified) can only pass through the test's own action.
  void SetUp() override {
    fixtures::StartProgramLog(list);
    host.modified = false;
  }
  void TearDown() override {
    // The list is a member that dies with the fixture, so the global log must drop it; the
    // model-list callback is reset so a lambda capturing a finished test's locals is never called.
    theStepLog.m_list = nullptr;
    panelkit::SetModelListChanged({});
  }
  // Callers use this only after a step has been recorded, because back() needs a non-empty vector.
  const COperation& Last() const { return theScene.m_steps.back(); }
  size_t StepCount() const { return theScene.m_steps.size(); }

  // Declaration order matters: scope is built after host and destroyed before it, so the previous
  // host comes back while host still exists.
  fixtures::FakeStepList list;
  kestrin::RecordingHost host;
  kestrin::ScopedHost scope{&host};
};

// A window with two watched fields and a plain one, for the focus rules.
struct FieldWindow {
  // Fields 0 and 1 each count into their own slot of acted; field 2 is unwatched and serves only
  // as somewhere to move the focus.
  FieldWindow() {
    auto* layout = new QVBoxLayout(&window);
    for (QLineEdit*& f : fields) {
      f = new QLineEdit(&window);
      layout->addWidget(f);
    }
    panelkit::WatchField(fields[0], [this](QLineEdit*) { ++acted[0]; });
    panelkit::WatchField(fields[1], [this](QLineEdit*) { ++acted[1]; });
  }
  QWidget window;
  // The fields are children of window, which owns and deletes them.
  QLineEdit* fields[3] = {};
  int acted[2] = {0, 0};
};

}  // namespace

// ---- the kit ----

TEST_F(PanelWidgetTest, KitFieldsActOnEveryLossOfFocusButNotForPopupsOrHiddenPanels) {
  FieldWindow w;
  ShowActive(&w.window);
  Focus(w.fields[0]);
  Focus(w.fields[2]);  // unchanged text: acts all the same
  EXPECT_EQ(w.acted[0], 1);
  Focus(w.fields[0]);
  Focus(w.fields[1]);
  Focus(w.fields[2]);
  // Trace: the second visit to field 0 brings acted[0] to 2, and leaving field 1 for field 2
  // brings acted[1] to 1.
  EXPECT_EQ(w.acted[0], 2);
  EXPECT_EQ(w.acted[1], 1);

  // A popup menu taking focus is not the user leaving the field.
  Focus(w.fields[0]);
  // The FocusOut is sent by hand with the popup reason, so field 0 keeps Qt's focus and a later
  // commit still finds it.
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(w.fields[0], &popup);
  EXPECT_EQ(w.acted[0], 2);

  // The frame commits the field before a command: it acts once and the visit ends.
  EXPECT_TRUE(panelkit::CommitFocusedField());
  // The commit acted on the focused field and moved the focus off it, so a second commit finds
  // nothing and returns false, and the later move to field 2 leaves the count at 3.
  EXPECT_EQ(w.acted[0], 3);
  EXPECT_FALSE(w.fields[0]->hasFocus());
  EXPECT_FALSE(panelkit::CommitFocusedField());
  Focus(w.fields[2]);
  EXPECT_EQ(w.acted[0], 3);

  // Closing the window: nothing acts.
  Focus(w.fields[1]);
  // Hiding the window takes the focus away without an action, and even a stray FocusOut sent
  // afterwards is ignored.
  w.window.hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.acted[1], 1);
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(w.fields[1], &out);
  EXPECT_EQ(w.acted[1], 1);
}

TEST_F(PanelWidgetTest, KitFieldOfAPanelHiddenInItsColumnNeverActs) {
  // As the frame's stack hides a panel: the focus moves on to a visible widget.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* other = new QLineEdit(&window);
  auto* panel = new QWidget(&window);
  auto* field = new QLineEdit(panel);
  layout->addWidget(other);
  layout->addWidget(panel);
  int acted = 0;
  panelkit::WatchField(field, [&](QLineEdit*) { ++acted; });
  ShowActive(&window);
  Focus(field);
  // The hide moves the focus to other without the watcher acting; after showing the panel again,
  // one ordinary visit gives exactly 1, which shows the watcher is still attached.
  panel->hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(field->hasFocus());
  EXPECT_EQ(acted, 0);
  EXPECT_FALSE(panelkit::CommitFocusedField());
  panel->show();
  Focus(field);
  Focus(other);
  EXPECT_EQ(acted, 1);
}

namespace {
// A host whose messages are real message boxes, closed by the test while they are open.
class BoxHost : public kestrin::RecordingHost {
 public:
  void ShowMessage(const std::string& text) override {
    // The text is recorded before exec blocks, so messages holds it even though the box stays open
    // until the test's modal callback closes it.
    RecordingHost::ShowMessage(text);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrin"), QString::fromStdString(text));
    box.exec();
  }
};
}  // namespace

TEST_F(PanelWidgetTest, KitFieldsNeverActWhileAMessageBoxIsOpen) {
  BoxHost boxHost;
  kestrin::ScopedHost boxScope(&boxHost);
  FieldWindow w;
  ShowActive(&w.window);
  Focus(w.fields[0]);
  bool closed = false;
  // The callback runs while the box is up; it delivers the field's focus loss to the box and
  // checks that a commit then finds no field to act on.
  fixtures::WhenModal([&](QWidget* box) {
    // The box has the focus now; the field lost it while the box opened.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.fields[0], &out);
    EXPECT_FALSE(panelkit::CommitFocusedField());
    box->close();
    closed = true;
  });
  // This call returns only after the callback has closed the box, so closed is already true on the
  // next line.
  kestrin::CurrentHost().ShowMessage("message");  // as the panels' actions show theirs
  EXPECT_TRUE(closed);
  EXPECT_EQ(boxHost.messages.size(), 1u);
  EXPECT_EQ(w.acted[0], 0);

  // A modal window of someone else: the same.
  QDialog dialog(&w.window);
  // An application-modal dialog that is not a message box has the same effect: the FocusOut sent
  // to field 0 leaves acted[0] at 0.
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(w.fields[0], &out);
  EXPECT_EQ(w.acted[0], 0);
}

TEST_F(PanelWidgetTest, KitRadioGroupActsOnEveryClickAndCanShowNone) {
  QWidget window;
  auto* a = new QRadioButton(QStringLiteral("a"), &window);
  auto* b = new QRadioButton(QStringLiteral("b"), &window);
  // The move keeps the two buttons from overlapping, so the clicks land on b.
  b->move(0, 30);
  panelkit::RadioGroup group(&window);
  group.AddButton(a, 0);
  group.AddButton(b, 1);
  std::vector<int> clicks;
  QObject::connect(&group, &panelkit::RadioGroup::clicked, [&](int i) { clicks.push_back(i); });
  ShowActive(&window);
  QTest::mouseClick(b, Qt::LeftButton);
  QTest::mouseClick(b, Qt::LeftButton);  // already chosen: acts again
  EXPECT_EQ(clicks, (std::vector<int>{1, 1}));
  // No button has id 4, so every button is unchecked and Choice reports -1; SetChoice(0) then
  // checks a again.
  group.SetChoice(4);
  EXPECT_EQ(parts::Choice(&group), -1);
  EXPECT_FALSE(a->isChecked());
  EXPECT_FALSE(b->isChecked());
  group.SetChoice(0);
  EXPECT_TRUE(a->isChecked());
}

TEST_F(PanelWidgetTest, FormsFitTheColumnAndTheFactoryBuildsItsPanels) {
  const panelkit::DialogUnits units = panelkit::PanelUnits();
  // Together these bound the unit conversion: 127 horizontal units fit the column, 126 are more
  // than 100 pixels, and 12 vertical units are more than 8 pixels.
  EXPECT_LE(units.X(127), panelkit::kPanelColumnWidth);
  EXPECT_GT(units.X(126), 100);
  EXPECT_GT(units.Y(12), 8);  // an edit line is taller than a few pixels
  QWidget parent;
  for (int number = 0; number < kPanelCount; ++number) {
    const Panel panel = PanelFromNumber(number);
    CPropertyView* view = CreatePropertyPanel(panel, &parent);
    // Only these two panels are expected to come back null from the factory; every other number
    // must give a view whose PanelIndex matches.
    const bool ours = panel != kPanelNone && panel != kPanelRangeSelect;  // plain empty panels
    EXPECT_EQ(view != nullptr, ours) << panel;
    if (!view) continue;
    EXPECT_EQ(view->PanelIndex(), panel);
    EXPECT_LE(view->width(), panelkit::kPanelColumnWidth) << panel;
    // geometry() is relative to each widget's own parent, so nested children are checked in their
    // parent's coordinates, not the view's.
    for (QWidget* child : view->findChildren<QWidget*>())
      EXPECT_LE(child->geometry().right(), panelkit::kPanelColumnWidth) << panel;
  }
}

// ---- primitive panels ----

TEST_F(PanelWidgetTest, LeavingAnUnchangedPrimitiveFieldRecordsAStep) {
  // Setting the current panel is what makes the recorded step carry kPanelSphere in m_panel.
  theStepLog.m_currentPanel = kPanelSphere;
  CBallPropertyView sphere;
  theScene.m_position = CVector(1, 2, 3);
  sphere.UpdatePositionEdits();
  QLineEdit* x = sphere.Field(PrimitiveGroup::Position, 0);
  // Position fields use six decimals, so 1 is shown as "1.000000".
  EXPECT_EQ(x->text(), QStringLiteral("1.000000"));
  ShowActive(&sphere);
  const size_t steps = StepCount();
  Focus(x);
  Focus(sphere.Field(PrimitiveGroup::Position, 1));
  // Leaving the field unchanged still records one MoveX step, whose text holds the whole position
  // "1.000000,2.000000,3.000000".
  ASSERT_EQ(StepCount(), steps + 1);
  EXPECT_EQ(Last().m_type, kStepSphereMoveX);
  EXPECT_FLOAT_EQ(Last().m_param1, 1);
  EXPECT_EQ(Last().m_text, "1.000000,2.000000,3.000000");
  EXPECT_EQ(Last().m_panel, kPanelSphere);
  EXPECT_TRUE(host.modified);
  // The focus was in the Y field from the line above, so moving back to x records MoveY, making
  // two steps in all.
  Focus(x);  // the Y field acts as well
  EXPECT_EQ(Last().m_type, kStepSphereMoveY);
  EXPECT_EQ(StepCount(), steps + 2);
}

TEST_F(PanelWidgetTest, AFieldOfAHiddenPanelNeverActs) {
  QWidget column;
  auto* layout = new QVBoxLayout(&column);
  auto* other = new QLineEdit(&column);
  auto* box = new CBoxPropertyView(&column);
  layout->addWidget(other);
  layout->addWidget(box);
  ShowActive(&column);
  QLineEdit* field = box->Field(PrimitiveGroup::Size, 0);
  Focus(field);
  field->setText(QStringLiteral("5"));
  const size_t steps = StepCount();
  box->hide();  // a switch that did not commit first: the edit is not applied
  QCoreApplication::processEvents();
  EXPECT_EQ(StepCount(), steps);
  // The scale is still 200 as it was, so the typed 5 was dropped along with the step.
  EXPECT_FLOAT_EQ(theScene.m_scale.m_x, 200);
  EXPECT_FALSE(panelkit::CommitFocusedField());
  EXPECT_EQ(StepCount(), steps);
}

TEST_F(PanelWidgetTest, DivisionFieldsShowTheCorrectedCount) {
  CBoxPropertyView box;
  ShowActive(&box);
  QLineEdit* field = box.Field(PrimitiveGroup::Divisions, 0);
  Focus(field);
  field->setText(QStringLiteral("0.5"));
  ASSERT_TRUE(panelkit::CommitFocusedField());
  // A division count of 0.5 is corrected to 1, and the field shows the corrected value rather than
  // the typed text.
  EXPECT_EQ(field->text(), QStringLiteral("1"));
  EXPECT_FLOAT_EQ(theScene.m_divisions.m_x, 1);
  EXPECT_EQ(Last().m_type, kStepBoxDivisionX);
  // Typing is digits only, as the division fields accept.
  Focus(field);
  field->clear();
  QTest::keyClicks(field, QStringLiteral("1a2.5"));
  // The field takes digits only, so "1a2.5" becomes "125" as it is typed.
  EXPECT_EQ(field->text(), QStringLiteral("125"));
}

TEST_F(PanelWidgetTest, CreateRoadOfTheSpherePanel) {
  // The sphere tool's state, as its command leaves it.
  theScene.m_toolMode = kStepSphereMove;
  theScene.m_divisions = CVector(8, 8, 0);
  theScene.m_scale = CVector(200, 200, 200);
  theStepLog.m_currentPanel = kPanelSphere;
  int listRefreshes = 0;
  // Counts model-list refreshes; a single create must refresh the list exactly once.
  panelkit::SetModelListChanged([&] { ++listRefreshes; });
  CBallPropertyView sphere;
  sphere.UpdatePositionEdits();
  sphere.UpdateScaleEdits();
  sphere.UpdateDivisionEdits();
  EXPECT_EQ(sphere.Field(PrimitiveGroup::Divisions, 0)->text(), QStringLiteral("8"));
  ShowActive(&sphere);
  ASSERT_EQ(theScene.m_models.size(), 1u);
  // The model index before the create is recorded as param1 of the create step.
  const int previous = theScene.m_currentModel;

  QLineEdit* centreX = sphere.Field(PrimitiveGroup::Position, 0);
  Focus(centreX);
  centreX->selectAll();
  QTest::keyClicks(centreX, QStringLiteral("10"));
  QLineEdit* around = sphere.Field(PrimitiveGroup::Divisions, 0);
  Focus(around);
  around->selectAll();
  QTest::keyClicks(around, QStringLiteral("12"));
  // Pressing the button takes the focus: the division field acts first.
  QTest::mouseClick(parts::Button(&sphere, "球作成"), Qt::LeftButton);

  EXPECT_FLOAT_EQ(theScene.m_position.m_x, 10);
  EXPECT_FLOAT_EQ(theScene.m_divisions.m_x, 12);
  ASSERT_EQ(theScene.m_models.size(), 2u);
  EXPECT_EQ(theScene.m_currentModel, 1);
  EXPECT_NE(theScene.m_models[1].m_name, theScene.m_models[0].m_name);
  // The new model has 12 vertices around times (8 + 1) from the other division count, which is
  // 108.
  EXPECT_EQ(theScene.m_models[1].m_vertices.size(), static_cast<size_t>(12 * (8 + 1)));
  EXPECT_EQ(theScene.m_toolMode, kStepSphereMove);
  EXPECT_EQ(listRefreshes, 1);
  const COperation& step = Last();
  EXPECT_EQ(step.m_type, kStepSphereCreate);
  EXPECT_FLOAT_EQ(step.m_param1, static_cast<float>(previous));
  EXPECT_EQ(step.m_text, "10.000000,0.000000,0.000000");
  EXPECT_EQ(step.m_panel, kPanelSphere);
  EXPECT_TRUE(host.modified);
  // The steps before it: the centre field (255) and the division field (264).
  const auto& steps = theScene.m_steps;
  ASSERT_GE(steps.size(), 3u);
  // The order of the last three steps is centre edit, division edit, create, so both fields
  // committed before the button acted.
  EXPECT_EQ(steps[steps.size() - 3].m_type, kStepSphereMoveX);
  EXPECT_EQ(steps[steps.size() - 2].m_type, kStepSphereDivisionX);

  // A second press: a second model at the same place, its name unique too.
  QTest::mouseClick(parts::Button(&sphere, "球作成"), Qt::LeftButton);
  ASSERT_EQ(theScene.m_models.size(), 3u);
  EXPECT_EQ(theScene.m_currentModel, 2);
  // param1 is now 1, the model index the first press had made current.
  EXPECT_FLOAT_EQ(Last().m_param1, 1);
  EXPECT_NE(theScene.m_models[2].m_name, theScene.m_models[1].m_name);
  EXPECT_NE(theScene.m_models[2].m_name, theScene.m_models[0].m_name);
}

TEST_F(PanelWidgetTest, PlaneOrientationRadiosRecordOnEveryClick) {
  CPlanePropertyView plane;
  theScene.m_planeOrientation = 2;
  // OnInitialUpdate reads orientation 2 from the scene and checks radio 2.
  plane.OnInitialUpdate();
  EXPECT_EQ(parts::Choice(&plane), 2);
  ShowActive(&plane);
  // The scene is changed to 0 without refreshing the panel, so the click records the new choice 1
  // in param1 and the scene's previous value 0 in param2; the second click sees 1 in param2.
  theScene.m_planeOrientation = 0;
  QAbstractButton* yx = parts::Radio(&plane, 1);
  ASSERT_NE(yx, nullptr);
  QTest::mouseClick(yx, Qt::LeftButton);
  EXPECT_EQ(Last().m_type, kStepPlaneOrientation);
  EXPECT_FLOAT_EQ(Last().m_param1, 1);
  EXPECT_FLOAT_EQ(Last().m_param2, 0);
  QTest::mouseClick(yx, Qt::LeftButton);
  EXPECT_FLOAT_EQ(Last().m_param1, 1);
  EXPECT_FLOAT_EQ(Last().m_param2, 1);
  theScene.m_planeOrientation = 7;  // no radio for it: left as shown
  plane.OnInitialUpdate();
  EXPECT_EQ(parts::Choice(&plane), 1);
}

// ---- move, rotate and scale panels ----

TEST_F(PanelWidgetTest, TransformFieldsShowTheirRestingTextsAfterActing) {
  CModel model;
  model.m_vertices = {CVector(1, 0, 0)};
  model.m_vertices[0].m_isSelected = true;
  theScene.m_models = {model};
  theScene.m_toolMode = kStepMoveDrag;
  theScene.m_position = CVector(0, 0, 0);

  CMovePropertyView move;
  // At rest the relative row shows "0" and the absolute row is empty.
  EXPECT_EQ(parts::Field(&move, 0, 1)->text(), QStringLiteral("0"));
  EXPECT_TRUE(parts::Field(&move, 1, 1)->text().isEmpty());
  ShowActive(&move);
  Focus(parts::Field(&move, 0, 1));
  parts::Field(&move, 0, 1)->setText(QStringLiteral("5"));
  Focus(parts::Field(&move, 1, 0));
  // After acting, the relative field goes back to "0" while the vertex's y has moved from 0 to 5.
  EXPECT_EQ(parts::Field(&move, 0, 1)->text(), QStringLiteral("0"));
  EXPECT_FLOAT_EQ(theScene.m_models[0].m_vertices[0].m_y, 5);
  EXPECT_EQ(Last().m_type, kStepMoveRelativeY);
  parts::Field(&move, 1, 0)->setText(QStringLiteral("-3"));
  ASSERT_TRUE(panelkit::CommitFocusedField());
  // The absolute field empties again once the vertex's x has been set to -3.
  EXPECT_TRUE(parts::Field(&move, 1, 0)->text().isEmpty());
  EXPECT_FLOAT_EQ(theScene.m_models[0].m_vertices[0].m_x, -3);
  EXPECT_EQ(Last().m_type, kStepMoveAbsoluteX);
  move.hide();

  theScene.m_position = CVector(-3, 0, 0);
  CRotatePropertyView rotate;
  // The rotate panel's centre shows the scene position set just before it was built.
  EXPECT_EQ(parts::Field(&rotate, 1, 0)->text(), QStringLiteral("-3.000000"));
  ShowActive(&rotate);
  Focus(parts::Field(&rotate, 1, 0));
  parts::Field(&rotate, 1, 0)->setText(QStringLiteral("0"));  // the centre: no step
  const size_t steps = StepCount();
  Focus(parts::Field(&rotate, 0, 2));
  // Changing the centre updates m_position but records no step.
  EXPECT_EQ(StepCount(), steps);
  EXPECT_FLOAT_EQ(theScene.m_position.m_x, 0);
  parts::Field(&rotate, 0, 2)->setText(QStringLiteral("90"));
  ASSERT_TRUE(panelkit::CommitFocusedField());
  // The angle field goes back to "0", and the rotate step's text is the new centre 0,0,0.
  EXPECT_EQ(parts::Field(&rotate, 0, 2)->text(), QStringLiteral("0"));
  EXPECT_EQ(Last().m_type, kStepRotateZ);
  EXPECT_EQ(Last().m_text, "0.000000,0.000000,0.000000");
  rotate.hide();

  CScalePropertyView scale;
  EXPECT_EQ(parts::Field(&scale, 0, 0)->text(), QStringLiteral("1"));
  ShowActive(&scale);
  Focus(parts::Field(&scale, 0, 0));
  parts::Field(&scale, 0, 0)->setText(QStringLiteral("-2"));
  const size_t before = StepCount();
  ASSERT_TRUE(panelkit::CommitFocusedField());
  EXPECT_EQ(parts::Field(&scale, 0, 0)->text(), QStringLiteral("1"));
  // A scale of -2 is refused: the field shows "1" again and no step is recorded.
  EXPECT_EQ(StepCount(), before);
}

// ---- select panel ----

TEST_F(PanelWidgetTest, SelectPanelRadiosAndButtons) {
  theStepLog.m_currentPanel = kPanelSelect;
  theScene.m_selectMode = kSelectNormal;
  CSelectPropertyView select;
  ShowActive(&select);
  EXPECT_EQ(parts::Choice(&select), 0);
  QAbstractButton* belt = parts::Radio(&select, 2);
  ASSERT_NE(belt, nullptr);
  QTest::mouseClick(belt, Qt::LeftButton);
  EXPECT_EQ(Last().m_type, kStepSelectBelt);
  EXPECT_FLOAT_EQ(Last().m_param1, 0);
  EXPECT_EQ(theScene.m_selectMode, kSelectBelt);
  // The second click on the same radio records again, and param1 changes from 0 to 2 because the
  // first click changed the mode.
  QTest::mouseClick(belt, Qt::LeftButton);
  EXPECT_FLOAT_EQ(Last().m_param1, 2);

  theScene.m_selectMode = kSelectNoRadio;  // an undone select-mode step can set it
  select.OnInitialUpdate();
  // A mode with no radio leaves every button unchecked.
  EXPECT_EQ(parts::Choice(&select), -1);
  QTest::mouseClick(parts::Radio(&select, 0), Qt::LeftButton);
  EXPECT_EQ(Last().m_type, kStepSelectNormal);
  EXPECT_FLOAT_EQ(Last().m_param1, 4);

  QTest::mouseClick(parts::Button(&select, "固定"), Qt::LeftButton);
  EXPECT_EQ(Last().m_type, kStepFixFaces);
  EXPECT_TRUE(theScene.m_selectionFixed);
  EXPECT_EQ(Last().m_panel, kPanelSelect);
}

// ---- the panels in the program's frame ----

namespace {

class PanelShellTest : public fixtures::ShellTest {
 protected:
  // The index of the last step of `type` (-1 for none).
  static int LastStepOf(StepType type) {
    // A signed index lets the loop end at -1 and also handles an empty step list.
    for (int i = static_cast<int>(theScene.m_steps.size()) - 1; i >= 0; --i)
      if (theScene.m_steps[static_cast<size_t>(i)].m_type == type) return i;
    return -1;
  }
};

}  // namespace

TEST_F(PanelShellTest, SphereRoadThroughTheFrame) {
  CMainFrame& frame = StartWithPanels();
  ASSERT_TRUE(frame.isActiveWindow());
  // Triggering the tool shows the sphere panel filled from the scene: 8 divisions and size
  // "200.000000".
  frame.Action(ID_TOOL_SPHERE)->trigger();  // the sphere tool
  auto* sphere = dynamic_cast<CPrimitivePropertyView*>(frame.PanelView(kPanelSphere));
  ASSERT_TRUE(sphere);
  ASSERT_TRUE(sphere->isVisible());
  EXPECT_EQ(sphere->Field(PrimitiveGroup::Divisions, 0)->text(), QStringLiteral("8"));
  EXPECT_EQ(sphere->Field(PrimitiveGroup::Size, 0)->text(), QStringLiteral("200.000000"));
  // Clearing the flag here means the later title check proves that the edits and the create marked
  // the document modified.
  frame.Document().SetModifiedFlag(false);

  QLineEdit* centreX = sphere->Field(PrimitiveGroup::Position, 0);
  Focus(centreX);
  centreX->setText(QStringLiteral("10"));
  QLineEdit* around = sphere->Field(PrimitiveGroup::Divisions, 0);
  Focus(around);
  around->setText(QStringLiteral("12"));
  const size_t models = theScene.m_models.size();
  const int previous = theScene.m_currentModel;
  QTest::mouseClick(parts::Button(sphere, "球作成"), Qt::LeftButton);

  ASSERT_EQ(theScene.m_models.size(), models + 1);
  EXPECT_EQ(theScene.m_currentModel, static_cast<int>(models));
  EXPECT_EQ(theScene.m_models.back().m_vertices.size(), static_cast<size_t>(12 * (8 + 1)));
  for (size_t i = 0; i + 1 < theScene.m_models.size(); ++i)
    EXPECT_NE(theScene.m_models[i].m_name, theScene.m_models.back().m_name);
  const int create = LastStepOf(kStepSphereCreate);
  ASSERT_EQ(create, static_cast<int>(theScene.m_steps.size()) - 1);
  const COperation& step = theScene.m_steps.back();
  EXPECT_FLOAT_EQ(step.m_param1, static_cast<float>(previous));
  EXPECT_EQ(step.m_text, "10.000000,0.000000,0.000000");
  EXPECT_EQ(step.m_panel, kPanelSphere);
  EXPECT_GT(create, LastStepOf(kStepSphereDivisionX));
  EXPECT_GT(LastStepOf(kStepSphereDivisionX), LastStepOf(kStepSphereMoveX));
  // Full order of the road: sphere command, centre edit, division edit, create.
  EXPECT_GT(LastStepOf(kStepSphereMoveX), LastStepOf(kStepSphereCommand));
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));

  // A field being edited when a tool command runs acts first, on its own panel.
  QLineEdit* centreY = sphere->Field(PrimitiveGroup::Position, 1);
  Focus(centreY);
  centreY->setText(QStringLiteral("7"));
  // The box command commits the focused sphere field before it runs, so the edit step is recorded
  // under the sphere panel and the box command comes right after it.
  frame.Action(ID_TOOL_BOX)->trigger();  // the box tool
  const int edit = LastStepOf(kStepSphereMoveY);
  ASSERT_GE(edit, 0);
  EXPECT_EQ(LastStepOf(kStepBoxCommand), edit + 1);
  // param2 holds the typed value 7.
  EXPECT_FLOAT_EQ(theScene.m_steps[static_cast<size_t>(edit)].m_param2, 7);
  EXPECT_EQ(theScene.m_steps[static_cast<size_t>(edit)].m_panel, kPanelSphere);
  EXPECT_EQ(theScene.m_steps.back().m_panel, kPanelBox);
  // The box panel shows the centre the sphere panel set.
  auto* box = dynamic_cast<CPrimitivePropertyView*>(frame.PanelView(kPanelBox));
  ASSERT_TRUE(box);
  // Both panels read the one scene position, so the box panel shows the Y the sphere panel
  // committed.
  EXPECT_EQ(box->Field(PrimitiveGroup::Position, 1)->text(), QStringLiteral("7.000000"));
}
