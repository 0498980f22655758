/*
 * Drives the main frame's model list, material list and display bar with simulated clicks, keys
 * and context menus, then checks the shared scene, its recorded steps and the window title. Most
 * tests begin with StartWithScene, which fills the scene with four models and three materials, one
 * of each removed, and pushes it into the widgets. The lists show only live entries, so a list row
 * and a scene index differ once a removed entry is passed, and many checks trace that mapping.
 * Context menus go through the replaceable m_menuRunner, so a test can trigger an action without a
 * popup.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "FrameParts.h"
#include "PanelParts.h"
#include "ShellFixture.h"
#include "app/DisplayBar.h"
#include "app/KestrinView.h"
#include "app/MaterialList.h"
#include "app/ModelList.h"
#include "platform/Cp932.h"
#include "support/Fixtures.h"
#include "support/Waiting.h"

namespace {

using fixtures::ShellTest;

// A started frame whose scene holds models A, B (removed), C, D and materials M0, M1 (removed),
// M2, shown in the lists.
class ListWidgetTest : public ShellTest {
 protected:
  // The window must be shown, exposed and active before clicks can land on it. The scene is
  // written only after Start, which resets it to a new document. UpdateAllViews then loads the
  // scene into the lists, and clearing the modified flag lets later title checks see only the
  // test's own changes.
  CMainFrame& StartWithScene() {
    CMainFrame& frame = Start();
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
    QApplication::setActiveWindow(&frame);
    // Only A and C get fixture geometry; B and D keep a default model.
    theScene.m_models = {Named("A", fixtures::Quad()), Named("B"), Named("C", fixtures::Cube()), Named("D")};
    theScene.m_models[1].m_isRemoved = true;
    theScene.m_currentModel = 0;
    theScene.m_materials.resize(3);
    const char* names[] = {"M0", "M1", "M2"};
    // The reds differ so the swatch check can tell the materials apart by colour.
    const float reds[] = {1.0f, 0.5f, 0.25f};
    for (int i = 0; i < 3; ++i) {
      theScene.m_materials[static_cast<size_t>(i)].m_name = names[i];
      theScene.m_materials[static_cast<size_t>(i)].m_red = reds[i];
    }
    theScene.m_materials[1].m_isRemoved = true;
    theScene.m_currentMaterial = 0;
    frame.UpdateAllViews();
    frame.Document().SetModifiedFlag(false);
    return frame;
  }
  // The model is taken by value and the renamed copy is returned, so a default or fixture model
  // can be named inline inside an initializer list.
  static CModel Named(const char* name, CModel model = CModel()) {
    model.m_name = name;
    return model;
  }
  CModelView* Models() { return fixtures::Part<CModelView>(*m_frame); }
  CMaterialView* Materials() { return fixtures::Part<CMaterialView>(*m_frame); }
  CDisplayView* Bar() { return fixtures::Part<CDisplayView>(*m_frame); }
  // The caller must know at least one step exists, because back() on an empty vector is undefined.
  const COperation& Last() const { return theScene.m_steps.back(); }

  // A point in the list's viewport on `row`, `x` pixels from the left.
  static QPoint At(QTableWidget* list, int row, int x) {
    // Column 0's rect supplies only the vertical centre. x picks the spot in the row: small values
    // hit the state picture and 100 lands beside it.
    return QPoint(x, list->visualRect(list->model()->index(row, 0)).center().y());
  }
  static int SelectedRow(QTableWidget* list) {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    // Returns -1 unless exactly one row is selected, so no selection or a multi-selection fails
    // the equality checks.
    return rows.size() == 1 ? rows.first().row() : -1;
  }
  // Column 1 holds the name and column 0 holds the state picture.
  static QString Text(QTableWidget* list, int row) { return list->item(row, 1)->text(); }
};

}  // namespace

TEST_F(ListWidgetTest, ListsShowLiveEntriesAndTheCurrentRow) {
  StartWithScene();
  CModelView* models = Models();
  ASSERT_TRUE(models && Materials() && Bar());
  // There are three rows for four models because B is removed, so row 1 is C, which is scene index
  // 2.
  ASSERT_EQ(models->rowCount(), 3);
  EXPECT_EQ(models->columnCount(), 2);
  EXPECT_EQ(models->horizontalHeaderItem(0)->text(), QString::fromUtf8("可否"));
  EXPECT_EQ(models->horizontalHeaderItem(1)->text(), QString::fromUtf8("物体名"));
  EXPECT_EQ(Text(models, 1), "C");
  EXPECT_EQ(SelectedRow(models), 0);
  // M1 is removed, so M2 sits at row 1.
  ASSERT_EQ(Materials()->rowCount(), 2);
  EXPECT_EQ(Materials()->horizontalHeaderItem(1)->text(), QString::fromUtf8("材質名"));
  EXPECT_EQ(Text(Materials(), 1), "M2");

  // A name in the scene's code page shows as the characters it encodes.
  theScene.m_models[3].m_name = kestrin::Cp932("立方体");
  m_frame->UpdateAllViews();
  EXPECT_EQ(Text(models, 2), QString::fromUtf8("立方体"));
}

TEST_F(ListWidgetTest, ClickingModelRowsAndTheirEyeAndKey) {
  CMainFrame& frame = StartWithScene();
  CModelView* models = Models();
  const size_t steps = theScene.m_steps.size();

  // Beside the pictures: the model behind the removed one becomes current.
  QTest::mouseClick(models->viewport(), Qt::LeftButton, {}, At(models, 2, 100));
  EXPECT_EQ(theScene.m_currentModel, 3);
  EXPECT_EQ(SelectedRow(models), 2);
  ASSERT_EQ(theScene.m_steps.size(), steps + 1);
  EXPECT_EQ(Last().m_type, kStepModelListClick);
  EXPECT_FLOAT_EQ(Last().m_param2, 2);
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));
  EXPECT_TRUE(models->hasFocus());

  // The eye hides the model, the key locks it; the picture follows.
  QTest::mouseClick(models->viewport(), Qt::LeftButton, {}, At(models, 1, 10));
  EXPECT_EQ(theScene.m_models[2].m_state, kModelHidden);
  // UserRole holds the index passed to StateImage. Index 3 draws neither an eye nor a key,
  // matching a hidden, unlocked model.
  EXPECT_EQ(models->item(1, 0)->data(Qt::UserRole).toInt(), 3);
  // x=30 hits the key half of the same picture.
  QTest::mouseClick(models->viewport(), Qt::LeftButton, {}, At(models, 1, 30));
  EXPECT_EQ(theScene.m_models[2].m_state, kModelHiddenLocked);
  // Index 2 is the picture with only the key.
  EXPECT_EQ(models->item(1, 0)->data(Qt::UserRole).toInt(), 2);
  EXPECT_FLOAT_EQ(Last().m_param2, 1);
  EXPECT_FLOAT_EQ(Last().m_param3, 3);

  // A double-click on the eye toggles twice: once for the press, once for the double-click.
  const size_t before = theScene.m_steps.size();
  const QPoint eye = At(models, 1, 10);
  QTest::mouseClick(models->viewport(), Qt::LeftButton, {}, eye);
  // Sent as a raw event, so the viewport gets a double-click with no extra press. With the click
  // just before it, the eye toggles twice: the state ends where it started and two steps are
  // recorded.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, eye, models->viewport()->mapToGlobal(eye), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(models->viewport(), &dbl);
  EXPECT_EQ(theScene.m_models[2].m_state, kModelHiddenLocked);
  EXPECT_EQ(theScene.m_steps.size(), before + 2);
  EXPECT_EQ(models->item(1, 0)->data(Qt::UserRole).toInt(), 2);
}

TEST_F(ListWidgetTest, StatePicturesShowAnEyeAndAKey) {
  StartWithScene();
  // Each cell is drawn only where its state says so.
  auto inked = [](const QPixmap& picture, int left, int right) {
    // Counts the pixels with any alpha in columns left up to, but not including, right.
    const QImage image = picture.toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = left; x < right; ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return count;
  };
  // Expected ink for each state index: the eye is drawn for states 0 and 1, the key for 1 and 2,
  // and state 3 is blank.
  const bool eye[4] = {true, true, false, false};
  const bool key[4] = {false, true, true, false};
  for (int state = 0; state < 4; ++state) {
    const QPixmap& picture = Models()->StateImage(state);
    // Each picture is 40 by 19, split at x=20 into an eye half and a key half.
    EXPECT_EQ(picture.size(), QSize(40, 19));
    EXPECT_EQ(inked(picture, 0, 20) > 0, eye[state]) << state;
    EXPECT_EQ(inked(picture, 20, 40) > 0, key[state]) << state;
  }
}

TEST_F(ListWidgetTest, CtrlClickMergesTheCurrentModelIntoTheClickedOne) {
  StartWithScene();
  CModelView* models = Models();
  // Ctrl-click on row 1 (C) while A is current merges A into C. A is removed, C becomes current,
  // and C's vertex count is then checked as 12.
  QTest::mouseClick(models->viewport(), Qt::LeftButton, Qt::ControlModifier, At(models, 1, 100));
  EXPECT_TRUE(theScene.m_models[0].m_isRemoved);
  EXPECT_EQ(theScene.m_currentModel, 2);
  EXPECT_EQ(theScene.m_models[2].m_vertices.size(), 12u);
  EXPECT_EQ(Last().m_type, kStepModelMerge);
  // With A and B removed, only C and D remain, so C moves up to row 0.
  ASSERT_EQ(models->rowCount(), 2);
  EXPECT_EQ(Text(models, 0), "C");
  EXPECT_EQ(SelectedRow(models), 0);
}

TEST_F(ListWidgetTest, ModelContextMenuAddsAndDeletes) {
  StartWithScene();
  CModelView* models = Models();
  QString choice;
  // The runner triggers the action whose text equals choice, so the menu runs without blocking the
  // test.
  models->m_menuRunner = [&choice](QMenu& menu) {
    for (QAction* action : menu.actions())
      if (action->text() == choice) action->trigger();
  };
  choice = QString::fromUtf8("追加");
  QTest::mouseClick(models->viewport(), Qt::RightButton, {}, At(models, 1, 100));
  // The added model goes at the end, named Model1, and becomes selected.
  ASSERT_EQ(models->rowCount(), 4);
  EXPECT_EQ(Text(models, 3), "Model1");
  EXPECT_EQ(SelectedRow(models), 3);
  EXPECT_EQ(Last().m_type, kStepModelAdd);
  EXPECT_FLOAT_EQ(Last().m_param1, 2);  // the model the right click made current

  choice = QString::fromUtf8("削除");
  // The right click on row 0 makes A current, and the chosen entry deletes it, leaving C at the
  // top.
  QTest::mouseClick(models->viewport(), Qt::RightButton, {}, At(models, 0, 100));
  EXPECT_EQ(models->rowCount(), 3);
  EXPECT_EQ(Text(models, 0), "C");
  EXPECT_EQ(Last().m_type, kStepModelDelete);

  choice = QString::fromUtf8("設定");
  // This entry records a step, switches the step log's panel to the model panel and sets the tool
  // mode to the same step constant.
  QTest::mouseClick(models->viewport(), Qt::RightButton, {}, At(models, 0, 100));
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelModel);
  EXPECT_EQ(Last().m_type, kStepModelSettings);
  EXPECT_EQ(theScene.m_toolMode, kStepModelSettings);
}

TEST_F(ListWidgetTest, AModelPickedInTheViewIsSelectedInTheList) {
  StartWithScene();
  auto* view = fixtures::Part<CKestrinView>(*m_frame);
  ASSERT_TRUE(view);
  // Emitting the signal directly tests only the list's side of the connection. The argument is a
  // list row, and both the selection and the current row must follow it.
  emit view->currentModelRowPicked(2);
  EXPECT_EQ(SelectedRow(Models()), 2);
  EXPECT_EQ(Models()->currentRow(), 2);
}

TEST_F(ListWidgetTest, RenamingRefusesADuplicateThroughTheFrame) {
  StartWithScene();
  CListFrameShell shell({});
  theScene.m_currentModel = 2;
  // "d" is refused as a duplicate of D, so the comparison ignores case. The old name comes back
  // and the list is unchanged, yet a rename step is still recorded.
  EXPECT_EQ(lists::RenameCurrentModel("d", shell), "C");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QString::fromUtf8("名前が重複しています！"));
  EXPECT_EQ(Text(Models(), 1), "C");
  EXPECT_EQ(Last().m_type, kStepModelName);

  // Accepted: the list shows the typed name again, read back from the scene's code page.
  EXPECT_EQ(lists::RenameCurrentModel("立方体", shell), kestrin::Cp932("立方体"));
  EXPECT_EQ(Text(Models(), 1), QString::fromUtf8("立方体"));
  EXPECT_TRUE(fixtures::TitleSaysModified(*m_frame));
}

TEST_F(ListWidgetTest, MaterialClicksMergesAndSwatches) {
  CMainFrame& frame = StartWithScene();
  CMaterialView* materials = Materials();
  // Row 1 is M2, scene index 2, because M1 is skipped.
  QTest::mouseClick(materials->viewport(), Qt::LeftButton, {}, At(materials, 1, 60));
  EXPECT_EQ(theScene.m_currentMaterial, 2);
  EXPECT_EQ(Last().m_type, kStepMaterialListClick);
  EXPECT_EQ(SelectedRow(materials), 1);
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));

  // Swatches in each material's own colour; the selected row in the highlight colour.
  materials->viewport()->repaint();
  const QImage image = materials->viewport()->grab().toImage();
  const QRect first = materials->visualRect(materials->model()->index(0, 0));
  const QRect second = materials->visualRect(materials->model()->index(1, 0));
  // The grab is in device pixels, so logical coordinates are scaled by the ratio before sampling.
  const qreal ratio = image.devicePixelRatio();
  auto pixel = [&](int x, int y) { return QColor(image.pixel(int(x * ratio), int(y * ratio))); };
  // The swatch's red follows the material's red value: 1.0 gives 255 and 0.25 gives 63 (0.25 × 255
  // = 63.75, truncated). Green and blue are 204 in both swatches.
  EXPECT_EQ(pixel(first.left() + 6, first.top() + 6), QColor(255, 204, 204));
  EXPECT_EQ(pixel(second.left() + 6, second.top() + 6), QColor(63, 204, 204));
  // Twenty pixels in, the row background shows: the highlight colour on the selected row and the
  // base colour on the other.
  EXPECT_EQ(pixel(second.left() + 20, second.top() + 6), materials->palette().color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(pixel(first.left() + 20, first.top() + 6), materials->palette().color(QPalette::Active, QPalette::Base));

  // Ctrl+click on M0: it absorbs the current M2.
  QTest::mouseClick(materials->viewport(), Qt::LeftButton, Qt::ControlModifier, At(materials, 0, 60));
  EXPECT_TRUE(theScene.m_materials[2].m_isRemoved);
  EXPECT_EQ(theScene.m_currentMaterial, 0);
  EXPECT_EQ(Last().m_type, kStepMaterialMerge);
  EXPECT_EQ(materials->rowCount(), 1);

  // The context menu's add names the new material by the unique-name rule and selects it.
  materials->m_menuRunner = [](QMenu& menu) { menu.actions().at(1)->trigger(); };
  QTest::mouseClick(materials->viewport(), Qt::RightButton, {}, At(materials, 0, 60));
  ASSERT_EQ(materials->rowCount(), 2);
  EXPECT_EQ(Text(materials, 1), "Material1");
  EXPECT_EQ(SelectedRow(materials), 1);
  EXPECT_EQ(Last().m_type, kStepMaterialAdd);
}

TEST_F(ListWidgetTest, DisplayBarSwitchesAndViewAngleRecordNothing) {
  CMainFrame& frame = StartWithScene();
  CDisplayView* bar = Bar();
  const size_t steps = theScene.m_steps.size();
  // The axis switch starts checked because the scene shows the axis.
  QPushButton* axis = bar->SwitchButton(display::Switch::Axis);
  EXPECT_EQ(axis->text(), QString::fromUtf8("軸"));
  EXPECT_TRUE(axis->isChecked());
  // Each click flips both the button and the scene flag.
  QTest::mouseClick(axis, Qt::LeftButton);
  EXPECT_FALSE(theScene.m_showAxis);
  EXPECT_FALSE(axis->isChecked());
  QTest::mouseClick(axis, Qt::LeftButton);
  EXPECT_TRUE(theScene.m_showAxis);
  QTest::mouseClick(bar->SwitchButton(display::Switch::Grid), Qt::LeftButton);
  EXPECT_FALSE(theScene.m_showGrid);

  // A loaded angle shows truncated; keys move the trackbar without changing the angle until
  // the mouse releases it.
  theScene.m_viewAngle = 45.9f;
  frame.UpdateAllViews();
  CViewAngleTrackBar* angle = fixtures::Part<CViewAngleTrackBar>(*bar);
  // 45.9 shows as 45 on the trackbar.
  EXPECT_EQ(angle->value(), 45);
  EXPECT_FALSE(bar->SwitchButton(display::Switch::Grid)->isChecked());
  angle->setFocus();
  // The arrow key moves the trackbar to 46, but the scene keeps 45.9.
  QTest::keyClick(angle, Qt::Key_Right);
  EXPECT_EQ(angle->value(), 46);
  EXPECT_FLOAT_EQ(theScene.m_viewAngle, 45.9f);
  // The release commits the trackbar's value, 46. The cursor position (1,1) does not set the
  // angle.
  QTest::mouseRelease(angle, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_FLOAT_EQ(theScene.m_viewAngle, 46);

  QAbstractButton* reset = parts::Button<QAbstractButton>(bar, "カメラリセット");
  ASSERT_NE(reset, nullptr);
  QTest::mouseClick(reset, Qt::LeftButton);
  // Reset sets the angle back to 30, and the trackbar follows.
  EXPECT_FLOAT_EQ(theScene.m_viewAngle, 30);
  EXPECT_EQ(angle->value(), 30);
  // None of these display changes records a step or marks the document modified.
  EXPECT_EQ(theScene.m_steps.size(), steps);
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
}

TEST_F(ListWidgetTest, DisplayBarShowsTheScenesFlagsAfterStartNewAndOpen) {
  // Checks all five switches and the trackbar against the scene through the display helpers.
  auto expectBarShowsScene = [this](const char* when) {
    SCOPED_TRACE(when);
    for (display::Switch which : {display::Switch::Vertices, display::Switch::Edges, display::Switch::Faces,
                                  display::Switch::Axis, display::Switch::Grid})
      EXPECT_EQ(Bar()->SwitchButton(which)->isChecked(), display::SwitchFlag(theScene, which));
    EXPECT_EQ(fixtures::Part<CViewAngleTrackBar>(*Bar())->value(), display::TrackBarPosition(theScene.m_viewAngle));
  };
  // Whatever the scene held before, the program starts on a new document's flags.
  theScene.m_showGrid = theScene.m_showAxis = false;
  theScene.m_viewAngle = 90;
  CMainFrame& frame = Start();
  expectBarShowsScene("start");
  // The grid was turned off before Start, but the new document's flags replace that, so the grid
  // switch shows checked.
  EXPECT_TRUE(Bar()->SwitchButton(display::Switch::Grid)->isChecked());

  // Faces, grid and the angle are changed so that the new-document command has something to
  // restore.
  QTest::mouseClick(Bar()->SwitchButton(display::Switch::Faces), Qt::LeftButton);
  QTest::mouseClick(Bar()->SwitchButton(display::Switch::Grid), Qt::LeftButton);
  theScene.m_viewAngle = 60;
  // Discard answers any unsaved-changes question the new-document command asks.
  answer = QMessageBox::Discard;
  frame.Action(ID_FILE_NEW)->trigger();
  expectBarShowsScene("new");
  EXPECT_TRUE(Bar()->SwitchButton(display::Switch::Faces)->isChecked());

  // A document keeps the switches as they are and brings its view angle.
  QTest::mouseClick(Bar()->SwitchButton(display::Switch::Edges), Qt::LeftButton);
  CCentigrade saved;
  saved.m_viewAngle = 45.9f;
  saved.m_steps = {COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, "")};
  const QString path = Path("angle.velmar");
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(path.toStdString(), saved, &error)) << error;
  // chosenPath supplies the file that the open command picks.
  chosenPath = path;
  frame.Action(ID_FILE_OPEN)->trigger();
  expectBarShowsScene("open");
  // The loaded 45.9 shows truncated to 45. The edges switch stays off, as the click above left it,
  // rather than taking a value from the file.
  EXPECT_EQ(fixtures::Part<CViewAngleTrackBar>(*Bar())->value(), 45);
  EXPECT_FALSE(Bar()->SwitchButton(display::Switch::Edges)->isChecked());
}
