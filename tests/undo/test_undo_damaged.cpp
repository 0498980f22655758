// Steps from damaged or foreign documents: undo of any type with numbers, texts, selections and
// undo lists that do not fit the scene never crashes, removes exactly its own steps and never
// leaves a corner outside its vertex list.
#include <cmath>
#include <limits>

#include "UndoFixture.h"

using namespace undo;

namespace {

struct Damage {
  const char* name;
  float p1, p2, p3;
  const char* text;
  const char* text2;
  void (*lists)(COperation&);
};

void NoLists(COperation&) {}

void HugeIndices(COperation& s) {
  s.m_selectedVertices = {{-1, 1 << 30}, {5}, {7}, {9}};
  s.m_selectedFaces = {{-7, 1 << 30}, {1}};
  s.m_selectedEdges = {{EdgeRef{0, 9}, EdgeRef{-1, 0}, EdgeRef{1 << 30, 1}}};
  s.m_undoIndices = {{1 << 30, -5, 3}, {-1}, {}, {99999}};
  s.m_undoIndexLists = {{{1 << 30}, {-3, 99, 2}}, {{}}, {{5, 6, 7, 8, 9}}};
  s.m_undoPositions = {{VertexPosition{-1, 1, 1, 1}, VertexPosition{1 << 30, 0, 0, 0}}, {}};
}

// Lists too short for the scene: one entry where every face or model needs one.
void ShortLists(COperation& s) {
  s.m_undoIndices = {{0}};
  s.m_undoIndexLists = {{{0}}};
  s.m_undoPositions = {{}};
}

// Lists far longer than the scene (more models, faces and vertices than it has).
void LongLists(COperation& s) {
  s.m_undoIndices.assign(6, std::vector<int>(50, 1));
  s.m_undoIndexLists.assign(6, std::vector<std::vector<int>>(50, std::vector<int>{40, 41, 42, 43}));
  s.m_undoPositions.assign(6, std::vector<VertexPosition>(3, VertexPosition{2, 1, 2, 3}));
}

// Counts of zero: what a writer that skipped nothing would never store for a full model.
void ZeroCounts(COperation& s) {
  s.m_undoIndices.assign(3, std::vector<int>{0});
  s.m_undoIndexLists.assign(3, std::vector<std::vector<int>>{{0}});
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const Damage kDamages[] = {
    {"out of range", 9999, -7, 1e9f, "1,2", "99999", NoLists},
    {"negative", -1, -1, -1, "-1,-1,-1,-1", "-1", HugeIndices},
    {"not numbers", kNaN, 1e30f, -1e30f, "garbage", "garbage", ShortLists},
    {"fractions", 1.7f, 2.5f, 0.5f, "nan,inf,1e39", "end", LongLists},
    {"counts of nothing", 0, 0, 0, "0,0,0,0", "4", ZeroCounts},
    {"huge counts", 2, 1e9f, 3, "99999999,99999999,4,0", "1", LongLists},
};

// A scene with a removed model between two live ones, a locked one, two materials.
void DamagedScene(CCentigrade& s) {
  s.m_models = {TwoQuads("A"), Cube("B"), TwoQuads("C"), Cube("D")};
  s.m_models[1].m_isRemoved = true;
  s.m_models[3].m_state = kModelLocked;
  s.m_models[0].m_faces[1].m_isRemoved = true;
  s.m_materials.resize(2);
}

class UndoDamaged : public UndoTest {};

TEST_F(UndoDamaged, EveryTypeWithDamagedDataStaysSafe) {
  for (const Damage& d : kDamages) {
    for (int type = 0; type <= 560; ++type) {
      SCOPED_TRACE(std::string(d.name) + ", type " + std::to_string(type));
      SetUp();
      DamagedScene(theScene);
      // The step before carries damage too: some tools read their data there.
      COperation& before = *Record(StepFromNumber(type), d.p1, d.p2, d.p3, d.text, d.text2);
      d.lists(before);
      COperation& step = *Record(StepFromNumber(type), d.p1, d.p2, d.p3, d.text, d.text2);
      d.lists(step);
      theScene.m_currentModel = 2;
      const size_t models = theScene.m_models.size();

      const Panel panel = theScene.UndoStep();
      EXPECT_TRUE(IsPanelNumber(PanelNumber(panel))) << panel;
      ASSERT_GE(theScene.m_steps.size(), 1u);
      EXPECT_EQ(theScene.m_steps[0].m_type, kStepOpenDocument);
      EXPECT_EQ(theScene.m_currentStep, static_cast<int>(theScene.m_steps.size()) - 1);
      EXPECT_TRUE(CornersInside(theScene));
      EXPECT_LE(theScene.m_models.size(), models);
      EXPECT_GE(theScene.m_currentModel, -1);
      EXPECT_LT(theScene.m_currentModel, static_cast<int>(theScene.m_models.size()));
      EXPECT_LT(theScene.m_currentMaterial, static_cast<int>(theScene.m_materials.size()));
      theScene.UndoStep();
      EXPECT_TRUE(CornersInside(theScene));
    }
  }
}

TEST_F(UndoDamaged, MissingUndoListsRevertWhatTheyCan) {
  DamagedScene(theScene);
  const CCentigrade before = theScene;
  // Data-reading types without any data: the models stay as they are.
  for (StepType type : {kStepCut, kStepMaterialMerge, kStepMoveAbsoluteX, kStepPaintSelectedFaces, kStepDoubleSide, kStepSingleSide, kStepWeldSelected, kStepWeldNear, kStepSeparate, kStepExtrudeRegionDrag, kStepExtrudeEachDrag, kStepMirrorXY, kStepFreezeCurrent, kStepFreezeAll, kStepUnfreeze, kStepTriangulateSelected, kStepKnifeDrag, kStepBeltCutClick}) {
    SCOPED_TRACE(type);
    Record(StepFromNumber(StepNumber(type) - 1));
    Record(type, 0, 0, 0, "", "end");
    theScene.UndoStep();
    theScene.UndoStep();
    ASSERT_EQ(theScene.m_models.size(), before.m_models.size());
    for (size_t i = 0; i < before.m_models.size(); ++i) {
      EXPECT_EQ(theScene.m_models[i].m_vertices.size(), before.m_models[i].m_vertices.size());
      EXPECT_EQ(theScene.m_models[i].m_faces.size(), before.m_models[i].m_faces.size());
      EXPECT_EQ(theScene.m_models[i].m_isRemoved, before.m_models[i].m_isRemoved);
    }
  }
}

// A cut-back count below the vertices that the kept faces use keeps those vertices.
TEST_F(UndoDamaged, CountsNeverCutAVertexThatAFaceStillUses) {
  theScene.m_models = {TwoQuads(), Cube()};
  CModel& m = theScene.m_models[0];
  COperation& merge = *Record(kStepModelMerge, 0, 1, 0, "2,2");
  theScene.m_models[1].m_isRemoved = true;
  (void)merge;
  theScene.UndoStep();
  EXPECT_EQ(m.m_faces.size(), 2u);
  EXPECT_EQ(m.m_vertices.size(), 6u);  // the faces use vertices up to 5
  EXPECT_FALSE(theScene.m_models[1].m_isRemoved);

  // The freeze of an empty list never empties a model.
  COperation& freeze = *Record(kStepFreezeCurrent);
  freeze.m_undoIndexLists = {{}, {}};
  freeze.m_undoIndices = {{}, {1}};
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_models[0].m_faces.size(), 2u);
  EXPECT_EQ(theScene.m_models[1].m_faces.size(), 6u);
  EXPECT_EQ(theScene.m_models[1].m_vertices.size(), 8u);

  // A face-tool click whose model has no face left pops no vertex a face uses.
  Record(kStepPolygonCommand);
  Record(kStepQuadClick, 0, 0, 0, "-1,6,4,0", "4");
  theScene.UndoStep();
  EXPECT_EQ(m.m_faces.size(), 1u);
  EXPECT_TRUE(CornersInside(theScene));
}

}  // namespace
