// Do, undo, compare: the steps of the clipboard, painting, mirror and diagonal tools taken
// back from the data they stored.
#include <gtest/gtest.h>

#include "operations/Clipboard.h"
#include "operations/FaceToolActions.h"
#include "tests/facetools/FaceToolFixture.h"

using namespace facetools;

namespace {

// The shape keeps raw face and vertex counts (removed slots included) and every face's material,
// so undo must restore slots and not just the visible mesh.
struct Shape {
  std::vector<std::vector<int>> live;
  size_t faces, vertices;
  std::vector<int> materials;
};

Shape ShapeOf(const CModel& m) {
  Shape s{LiveFaces(m), m.m_faces.size(), m.m_vertices.size(), {}};
  for (const CFace& f : m.m_faces) s.materials.push_back(f.m_material);
  return s;
}

void ExpectShape(const CModel& m, const Shape& s) {
  const Shape now = ShapeOf(m);
  EXPECT_EQ(now.live, s.live);
  EXPECT_EQ(now.faces, s.faces);
  EXPECT_EQ(now.vertices, s.vertices);
  EXPECT_EQ(now.materials, s.materials);
}

class FaceToolRoundTrip : public SceneTest {
 protected:
  // Three materials with material 2 current, so painting changes face 1 from 0 to 2.
  FaceToolRoundTrip() {
    scene.m_materials.resize(3);
    scene.m_currentMaterial = 2;
  }
  panels::RadioPanelActions actions{scene, log};
};

}  // namespace

// Each case selects face 1 and all its edges, runs one radio action, undoes it, and compares the
// model with the shape taken before.
TEST_F(FaceToolRoundTrip, PanelEditsComeBackToTheSceneBefore) {
  struct Case {
    const char* what;
    Panel panel;
    int radio;
  };
  const Case cases[] = {
      {"paint the selection", kPanelPaint, 1}, {"paint the model", kPanelPaint, 2},
      {"mirror XY", kPanelMirror, 0},          {"mirror YZ", kPanelMirror, 1},
      {"mirror ZX", kPanelMirror, 2},          {"triangulate the selection", kPanelDiagonal, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModel m = TwoQuads();
    m.m_faces[0].m_material = 1;
    m.m_faces[1].m_isSelected = true;
    m.m_faces[1].SetAllEdgesSelected(true);
    SetModels({m});
    scene.m_currentModel = 0;
    log.m_currentPanel = c.panel;
    // A prior step gives UndoStep a state to return to.
    log.AddWorkStep(kStepSelectTool, 0, 0, 0, CString());  // a step to come back to
    const Shape before = ShapeOf(scene.m_models[0]);
    const int steps = StepCount();
    // A non-null result means the radio action recorded a step.
    ASSERT_NE(actions.OnRadio(c.panel, c.radio), nullptr);
    scene.UndoStep();
    // Undo removes exactly the step the radio action added.
    EXPECT_EQ(StepCount(), steps);
    ExpectShape(scene.m_models[0], before);
  }
}

TEST_F(FaceToolRoundTrip, TriangulateUndoLeavesAFaceRemovedBeforeAlone) {
  // Face 0 was cut earlier but is still selected in the snapshot: undo must not revive it.
  CModel m = TwoQuads();
  for (CFace& f : m.m_faces) f.m_isSelected = true;
  m.m_faces[0].m_isRemoved = true;
  SetModels({m});
  log.m_currentPanel = kPanelDiagonal;
  log.AddWorkStep(kStepTriangulateQuadCommand, 0, 0, 0, CString());
  const Shape before = ShapeOf(scene.m_models[0]);
  actions.OnRadio(kPanelDiagonal, 4);
  // Face 0 stays removed, and only face 1 is split into two live triangles.
  EXPECT_EQ(LiveFaces(scene.m_models[0]).size(), 2u);
  scene.UndoStep();
  ExpectShape(scene.m_models[0], before);
  EXPECT_TRUE(scene.m_models[0].m_faces[0].m_isRemoved);
}

TEST_F(FaceToolRoundTrip, CutAndPasteComeBack) {
  SetModels({TwoQuads()});
  scene.m_models[0].m_faces[0].m_isSelected = true;
  log.AddWorkStep(kStepSelectTool, 0, 0, 0, CString());
  const Shape before = ShapeOf(scene.m_models[0]);
  EditCut(scene, log);
  scene.UndoStep();
  ExpectShape(scene.m_models[0], before);
  // Undo restores the cut face together with its selection.
  EXPECT_TRUE(scene.m_models[0].m_faces[0].m_isSelected) << "the cut faces are selected again";

  EditCopy(scene, log);
  EditPaste(scene, log);
  ASSERT_EQ(scene.m_models.size(), 2u);
  scene.UndoStep();
  // Undoing the paste drops the appended model.
  EXPECT_EQ(scene.m_models.size(), 1u);
}

TEST_F(FaceToolRoundTrip, DiagonalClicksComeBack) {
  struct Case {
    const char* what;
    CModel model;
    StepType step;
    int face, edge;
  };
  const Case cases[] = {
      {"triangulate", fixtures::Quad(), kStepTriangulateQuadClick, 0, -1},
      {"swap", TwoTriangles(), kStepSwapDiagonalClick, 0, 1},
      {"delete", TwoTriangles(), kStepDeleteDiagonalClick, 0, 1},
      {"vertex on the diagonal", TwoTriangles(), kStepDiagonalVertexClick, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetModels({c.model});
    log.m_currentPanel = kPanelDiagonal;
    // Records the step numbered one below the tool's step, as the point to come back to.
    log.AddWorkStep(StepFromNumber(StepNumber(c.step) - 1), 0, 0, 0, CString());
    const Shape before = ShapeOf(scene.m_models[0]);
    CModel& m = scene.m_models[0];
    // The second parameter is 2 except for the vertex tool, which stores what AddVertexOnDiagonal
    // returns.
    int added = 2;
    if (c.step == kStepTriangulateQuadClick) {
      m.m_faces[0].m_isSelected = true;
      // The quad is selected first, as in the click path, so the retired face is selected in the
      // snapshot.
      m.TriangulateFace(0);
    } else if (c.step == kStepSwapDiagonalClick) {
      m.SwapDiagonal(c.face, c.edge);
    } else if (c.step == kStepDeleteDiagonalClick) {
      m.DeleteDiagonal(c.face, c.edge);
    } else {
      added = m.AddVertexOnDiagonal(c.face, c.edge);
    }
    // The edit is made directly on the model and the step is recorded afterwards, so undo works
    // only from what the step stored.
    log.AddWorkStep(c.step, 0, static_cast<float>(added), 0, CString());
    scene.UndoStep();
    ExpectShape(scene.m_models[0], before);
  }
}

TEST_F(FaceToolRoundTrip, UndoingACutKeepsWhatEarlierEditsRemoved) {
  // A quad triangulated by a click stays removed and selected; a face deletion left a vertex
  // removed and selected. Cutting the new triangles and undoing the cut must bring back the
  // triangles only.
  CModel m = fixtures::Quad();
  m.m_faces[0].m_isSelected = true;
  m.TriangulateFace(0);
  // This vertex is removed and selected, so a cut's undo that revived every selected element would
  // bring it back.
  m.m_vertices.emplace_back(5, 5, 5);
  m.m_vertices.back().m_isRemoved = true;
  m.m_vertices.back().m_isSelected = true;
  SetModels({m});
  log.AddWorkStep(kStepTriangulateQuadClick, 0, 0, 0, CString());
  // Faces 1 and 2 are the triangles that TriangulateFace appended after the retired quad 0.
  for (int f = 1; f < 3; ++f) scene.m_models[0].m_faces[f].m_isSelected = true;
  EditCut(scene, log);
  EXPECT_TRUE(LiveFaces(scene.m_models[0]).empty());
  scene.UndoStep();
  EXPECT_EQ(LiveFaces(scene.m_models[0]), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 3, 0}}));
  // The earlier removed vertex stays removed after the cut is undone.
  EXPECT_TRUE(scene.m_models[0].m_vertices.back().m_isRemoved);
}
