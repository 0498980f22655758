// Left drags in the program's own 3D view, through the frame's tool commands and panels, that
// find nothing to act on: a drag that records no step changes nothing, neither the centre the
// primitives, the UV plane and the gizmo share, nor the models, nor the modified mark.
#include <QAbstractButton>
#include <QTest>

#include "BoxInTheView.h"
#include "FrameParts.h"
#include "PanelParts.h"
#include "ShellFixture.h"
#include "support/SceneCompare.h"

using fixtures::ShellTest;

namespace {

// Where the drag starts: on a face of the box, on one of its edges, or in an empty corner.
enum class Where { OnAFace, OnAnEdge, Empty };

}  // namespace

TEST_F(ShellTest, ALeftDragThatFindsNothingToDoChangesNothing) {
  struct Case {
    const char* name;
    int command;         // the tool command's step
    const char* radio;   // the panel's radio for the tool (null: the command's own tool)
    Where where;
    int steps;  // what the release records by rule whatever the drag did (the transform, UV and
                // knife drags record their step even when they moved nothing)
  };
  const Case cases[] = {
      // With nothing selected the press finds faces or edges under it but nothing to act on.
      {"extrude on the box", 458, "選択面を押し出し", Where::OnAFace, 0},
      {"extrude each face on the box", 458, "選択面を1面ずつ押し出し", Where::OnAFace, 0},
      {"bevel on the box", 458, "選択面を1面ずつベベル", Where::OnAFace, 0},
      {"face from an unselected edge", 446, nullptr, Where::OnAnEdge, 0},
      {"diagonal swap on a quad's edge", 503, "対角線を交換", Where::OnAnEdge, 0},
      {"diagonal delete on a quad's edge", 503, "対角線を削除", Where::OnAnEdge, 0},
      // The press misses every face.
      {"extrude", 458, "選択面を押し出し", Where::Empty, 0},
      {"extrude each face", 458, "選択面を1面ずつ押し出し", Where::Empty, 0},
      {"bevel", 458, "選択面を1面ずつベベル", Where::Empty, 0},
      {"face from an edge", 446, nullptr, Where::Empty, 0},
      {"select", 105, nullptr, Where::Empty, 0},
      {"range", 129, nullptr, Where::Empty, 0},
      {"paint", 376, "クリックした面に材質を塗る", Where::Empty, 0},
      {"face delete", 391, nullptr, Where::Empty, 0},
      {"flip", 403, "クリックした面を反転", Where::Empty, 0},
      {"triangulate", 503, "クリックした面を三角形化", Where::Empty, 0},
      {"vertex on a diagonal", 503, "対角線に頂点追加", Where::Empty, 0},
      {"belt cut", 523, "ベルトで切断", Where::Empty, 0},
      {"boundary delete", 523, "境界線を連続削除", Where::Empty, 0},
      {"move", 141, nullptr, Where::Empty, 1},
      {"rotate", 159, nullptr, Where::Empty, 1},
      {"scale", 177, nullptr, Where::Empty, 1},
      {"UV move", 540, nullptr, Where::Empty, 1},
      {"knife", 523, "ナイフで切断", Where::Empty, 2},
  };

  CMainFrame& frame = StartWithPanels();
  fixtures::BoxInTheView box;
  ASSERT_NO_FATAL_FAILURE(fixtures::MakeBoxInTheView(frame, box));
  CKestrinView* view = box.view;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.Action(fixtures::ToolCommandRecording(StepFromNumber(c.command))->command)->trigger();
    if (c.radio) {
      CPropertyView* panel = frame.PanelView(theStepLog.m_currentPanel);
      ASSERT_NE(panel, nullptr);
      QAbstractButton* radio = parts::Button<QAbstractButton>(panel, c.radio);
      ASSERT_NE(radio, nullptr);
      radio->click();
    }
    ASSERT_EQ(theScene.m_selectMode, kSelectNormal);
    for (const CModel& model : theScene.m_models)
      for (const CFace& face : model.m_faces) ASSERT_FALSE(face.m_isSelected);
    // Where a primitive panel left the centre (the selection's centre is the origin).
    theScene.m_position = CVector(100, 115, 0);
    frame.Document().SetModifiedFlag(false);
    const CCentigrade before = theScene;

    const QPoint from =
        c.where == Where::OnAFace ? box.onAFace : c.where == Where::OnAnEdge ? box.onAnEdge : box.corner;
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + QPoint(15, 10));
    QTest::mouseMove(view, from + QPoint(30, 20));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(30, 20));

    ASSERT_EQ(theScene.m_steps.size(), before.m_steps.size() + c.steps);
    EXPECT_EQ(fixtures::TitleSaysModified(frame), c.steps > 0);
    fixtures::ExpectNearVector(theScene.m_position, before.m_position, 1e-4f, "centre");
    EXPECT_EQ(theScene.m_gizmoVisible, before.m_gizmoVisible);
    EXPECT_EQ(theScene.m_currentModel, before.m_currentModel);
    ASSERT_EQ(theScene.m_models.size(), before.m_models.size());
    fixtures::SceneComparison how;
    how.normals = false;
    for (size_t i = 0; i < theScene.m_models.size(); ++i)
      fixtures::ExpectSameModel(theScene.m_models[i], before.m_models[i], how);
    if (HasFailure()) return;
  }
}
