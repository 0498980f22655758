// Cut, copy and paste through the scene's clipboard, and painting with the current material.
#include <gtest/gtest.h>

#include "operations/Clipboard.h"
#include "tests/facetools/FaceToolFixture.h"

using namespace facetools;

namespace {

// The fixture adds nothing of its own: the scene, the step log and the recording host all come
// from SceneTest.
class ClipboardTest : public SceneTest {};

// Sets the face flag and every edge bit, so the face counts as selected under any selection mode
// the scene has switched on.
void SelectFace(CModel& m, int f) {
  m.m_faces[f].m_isSelected = true;
  m.m_faces[f].SetAllEdgesSelected(true);
}

}  // namespace

// Two models never share vertices on the clipboard. Two quads that share an edge copy as 4 + 4 − 2
// = 6 vertices, while one quad from each of two models copies as 4 + 4 = 8.
TEST_F(ClipboardTest, CopyWidensTheSelectionAndSharesVerticesOncePerModel) {
  struct Case {
    const char* what;
    bool vertices, edges, faces;
    int lockedState;  // state of the second model
    int clipboardVertices, clipboardFaces;
  };
  // Model 0: two quads sharing an edge; model 1: a separate quad pair. Selections below.
  const Case cases[] = {
      {"one selected vertex on the shared edge copies both faces", true, false, false, 0, 6, 2},
      {"two selected quads in two models copy apart", false, false, true, 0, 8, 2},
      {"a locked model's face is widened but not copied", true, false, true, 1, 6, 2},
      {"an edge bit widens its face", false, true, false, 0, 4, 1},
  };
  // Each case rebuilds both models and the three selectable switches, so no selection or lock from
  // an earlier case carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetModels({TwoQuads(), TwoQuads()});
    scene.m_verticesSelectable = c.vertices;
    scene.m_edgesSelectable = c.edges;
    scene.m_facesSelectable = c.faces;
    // Only model 1 is ever set to the locked state; model 0 stays editable in every case.
    scene.m_models[1].m_state = c.lockedState;
    if (c.vertices) {
      scene.m_models[0].m_vertices[1].m_isSelected = true;  // used by both quads
      // This vertex widens model 1's face 0 to selected (checked below). Because the model is
      // locked, the clipboard counts stay at model 0's 6 and 2.
      if (c.lockedState) scene.m_models[1].m_vertices[0].m_isSelected = true;
    } else if (c.edges) {
      // Only an edge bit is set and the face flag stays false. Copy still widens this to face 1
      // alone, which gives 4 vertices and 1 face.
      scene.m_models[0].m_faces[1].SetEdgeSelected(2, true);
    } else {
      scene.m_models[0].m_faces[0].m_isSelected = true;
      scene.m_models[1].m_faces[1].m_isSelected = true;
    }
    scene.Copy();
    EXPECT_EQ(scene.m_clipboard.m_vertices.size(), static_cast<size_t>(c.clipboardVertices));
    EXPECT_EQ(scene.m_clipboard.m_faces.size(), static_cast<size_t>(c.clipboardFaces));
    if (c.lockedState) { EXPECT_TRUE(scene.m_models[1].m_faces[0].m_isSelected); }
    // Clipboard faces index the clipboard's own renumbered vertex list, so every corner must be
    // below its vertex count.
    for (const CFace& f : scene.m_clipboard.m_faces)
      for (int v : f.m_vertices) EXPECT_LT(v, c.clipboardVertices);
  }
}

// With no selectable mode, Copy returns before touching the clipboard, so the two faces put there
// by hand survive. With faces selectable but none selected, the clipboard is replaced by an empty
// model named "Model1".
TEST_F(ClipboardTest, CopyWithNothingSelectableKeepsTheClipboardAndNothingSelectedEmptiesIt) {
  SetModels({TwoQuads()});
  scene.m_clipboard = TwoQuads();
  scene.m_verticesSelectable = scene.m_edgesSelectable = scene.m_facesSelectable = false;
  scene.Copy();
  EXPECT_EQ(scene.m_clipboard.m_faces.size(), 2u);
  scene.m_facesSelectable = true;
  scene.Copy();
  EXPECT_TRUE(scene.m_clipboard.m_faces.empty());
  EXPECT_EQ(scene.m_clipboard.m_name, "Model1");
}

// Cutting face 0 of two quads removes only the face. Its vertices stay live, including the two
// that face 1 does not use.
TEST_F(ClipboardTest, CutRemovesTheCopiedFacesAndItsStepNamesThem) {
  SetModels({TwoQuads()});
  SelectFace(scene.m_models[0], 0);
  const COperation* step = EditCut(scene, log);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->m_type, kStepCut);
  const CModel& m = scene.m_models[0];
  EXPECT_TRUE(m.m_faces[0].m_isRemoved);
  EXPECT_FALSE(m.m_faces[1].m_isRemoved);
  for (const CVector& v : m.m_vertices) EXPECT_FALSE(v.m_isRemoved);
  // The step keeps the removed face selected; the scene has no selection or mark left.
  ASSERT_EQ(step->m_selectedFaces.size(), 1u);
  // The step keeps one list per model; model 0's list names the cut face 0.
  EXPECT_EQ(step->m_selectedFaces[0], std::vector<int>{0});
  for (const CFace& f : m.m_faces) EXPECT_FALSE(f.m_isSelected || f.m_isMarked);
  EXPECT_EQ(scene.m_clipboard.m_faces.size(), 1u);
  // The cut marks the document modified through the recording host.
  EXPECT_TRUE(host.modified);
}

// Each paste appends the clipboard as a new model, named by its position: the first paste is
// "Model2" and the second is "Model3".
TEST_F(ClipboardTest, PasteAppendsSelectedCopiesWithUniqueNamesAndKeepsTheCurrentModel) {
  SetModels({TwoQuads()});
  SelectFace(scene.m_models[0], 1);
  EditCopy(scene, log);
  EXPECT_EQ(Last().m_type, kStepCopy);
  // The clipboard's face is marked removed before pasting, and the pasted copy is expected to be
  // live again.
  scene.m_clipboard.m_faces[0].m_isRemoved = true;  // pasting revives what the clipboard holds
  EditPaste(scene, log);
  EditPaste(scene, log);
  EXPECT_EQ(Last().m_type, kStepPaste);
  ASSERT_EQ(scene.m_models.size(), 3u);
  EXPECT_EQ(scene.m_models[0].m_name, "Model1");
  EXPECT_EQ(scene.m_models[1].m_name, "Model2");
  EXPECT_EQ(scene.m_models[2].m_name, "Model3");
  EXPECT_EQ(scene.m_currentModel, 0);
  const CModel& pasted = scene.m_models[2];
  ASSERT_EQ(pasted.m_faces.size(), 1u);
  // One copied quad brings only its own 4 vertices, not the 6 of the source model.
  EXPECT_EQ(pasted.m_vertices.size(), 4u);
  EXPECT_FALSE(pasted.m_faces[0].m_isRemoved);
  EXPECT_TRUE(pasted.m_faces[0].m_isSelected);
  EXPECT_FALSE(scene.m_models[0].m_faces[1].m_isSelected);  // the source lost its selection
  EXPECT_FALSE(scene.m_models[1].m_faces[0].m_isSelected);  // and so did the first paste
}

// The vertex and edge switches are turned off below, so the selection is exactly the two flagged
// faces.
TEST_F(ClipboardTest, HiddenFacesAreCopiedButNotPainted) {
  // A selected face that is hidden: copy takes it (hidden, as it is), painting passes it by.
  scene.m_materials.resize(3);
  scene.m_currentMaterial = 2;
  SetModels({TwoQuads()});
  CModel& m = scene.m_models[0];
  SelectFace(m, 0);
  SelectFace(m, 1);
  m.m_faces[1].m_isHidden = true;
  scene.m_verticesSelectable = scene.m_edgesSelectable = false;
  scene.m_facesSelectable = true;
  scene.Copy();
  ASSERT_EQ(scene.m_clipboard.m_faces.size(), 2u);
  EXPECT_FALSE(scene.m_clipboard.m_faces[0].m_isHidden);
  EXPECT_TRUE(scene.m_clipboard.m_faces[1].m_isHidden);
  // Hidden or not, both quads are copied together, giving 6 shared vertices.
  EXPECT_EQ(scene.m_clipboard.m_vertices.size(), 6u);

  scene.PaintSelectedFaces();
  EXPECT_EQ(m.m_faces[0].m_material, 2);
  // The hidden face keeps its default material 0.
  EXPECT_EQ(m.m_faces[1].m_material, 0);
}

// Three materials make indices 0 to 2 valid, and the current material is 2.
TEST_F(ClipboardTest, PaintingReachesVisibleModelsOnlyAndKeepsOldMaterialsInTheStep) {
  scene.m_materials.resize(3);
  scene.m_currentMaterial = 2;
  std::vector<CModel> models;
  // Model i gets state i, so states 0 to 3 each appear once. Face 0 starts with material 1 and
  // face 1 is removed.
  for (int state = 0; state < 4; ++state) {
    CModel m = TwoQuads();
    m.m_state = state;
    m.m_faces[0].m_material = 1;
    SelectFace(m, 0);
    SelectFace(m, 1);
    m.m_faces[1].m_isRemoved = true;
    models.push_back(m);
  }
  SetModels(models);
  COperation step;
  // The step saves one list per model with one entry per face, removed faces included. That gives
  // {1, 0} for every model, whatever its state.
  scene.SaveFaceMaterialsInStep(&step);
  ASSERT_EQ(step.m_undoIndices.size(), 4u);
  for (const auto& saved : step.m_undoIndices) EXPECT_EQ(saved, (std::vector<int>{1, 0}));
  scene.PaintSelectedFaces();
  const int expected[4] = {2, 2, 1, 1};  // states 0 and 1 painted, 2 and 3 (hidden) not
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(scene.m_models[i].m_faces[0].m_material, expected[i]) << "state " << i;
    EXPECT_EQ(scene.m_models[i].m_faces[1].m_material, 0) << "a removed face keeps its material";
  }
  scene.m_currentMaterial = 3;  // not a material: nothing happens
  const int repaints = host.repaints;
  scene.PaintSelectedFaces();
  EXPECT_EQ(scene.m_models[0].m_faces[0].m_material, 2);
  // An unchanged repaint count shows that an out-of-range material does not even redraw.
  EXPECT_EQ(host.repaints, repaints);
}
