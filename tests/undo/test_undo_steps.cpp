// Undo of steps as documents hold them: the numbers and texts their recorders write and the
// undo data of the tools, including those of tools whose steps are only read here.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "UndoFixture.h"
#include "exchange/MqoReader.h"
#include "operations/PanelActions.h"
#include "operations/Transforms.h"
#include "operations/UvProjection.h"

using namespace undo;

namespace {

class UndoSteps : public UndoTest {
 protected:
  // Appends a hand-made step with the current selection, as if recorded now.
  COperation& Push(StepType type, float p1 = 0, float p2 = 0, float p3 = 0, const CString& text = "",
                   const CString& text2 = "", Panel panel = kPanelNone) {
    theStepLog.m_currentPanel = panel;
    return *Record(type, p1, p2, p3, text, text2);
  }
  static std::vector<int> Corners(const CFace& f) { return std::vector<int>(f.m_vertices.begin(), f.m_vertices.end()); }
};

// ---- primitives and transforms ----

TEST_F(UndoSteps, SphereCreateRemovesTheModelAndLeavesTheMoveTool) {
  Push(kStepSphereCommand, 0, 0, 0, "", "", kPanelSphere);
  Push(kStepSphereMove, 0, 0, 0, "", "", kPanelSphere);
  theScene.m_models.push_back(Cube("Sphere"));
  theScene.m_currentModel = 1;
  Push(kStepSphereCreate, 0, 0, 0, "10.000000,20.000000,30.000000", "", kPanelSphere);
  EXPECT_EQ(theScene.UndoStep(), kPanelSphere);
  EXPECT_EQ(theScene.m_models.size(), 1u);
  EXPECT_EQ(theScene.m_currentModel, 0);
  EXPECT_EQ(theScene.m_toolMode, kStepSphereMove);
  EXPECT_FLOAT_EQ(theScene.m_position.m_x, 10);
  EXPECT_FLOAT_EQ(theScene.m_position.m_y, 20);
  EXPECT_FLOAT_EQ(theScene.m_position.m_z, 30);
}

TEST_F(UndoSteps, PrimitiveParameterSteps) {
  struct Case {
    int type;
    const char* text;
    CVector CCentigrade::*field;
    int toolMode;
  };
  const Case cases[] = {
      {232, "200.000000,200.000000,200.000000", &CCentigrade::m_scale, 231},  // box size field
      {203, "1.5,,-2", &CCentigrade::m_scale, 203},                            // plane size drag
      {264, "12.000000,8.000000,1.000000", &CCentigrade::m_divisions, 263},    // sphere division field
      {310, "-4.000000,5.000000,6.000000", &CCentigrade::m_position, 307},     // cone position field
      {553, "90.000000,0.000000,45.000000", &CCentigrade::m_rotation, 545},    // UV rotation field
      {556, "1.000000,2.000000,3.000000", &CCentigrade::m_scale, 547},         // UV size field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetUp();
    Push(StepFromNumber(c.type - 1));
    theScene.*c.field = CVector(350, 350, 350);
    Push(StepFromNumber(c.type), 0, 0, 0, c.text);
    theScene.UndoStep();
    CVector expected;
    ASSERT_TRUE(TryParseXYZ(c.text, expected));
    EXPECT_FLOAT_EQ((theScene.*c.field).m_x, expected.m_x);
    EXPECT_FLOAT_EQ((theScene.*c.field).m_y, expected.m_y);
    EXPECT_FLOAT_EQ((theScene.*c.field).m_z, expected.m_z);
    EXPECT_EQ(theScene.m_toolMode, StepFromNumber(c.toolMode));
  }
  // The command step gives back the divisions from its numbers and the size from its text.
  SetUp();
  Push(kStepBoxCommand, 3, 4, 5, "100.000000,110.000000,120.000000");
  theScene.UndoStep();
  EXPECT_FLOAT_EQ(theScene.m_divisions.m_y, 4);
  EXPECT_FLOAT_EQ(theScene.m_scale.m_z, 120);
  EXPECT_EQ(theScene.m_toolMode, kStepNone);  // a new document's, as the first step left it
}

TEST_F(UndoSteps, ParseXYZKeepsEmptyFieldsAndRefusesShortTexts) {
  CVector v(9, 9, 9);
  EXPECT_TRUE(TryParseXYZ("1,,3", v));
  EXPECT_FLOAT_EQ(v.m_y, 0);
  EXPECT_TRUE(TryParseXYZ("1.5,2,", v));
  EXPECT_FLOAT_EQ(v.m_x, 1.5f);
  EXPECT_FLOAT_EQ(v.m_z, 0);
  v = CVector(9, 9, 9);
  EXPECT_FALSE(TryParseXYZ("1,2", v));
  EXPECT_FALSE(TryParseXYZ("", v));
  EXPECT_FLOAT_EQ(v.m_x, 9);
  EXPECT_TRUE(TryParseXYZ("nan,inf,1e39", v));  // numbers that are not finite count as 0
  EXPECT_FLOAT_EQ(v.m_x + v.m_y + v.m_z, 0);
  // A malformed size leaves the size as it is.
  Push(kStepBoxSize);
  Push(kStepBoxSizeX, 0, 0, 0, "7,8");
  theScene.m_scale = CVector(1, 2, 3);
  theScene.UndoStep();
  EXPECT_FLOAT_EQ(theScene.m_scale.m_x, 1);
  EXPECT_EQ(theScene.m_toolMode, kStepBoxSize);
}

TEST_F(UndoSteps, MoveDragScaleWithAZeroFactorAndRotationOrder) {
  theScene.m_models = {Make({CVector(0, 0, 0), CVector(4, 4, 4), CVector(0, 1, 0)}, {{0, 1, 2}})};
  SelectVertices(theScene.m_models[0], {0, 1});
  Push(kStepMoveCommand);
  Push(kStepMoveDrag, 10, 0, -5);
  theScene.UndoStep();
  EXPECT_FLOAT_EQ(theScene.m_models[0].m_vertices[1].m_x, -6);
  EXPECT_FLOAT_EQ(theScene.m_models[0].m_vertices[1].m_z, 9);
  EXPECT_FLOAT_EQ(theScene.m_models[0].m_vertices[2].m_y, 1);  // not selected
  EXPECT_EQ(theScene.m_toolMode, kStepMoveDrag);

  // A scale drag (2, 0, 1), which keeps no centre of its own, is undone by (0.5, 0, 1) about
  // the centre it left, where its press put the gizmo: (2, 2, 2).
  theScene.m_models[0].m_vertices[0] = CVector(0, 0, 0);
  theScene.m_models[0].m_vertices[1] = CVector(4, 4, 4);
  theScene.m_position = CVector(2, 2, 2);
  Push(kStepScaleDrag, 2, 0, 1);
  theScene.UndoStep();
  const CModel& m = theScene.m_models[0];
  EXPECT_FLOAT_EQ(m.m_vertices[0].m_x, 1);
  EXPECT_FLOAT_EQ(m.m_vertices[0].m_y, 2);
  EXPECT_FLOAT_EQ(m.m_vertices[0].m_z, 0);
  EXPECT_FLOAT_EQ(m.m_vertices[1].m_x, 3);
  EXPECT_FLOAT_EQ(m.m_vertices[1].m_y, 2);
  EXPECT_FLOAT_EQ(m.m_vertices[1].m_z, 4);

  // Rotation (30, 40, 0) about its recorded pivot: -30 about X first, then -40 about Y.
  theScene.m_models = {Make({CVector(0, 1, 0), CVector(1, 2, 3)}, {{0, 1}})};
  SelectVertices(theScene.m_models[0], {0});
  Push(kStepRotateCommand);
  Push(kStepRotateDrag, 30, 40, 0, "0.000000,0.000000,0.000000");
  CModel expected = theScene.m_models[0];
  float s, c;
  RotationSinCos(-30, 0, s, c);
  expected.RotateSelectedX(s, c, CVector());
  RotationSinCos(-40, 1, s, c);
  expected.RotateSelectedY(s, c, CVector());
  CModel otherOrder = theScene.m_models[0];
  RotationSinCos(-40, 1, s, c);
  otherOrder.RotateSelectedY(s, c, CVector());
  RotationSinCos(-30, 0, s, c);
  otherOrder.RotateSelectedX(s, c, CVector());
  ASSERT_GT(std::fabs(expected.m_vertices[0].m_x - otherOrder.m_vertices[0].m_x), 0.05f);
  theScene.UndoStep();
  EXPECT_NEAR(theScene.m_models[0].m_vertices[0].m_x, expected.m_vertices[0].m_x, 1e-5f);
  EXPECT_NEAR(theScene.m_models[0].m_vertices[0].m_y, expected.m_vertices[0].m_y, 1e-5f);
  EXPECT_NEAR(theScene.m_models[0].m_vertices[0].m_z, expected.m_vertices[0].m_z, 1e-5f);
  EXPECT_EQ(theScene.m_toolMode, kStepRotateDrag);  // the rotate command's tool, which the drag used
}

TEST_F(UndoSteps, RotationPivotFromTheTextOrTheGizmoCentre) {
  auto vertexAfterUndo = [&](const CString& text) {
    SetUp();
    // Vertices (0, 0, 0) and (2, 0, 0) are selected and the gizmo is on their centre (1, 0, 0).
    theScene.m_models = {Make({CVector(0, 0, 0), CVector(2, 0, 0)}, {{0, 1}})};
    SelectVertices(theScene.m_models[0], {0, 1});
    theScene.m_position = CVector(1, 0, 0);
    Push(kStepRotateCommand);
    Push(kStepRotateZ, 0, 0, 180, text);
    theScene.UndoStep();
    return theScene.m_models[0].m_vertices[0];
  };
  EXPECT_NEAR(vertexAfterUndo("").m_x, 2, 1e-4f);                            // about (1, 0, 0)
  EXPECT_NEAR(vertexAfterUndo("5.000000,0.000000,0.000000").m_x, 10, 1e-4f);  // about (5, 0, 0)
  EXPECT_NEAR(vertexAfterUndo("5.000000,0.000000").m_x, 0, 1e-6f);           // malformed: left out
}

TEST_F(UndoSteps, HiddenFacesFlagFollowsTheUndoneHideAndShow) {
  theScene.m_models = {TwoQuads()};
  SelectFace(theScene.m_models[0], 0);
  Push(kStepSelectTool, 0, 0, 0, "", "", kPanelSelect);
  panels::SelectPanelActions().OnCommand(panels::SelectCommand::Hide);
  ASSERT_TRUE(theScene.m_hasHiddenFaces);
  theScene.UndoStep();
  EXPECT_FALSE(theScene.m_models[0].m_faces[0].m_isHidden);
  EXPECT_FALSE(theScene.m_hasHiddenFaces);

  theScene.m_models[0].m_faces[1].m_isHidden = true;
  theScene.m_hasHiddenFaces = true;
  panels::SelectPanelActions().OnCommand(panels::SelectCommand::Show);
  ASSERT_FALSE(theScene.m_hasHiddenFaces);
  theScene.UndoStep();
  EXPECT_TRUE(theScene.m_models[0].m_faces[1].m_isHidden);
  EXPECT_FALSE(theScene.m_models[0].m_faces[0].m_isHidden);
  EXPECT_TRUE(theScene.m_hasHiddenFaces);
}

// ---- the centre the primitives, the UV plane and the gizmo share ----

// A primitive placed by a field keeps its place through the undo of any later step: the select
// tool (which leaves the centre), the move tool and a select click (which put the gizmo on the
// selection), so that Create then makes it where the field put it.
TEST_F(UndoSteps, UndoKeepsThePrimitivePositionAFieldPut) {
  const struct {
    const char* name;
    int type, mode;
    Panel panel;
  } laterSteps[] = {{"the select tool", 105, 105, kPanelSelect},
                    {"the move tool", 141, 142, kPanelMove},
                    {"a select click", 106, 105, kPanelSelect}};
  for (const auto& later : laterSteps) {
    SCOPED_TRACE(later.name);
    SetUp();
    theScene.m_models = {Cube()};
    SelectFace(theScene.m_models[0], 1);  // a selection whose centre is elsewhere: (0, 0, 1)
    theScene.m_toolMode = kStepBoxMove;
    Push(kStepBoxCommand, 1, 1, 1, "200.000000,200.000000,200.000000", "", kPanelBox);
    panels::PrimitivePanelActions box(*PrimitiveFamilyOfPanel(kPanelBox));
    box.OnFieldEdit(panels::PrimitiveGroup::Position, 0, "300");
    theScene.m_toolMode = StepFromNumber(later.mode);
    if (later.type != 105) theScene.UpdateGizmoCenter();  // as the command or the click does
    Push(StepFromNumber(later.type), 0, 0, 0, "", "", later.panel);

    theStepLog.m_currentPanel = theScene.UndoStep();
    theScene.Render();
    EXPECT_FLOAT_EQ(theScene.m_position.m_x, 300);
    box.OnCreate();
    float lowest = 1e9f, highest = -1e9f;
    for (const CVector& v : theScene.m_models.back().m_vertices) {
      lowest = std::min(lowest, v.m_x);
      highest = std::max(highest, v.m_x);
    }
    EXPECT_FLOAT_EQ((lowest + highest) / 2, 300);
  }
}

// The UV plane stays where its field put it through the undo of a later step, so the next UV
// tool renders the same projection onto the selected faces.
TEST_F(UndoSteps, UndoKeepsTheUVPlaneAFieldPut) {
  theScene.m_models = {Cube()};
  SelectFace(theScene.m_models[0], 0);
  SelectFace(theScene.m_models[0], 4);
  theScene.m_position = CVector(0, 0, 200);
  theScene.m_rotation = CVector(90, 0, 0);
  theScene.m_scale = CVector(200, 200, 200);
  theScene.m_toolMode = kStepUVMoveDrag;
  Push(kStepUVCommand, 0, 0, 0,
       "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,200.000000,200.000000,200.000000", "", kPanelUVMapping);
  theScene.Render();
  panels::UVPanelActions uv;
  uv.OnFieldEdit(panels::UVPanelActions::Position, 0, "30");
  uv.OnFieldEdit(panels::UVPanelActions::Rotation, 1, "20");
  const CModel projected = theScene.m_models[0];
  const CVector position = theScene.m_position;
  theScene.m_toolMode = kStepSelectTool;
  Push(kStepSelectTool, 0, 0, 0, "", "", kPanelSelect);

  theStepLog.m_currentPanel = theScene.UndoStep();
  theScene.Render();
  uv.OnRadio(0);  // the plane's move tool again: it projects at once
  fixtures::ExpectNearVector(theScene.m_position, position, 1e-5f, "plane centre");
  EXPECT_FLOAT_EQ(theScene.m_rotation.m_y, 20);
  for (int f : {0, 4})
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(theScene.m_models[0].m_faces[f].m_uvs[c].m_u, projected.m_faces[f].m_uvs[c].m_u) << f;
      EXPECT_FLOAT_EQ(theScene.m_models[0].m_faces[f].m_uvs[c].m_v, projected.m_faces[f].m_uvs[c].m_v) << f;
    }
}

// ---- model and material lists ----

TEST_F(UndoSteps, ModelListClicksAreRevertedOnTheModelOfTheirRow) {
  theScene.m_models = {Cube("A"), Cube("B"), Cube("C"), Cube("D")};
  // Eye icon of model 2 (row 2): state 0 became 3; text2 holds the model current before.
  theScene.m_currentModel = 2;
  theScene.m_models[2].m_state = kModelHidden;
  Push(kStepModelListClick, 2, 0, 0, "C", "2");
  theScene.m_currentModel = 0;
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_models[2].m_state, kModelEditable);
  EXPECT_EQ(theScene.m_currentModel, 2);

  // A click on a name (second number 2) changes no state.
  theScene.m_currentModel = 3;
  Push(kStepModelListClick, 3, 2, 0, "D", "0");
  theScene.m_models[3].m_state = kModelLocked;
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_currentModel, 0);
  EXPECT_EQ(theScene.m_models[3].m_state, kModelLocked);

  // With model 1 removed, row 1 is model 2: its lock comes back, not model 1's.
  theScene.m_models[1].m_isRemoved = true;
  theScene.m_models[2].m_state = kModelLocked;
  Push(kStepModelListClick, 1, 1, 0, "C", "3");
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_models[2].m_state, kModelEditable);
  EXPECT_EQ(theScene.m_models[1].m_state, kModelEditable);
  EXPECT_EQ(theScene.m_currentModel, 3);

  // The settings command (27) records the row too.
  theScene.m_currentModel = 0;
  Push(kStepModelSettings, 1, 2, 0, "C");
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_currentModel, 2);

  // Deleting the model at row 1 (model 2): its undo brings model 2 back.
  theScene.m_currentModel = 2;
  Push(kStepModelDelete, 1, 2, 2, "C");
  theScene.RemoveCurrentModel();
  ASSERT_TRUE(theScene.m_models[2].m_isRemoved);
  theScene.UndoStep();
  EXPECT_FALSE(theScene.m_models[2].m_isRemoved);
  EXPECT_TRUE(theScene.m_models[1].m_isRemoved);
  EXPECT_EQ(theScene.m_currentModel, 2);

  // Material settings (59) record the row as well.
  theScene.m_materials.resize(3);
  theScene.m_materials[0].m_isRemoved = true;
  Push(kStepMaterialSettings, 1, 2, 0);
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_currentMaterial, 2);
}

TEST_F(UndoSteps, AddedModelsAndMaterialsArePopped) {
  struct Case {
    int type;
    float p1, p2, p3;
  };
  // Paste (16) names no model: the current index is kept inside the shorter list.
  const Case cases[] = {{16, 0, 0, 0}, {29, 0, 0, 0}, {30, 1, 2, 0}, {61, 0, 0, 0}, {62, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetUp();
    theScene.m_models = {Cube("A"), Cube("B")};
    theScene.m_materials.resize(2);
    theScene.m_currentModel = 1;
    theScene.m_currentMaterial = 1;
    Push(StepFromNumber(c.type), c.p1, c.p2, c.p3);
    theScene.UndoStep();
    const bool material = c.type >= 61;
    EXPECT_EQ(theScene.m_models.size(), material ? 2u : 1u);
    EXPECT_EQ(theScene.m_materials.size(), material ? 1u : 2u);
    EXPECT_EQ(material ? theScene.m_currentMaterial : theScene.m_currentModel, 0);
  }
}

TEST_F(UndoSteps, MqoImportIsCutBackToTheCountsBeforeIt) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "kestrin_undo_import.mqo";
  {
    std::ofstream out(path);
    out << "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 1 {\n"
           "\t\"red\" col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\n}\n";
    for (int i = 0; i < 3; ++i)
      out << "Object \"obj" << i << "\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
          << "\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n";
    out << "Eof\n";
  }
  theScene.m_models = {Cube("A"), Cube("B")};
  int models = 0, materials = 0;
  theScene.GetModelAndMaterialCounts(models, materials);
  ASSERT_TRUE(ImportMqoFile(theScene, path.string()).Succeeded());
  std::filesystem::remove(path);
  ASSERT_EQ(theScene.m_models.size(), 5u);
  ASSERT_EQ(theScene.m_materials.size(), 2u);
  Push(kStepImport, static_cast<float>(models), static_cast<float>(materials), 0, "kestrin_undo_import.mqo");
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_models.size(), 2u);
  EXPECT_EQ(theScene.m_materials.size(), 1u);
  EXPECT_LT(theScene.m_currentModel, 2);
  EXPECT_LT(theScene.m_currentMaterial, 1);
}

TEST_F(UndoSteps, MergesThatMergedNothingOnlyRestoreTheCurrentIndex) {
  theScene.m_models = {Cube("A"), Cube("B")};
  // Ctrl+click on the current model itself: the list's (row, 2, old), no counts.
  Push(kStepModelMerge, 1, 2, 1);
  theScene.m_currentModel = 0;
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_currentModel, 1);
  EXPECT_FALSE(theScene.m_models[0].m_isRemoved);
  EXPECT_EQ(theScene.m_models[1].m_vertices.size(), 8u);

  theScene.m_materials.resize(2);
  theScene.m_materials[1].m_isRemoved = true;
  Push(kStepMaterialMerge, 0, 1, 0);
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_currentMaterial, 1);
  EXPECT_TRUE(theScene.m_materials[1].m_isRemoved);
}

TEST_F(UndoSteps, ModelAndMaterialPanelValues) {
  theScene.m_models = {Cube("A"), Cube("B")};
  theScene.m_materials.resize(2);
  Push(kStepModelName, 1, 0, 0, "New", "Old");
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_models[1].m_name, "Old");
  EXPECT_EQ(theScene.m_currentModel, 1);
  Push(kStepSmoothingAngle, 80, 0, 30);
  theScene.UndoStep();
  EXPECT_FLOAT_EQ(theScene.m_models[0].m_smoothingAngle, 30);
  Push(kStepSubdivision4, 1, 8, 0);
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_models[1].m_subdivisionLevel, 8);
  Push(kStepMaterialName, 1, 0, 0, "New", "Mat");
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_materials[1].m_name, "Mat");
  // Field steps: 75..83 and 84..92 share the fields in the same order.
  const std::pair<int, float CMaterial::*> fields[] = {{75, &CMaterial::m_red},     {86, &CMaterial::m_blue},
                                                       {78, &CMaterial::m_opacity}, {89, &CMaterial::m_emission},
                                                       {82, &CMaterial::m_power},   {92, &CMaterial::m_ambient}};
  for (const auto& [type, field] : fields) {
    SCOPED_TRACE(type);
    theScene.m_materials[1].*field = 0.5f;
    Push(StepFromNumber(type), 0.5f, 1, 0.125f);
    theScene.UndoStep();
    EXPECT_FLOAT_EQ(theScene.m_materials[1].*field, 0.125f);
    EXPECT_EQ(theScene.m_currentMaterial, 1);
  }
  // The GL colours follow the restored values.
  CMaterial expected = theScene.m_materials[1];
  expected.UpdateGLColors();
  EXPECT_FLOAT_EQ(theScene.m_materials[1].m_glAmbient[0], expected.m_glAmbient[0]);
  EXPECT_FLOAT_EQ(theScene.m_materials[1].m_glDiffuse[2], expected.m_glDiffuse[2]);
  // Texture name back to none.
  theScene.m_materials[0].SetTextureName("wood.bmp");
  Push(kStepTextureFile, 0, 0, 0, "wood.bmp", "");
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_materials[0].m_textureName, "");
  EXPECT_EQ(theScene.m_currentMaterial, 0);
}

// ---- face tools ----

class FaceToolUndo : public UndoSteps {
 protected:
  // A quad face built by four clicks on model 0 (TwoQuads): two on its vertices 0 and 1,
  // then two free points that became vertices 6 and 7.
  void ClickQuad(bool complete) {
    theScene.m_models = {TwoQuads()};
    Push(kStepPolygonCommand, 0, 0, 0, "", "", kPanelPolygon);
    Push(kStepQuadClick, 0, 0, 0, "0,0,4,0", "1", kPanelPolygon);
    Push(kStepQuadClick, 0, 0, 0, "0,1,4,0", "2", kPanelPolygon);
    Push(kStepQuadClick, 0, 0, 0, "-1,6,4,0", "3", kPanelPolygon);
    if (!complete) {
      theScene.m_clicks.assign(3, FaceToolClick());
      return;
    }
    Push(kStepQuadClick, 0, 0, 0, "-1,7,4,0", "4", kPanelPolygon);
    CModel& m = theScene.m_models[0];
    m.m_vertices.push_back(CVector(5, 5, 0));
    m.m_vertices.push_back(CVector(6, 5, 0));
    m.m_faces.push_back(Face({0, 1, 6, 7}));
  }
};

TEST_F(FaceToolUndo, UndoingTheLastClickTakesBackTheWholeFace) {
  ClickQuad(true);
  theScene.m_toolMode = kStepNone;
  EXPECT_EQ(theScene.UndoStep(), kPanelPolygon);
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_EQ(theScene.m_steps.back().m_type, kStepPolygonCommand);
  EXPECT_EQ(theScene.m_models[0].m_vertices.size(), 6u);
  EXPECT_EQ(theScene.m_models[0].m_faces.size(), 2u);
  EXPECT_EQ(theScene.m_toolMode, kStepQuadClick);
  EXPECT_EQ(theScene.m_verticesPerFace, 4);
  EXPECT_FALSE(g_undoFaceCommitted);
}

TEST_F(FaceToolUndo, AnUnfinishedFaceDiscardsItsClicks) {
  ClickQuad(false);
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_TRUE(theScene.m_clicks.empty());
  EXPECT_EQ(theScene.m_models[0].m_vertices.size(), 6u);
  EXPECT_EQ(theScene.m_models[0].m_faces.size(), 2u);
}

// Changing the face kind completes the corners placed so far as a face; undoing the change
// takes that face out again and puts the corners back under construction, as they were.
TEST_F(FaceToolUndo, AFaceCompletedByAKindChangeKeepsItsCornerCount) {
  theScene.m_models = {TwoQuads()};
  Push(kStepPolygonCommand);
  Push(kStepQuadClick, 0, 1, 0, "0,0,4,0", "1");
  Push(kStepQuadClick, 1, 1, 0, "0,1,4,0", "2");
  Push(kStepQuadClick, 5, 5, 0, "-1,6,4,0", "3").m_undoIndices = {{3}};
  theScene.m_models[0].m_vertices.push_back(CVector(5, 5, 0));
  theScene.m_models[0].m_faces.push_back(Face({0, 1, 6}, 0));
  theScene.m_verticesPerFace = 3;
  Push(kStepQuadCommand, 0, 4, 0);
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_verticesPerFace, 4);
  EXPECT_EQ(theScene.m_steps.size(), 5u);
  EXPECT_EQ(theScene.m_models[0].m_faces.size(), 2u);
  EXPECT_EQ(theScene.m_models[0].m_vertices.size(), 6u);
  ASSERT_EQ(theScene.m_clicks.size(), 3u);
  EXPECT_EQ(theScene.m_clicks[1].m_model, 0);
  EXPECT_EQ(theScene.m_clicks[1].m_vertex, 1);
  EXPECT_EQ(theScene.m_clicks[2].m_model, -1);
  EXPECT_FLOAT_EQ(theScene.m_clicks[2].m_position.m_x, 5);
  ASSERT_EQ(theScene.m_polygon.m_faces.size(), 1u);
  EXPECT_EQ(theScene.m_polygon.m_faces[0].CornerCount(), 3);
  EXPECT_FLOAT_EQ(theScene.m_polygon.m_vertices[1].m_x, 1);
  EXPECT_TRUE(theScene.m_steps.back().m_undoIndices.empty());
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_EQ(theScene.m_models[0].m_faces.size(), 2u);
  EXPECT_EQ(theScene.m_models[0].m_vertices.size(), 6u);
}

TEST_F(FaceToolUndo, TheChainStopsAtForeignStepsAndAtTheFirstStep) {
  // The click before is not a click of this face.
  theScene.m_models = {TwoQuads()};
  Push(kStepPolygonCommand);
  Push(kStepFlipClickedCommand);
  Push(kStepQuadClick, 0, 0, 0, "0,1,4,0", "2");
  theScene.m_clicks.assign(2, FaceToolClick());
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_steps.size(), 3u);
  EXPECT_TRUE(theScene.m_clicks.empty());
  EXPECT_EQ(theScene.m_toolMode, kStepQuadClick);
  EXPECT_FALSE(g_undoFaceCommitted);

  // A click numbered out of order ends the chain too.
  Push(kStepQuadClick, 0, 0, 0, "0,0,4,0", "1");
  Push(kStepQuadClick, 0, 0, 0, "0,1,4,0", "3");
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_steps.size(), 4u);

  // Clicks numbered beyond a face's corners chain no further, however many there are.
  SetUp();
  theScene.m_models = {TwoQuads()};
  for (int c = 1; c <= 20000; ++c)
    theScene.m_steps.emplace_back(kStepQuadClick, 0, 0, 0, "0,0,4,0", kPanelPolygon, std::to_string(c));
  theScene.m_currentStep = static_cast<int>(theScene.m_steps.size()) - 1;
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_steps.size(), 20000u);

  // The first step is never undone, even when it looks like a click.
  SetUp();
  theScene.m_models = {TwoQuads()};
  theScene.m_steps[0] = COperation(kStepQuadClick, 0, 0, 0, "0,0,4,0", kPanelNone, "1");
  Push(kStepQuadClick, 0, 0, 0, "0,1,4,0", "2");
  theScene.UndoStep();
  ASSERT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_EQ(theScene.m_steps[0].m_type, kStepQuadClick);
  EXPECT_EQ(theScene.m_currentStep, 0);
}

// ---- clipboard, painting, diagonals, triangulation ----

TEST_F(UndoSteps, CutGivesBackTheCutFacesSelected) {
  theScene.m_models = {Cube()};
  Push(kStepMoveCommand);
  CModel& m = theScene.m_models[0];
  for (int f : {1, 3}) {
    SelectFace(m, f);
    m.m_faces[f].m_isRemoved = true;
  }
  Push(kStepCut);
  theScene.ClearSelection();
  theScene.UndoStep();
  for (int f = 0; f < 6; ++f) {
    EXPECT_FALSE(m.m_faces[f].m_isRemoved) << f;
    EXPECT_EQ(m.m_faces[f].m_isSelected, f == 1 || f == 3) << f;
  }
}

TEST_F(UndoSteps, PaintingAllSelectedFacesIsUndoneFaceByFace) {
  theScene.m_models = {Cube()};
  theScene.m_materials.resize(3);
  CModel& m = theScene.m_models[0];
  m.m_faces[2].m_material = 2;
  m.m_faces[4].m_isRemoved = true;
  COperation& step = Push(kStepPaintSelectedFaces, 1);
  step.m_undoIndices = {{0, 0, 2, 0, 0, 0}};
  for (int f = 0; f < 6; ++f) m.m_faces[f].m_material = 1;
  theScene.UndoStep();
  EXPECT_EQ(m.m_faces[2].m_material, 2);
  EXPECT_EQ(m.m_faces[0].m_material, 0);
  EXPECT_EQ(m.m_faces[4].m_material, 1);  // removed when painted: keeps what it has now
  EXPECT_EQ(theScene.m_currentMaterial, 1);
}

TEST_F(UndoSteps, DiagonalClicksRemoveWhatTheyAppended) {
  struct Case {
    int type;
    float appended;
    int added;
  };
  for (const Case& c : {Case{505, 0, 2}, Case{511, 6, 6}, Case{509, 0, 1}}) {
    SCOPED_TRACE(c.type);
    SetUp();
    theScene.m_models = {Cube(), TwoQuads()};
    Push(StepFromNumber(c.type - 1));
    CModel& m = theScene.m_models[1];
    m.m_faces[0].m_isRemoved = true;
    SelectFace(m, 0);
    for (int i = 0; i < c.added; ++i) m.m_faces.push_back(Face({0, 1, 4}));
    Push(StepFromNumber(c.type), 1, c.appended);
    theScene.ClearSelection();
    theScene.UndoStep();
    EXPECT_EQ(m.m_faces.size(), 2u);
    EXPECT_FALSE(m.m_faces[0].m_isRemoved);
    EXPECT_EQ(theScene.m_currentModel, 1);
    EXPECT_EQ(theScene.m_toolMode, StepFromNumber(c.type));
  }
}

TEST_F(UndoSteps, TriangulateUndoBringsBackOnlyTheQuadsItRemoved) {
  CModel quads = Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0), CVector(2, 1, 0),
                       CVector(2, 0, 0)},
                      {{0, 1, 2, 3}, {3, 2, 4, 5}, {0, 1, 2, 3}});
  quads.m_faces[2].m_isRemoved = true;  // removed earlier, still selected
  for (int f = 0; f < 3; ++f) SelectFace(quads, f);
  theScene.m_models = {quads};
  COperation& step = Push(kStepTriangulateSelected);
  step.m_undoIndexLists = {{{0, 1, 2, 3}, {3, 2, 4, 5}, {0, 1, 2, 3}}};
  CModel& m = theScene.m_models[0];
  for (int f : {0, 1}) {
    const std::vector<int> q = Corners(m.m_faces[f]);
    m.m_faces[f].m_isRemoved = true;
    m.m_faces.push_back(Face({q[0], q[1], q[2]}));
    m.m_faces.push_back(Face({q[2], q[3], q[0]}));
  }
  theScene.ClearSelection();
  theScene.UndoStep();
  ASSERT_EQ(m.m_faces.size(), 3u);
  EXPECT_FALSE(m.m_faces[0].m_isRemoved);
  EXPECT_FALSE(m.m_faces[1].m_isRemoved);
  EXPECT_TRUE(m.m_faces[2].m_isRemoved);
}

// ---- tools whose data sit in the step before their own ----

TEST_F(UndoSteps, ExtrusionsReadTheStepBefore) {
  // Region: quad 0 of TwoQuads replaced by a copy on vertices 6..9 and four side quads.
  theScene.m_models = {TwoQuads()};
  COperation& before = Push(kStepExtrudeRegionCommand);
  before.m_undoIndexLists = {std::vector<std::vector<int>>(6)};
  before.m_undoIndices = {{1, 0}};
  CModel& m = theScene.m_models[0];
  for (int i = 0; i < 4; ++i) m.m_vertices.push_back(CVector(0, 0, 1));
  m.m_faces[0].m_isRemoved = true;
  m.m_faces.push_back(Face({6, 7, 8, 9}));
  for (int i = 0; i < 4; ++i) m.m_faces.push_back(Face({6, 7, 1, 0}));
  Push(kStepExtrudeRegionDrag);
  theScene.UndoStep();
  EXPECT_EQ(m.m_vertices.size(), 6u);
  EXPECT_EQ(m.m_faces.size(), 2u);
  EXPECT_FALSE(m.m_faces[0].m_isRemoved);
  EXPECT_EQ(theScene.m_toolMode, kStepExtrudeRegionDrag);
  EXPECT_EQ(theScene.m_steps.size(), 2u);

  // Each face: quad 1 moved onto new vertices 6..9; side faces appended.
  SetUp();
  theScene.m_models = {TwoQuads()};
  COperation& previous = Push(kStepBevelCommand);
  previous.m_undoIndexLists = {{{0, 1, 4, 3}, {1, 2, 5, 4}}};
  previous.m_undoIndices = {std::vector<int>(6, 0)};
  CModel& e = theScene.m_models[0];
  for (int i = 0; i < 4; ++i) e.m_vertices.push_back(CVector(1, 1, 1));
  e.m_faces[1].SetVertices({6, 7, 8, 9});
  for (int i = 0; i < 4; ++i) e.m_faces.push_back(Face({9, 8, 2, 5}));
  Push(kStepBevelDrag);
  theScene.UndoStep();
  EXPECT_EQ(e.m_vertices.size(), 6u);
  ASSERT_EQ(e.m_faces.size(), 2u);
  EXPECT_EQ(Corners(e.m_faces[1]), (std::vector<int>{1, 2, 5, 4}));
  EXPECT_EQ(theScene.m_toolMode, kStepBevelDrag);
}

TEST_F(UndoSteps, TwoBeltCutsInARowUndoneOneByOne) {
  theScene.m_models = {Cube("A"), TwoQuads("B")};
  CModel& m = theScene.m_models[1];
  // The first cut keeps its data in the command step, the second in the first cut's step.
  COperation& command = Push(kStepBeltCutCommand);
  m.m_faces[0].m_isRemoved = true;
  m.m_vertices.insert(m.m_vertices.end(), {CVector(), CVector()});
  m.m_faces.push_back(Face({0, 6, 7, 3}));
  m.m_faces.push_back(Face({6, 1, 4, 7}));
  command.m_param1 = 1;
  command.m_undoIndexLists = {{}, {{6}}};
  command.m_undoIndices = {{}, {1, 0}};
  COperation& first = Push(kStepBeltCutClick);
  m.m_faces[2].m_isRemoved = true;
  m.m_vertices.push_back(CVector());
  m.m_faces.push_back(Face({0, 8, 7, 3}));
  first.m_param1 = 1;
  first.m_undoIndexLists = {{}, {{8}}};
  first.m_undoIndices = {{}, {0, 0, 1, 0}};
  Push(kStepBeltCutClick);
  theScene.m_currentModel = 0;

  theScene.UndoStep();
  EXPECT_EQ(m.m_vertices.size(), 8u);
  EXPECT_EQ(m.m_faces.size(), 4u);
  EXPECT_FALSE(m.m_faces[2].m_isRemoved);
  EXPECT_TRUE(m.m_faces[0].m_isRemoved);
  EXPECT_EQ(theScene.m_currentModel, 1);
  EXPECT_EQ(theScene.m_toolMode, kStepBeltCutClick);
  theScene.UndoStep();
  EXPECT_EQ(m.m_vertices.size(), 6u);
  EXPECT_EQ(m.m_faces.size(), 2u);
  EXPECT_FALSE(m.m_faces[0].m_isRemoved);
  EXPECT_EQ(theScene.m_models[0].m_faces.size(), 6u);
}

TEST_F(UndoSteps, KnifeEndTakesItsBeginAlongButNothingElse) {
  theScene.m_models = {TwoQuads(), Cube()};
  theScene.m_models[1].m_state = kModelLocked;  // locked: the knife skipped it
  Push(kStepKnifeCutCommand, 0, 0, 0, "", "", kPanelKnife);
  Push(kStepKnifeDrag, 1, 2, 3, "", "begin", kPanelKnife);
  CModel& m = theScene.m_models[0];
  m.m_faces[1].m_isRemoved = true;
  m.m_vertices.insert(m.m_vertices.end(), {CVector(), CVector()});
  m.m_faces.push_back(Face({1, 6, 7, 4}));
  m.m_faces.push_back(Face({6, 2, 5, 7}));
  COperation& end = Push(kStepKnifeDrag, 0, 0, 0, "1,2,3,4,5,6", "end", kPanelKnife);
  end.m_undoIndexLists = {{{6}}, {}};
  end.m_undoIndices = {{0, 1}, {}};
  EXPECT_EQ(theScene.UndoStep(), kPanelKnife);
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_EQ(theScene.m_toolMode, kStepKnifeDrag);  // the knife radio's tool
  EXPECT_EQ(m.m_vertices.size(), 6u);
  EXPECT_EQ(m.m_faces.size(), 2u);
  EXPECT_FALSE(m.m_faces[1].m_isRemoved);
  EXPECT_EQ(theScene.m_models[1].m_faces.size(), 6u);

  // A cut that crossed nothing: the models stay, both steps go.
  Push(kStepKnifeDrag, 0, 0, 0, "", "begin");
  COperation& nothing = Push(kStepKnifeDrag, 0, 0, 0, "", "end");
  nothing.m_undoIndexLists = {{{6}}, {}};
  nothing.m_undoIndices = {{0, 0}, {}};
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_EQ(m.m_faces.size(), 2u);

  // An end whose step before is not its begin goes alone; one at step 1 never takes step 0.
  Push(kStepKnifeDrag, 0, 0, 0, "", "end");
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  SetUp();
  theScene.m_steps[0] = COperation(kStepKnifeDrag, 0, 0, 0, "", kPanelNone, "begin");
  Push(kStepKnifeDrag, 0, 0, 0, "", "end");
  theScene.UndoStep();
  EXPECT_EQ(theScene.m_steps.size(), 1u);
}

TEST_F(UndoSteps, MirrorCopyAndFreezeAllWithARemovedModel) {
  theScene.m_models = {TwoQuads(), Cube()};
  COperation& mirror = Push(kStepMirrorYZ);
  mirror.m_undoIndexLists = {{{2}}, {}};
  mirror.m_undoIndices = {{6}, {}};
  CModel& m = theScene.m_models[0];
  m.m_vertices.insert(m.m_vertices.end(), 3, CVector(-1, 0, 0));
  m.m_faces.push_back(Face({6, 7, 8}));
  theScene.UndoStep();
  EXPECT_EQ(m.m_vertices.size(), 6u);
  EXPECT_EQ(m.m_faces.size(), 2u);
  EXPECT_EQ(theScene.m_models[1].m_faces.size(), 6u);

  theScene.m_models[1].m_isRemoved = true;
  COperation& freeze = Push(kStepFreezeAll);
  freeze.m_undoIndexLists = {{{1}, {1}}, {}};
  freeze.m_undoIndices = {{1, 1, 1, 1, 1, 1}, {}};
  for (CFace& f : m.m_faces) f.m_isRemoved = true;
  for (CVector& v : m.m_vertices) v.m_isRemoved = true;
  m.m_vertices.push_back(CVector());
  m.m_faces.push_back(Face({6, 0, 1}));
  theScene.UndoStep();
  EXPECT_EQ(m.m_vertices.size(), 6u);
  ASSERT_EQ(m.m_faces.size(), 2u);
  EXPECT_FALSE(m.m_faces[1].m_isRemoved);
  EXPECT_FALSE(m.m_vertices[5].m_isRemoved);
  EXPECT_EQ(theScene.m_models[1].m_faces.size(), 6u);  // removed model: untouched
}

TEST_F(UndoSteps, UVCommandGivesBackThePlaneAndTheUVs) {
  theScene.m_models = {TwoQuads()};
  CModel& m = theScene.m_models[0];
  m.m_faces[0].m_uvs.assign(4, CUV(0.25f, 0.75f));
  COperation& step = Push(kStepUVCommand, 0, 0, 0, "1.000000,2.000000,3.000000,4.000000,5.000000,6.000000,7.000000,8.000000,9.000000");
  step.m_undoPositions = {{VertexPosition{2, 0.5f, 0.5f, 0}, VertexPosition{999, 1, 1, 0}}};
  step.m_undoIndices = {{1}};
  m.m_faces[1].m_uvs.assign(4, CUV(1, 1));
  theScene.UndoStep();
  EXPECT_FLOAT_EQ(theScene.m_position.m_x, 1);
  EXPECT_FLOAT_EQ(theScene.m_rotation.m_y, 5);
  EXPECT_FLOAT_EQ(theScene.m_scale.m_z, 9);
  EXPECT_FLOAT_EQ(m.m_faces[0].m_uvs[2].m_u, 0.5f);
  EXPECT_FLOAT_EQ(m.m_faces[0].m_uvs[1].m_u, 0.25f);
  EXPECT_TRUE(m.m_faces[1].m_uvs.empty());
}

TEST_F(UndoSteps, ABlankStepOnlyMovesTheLessonBack) {
  theScene.m_models = {TwoQuads()};
  SelectFace(theScene.m_models[0], 1);
  Push(kStepSelectTool, 0, 0, 0, "", "", kPanelSelect);
  theScene.ClearSelection();
  Push(kStepNone);
  const CCentigrade before = theScene;
  EXPECT_EQ(theScene.UndoStep(), kPanelSelect);
  EXPECT_EQ(theScene.m_toolMode, kStepSelectTool);
  EXPECT_TRUE(theScene.m_models[0].m_faces[1].m_isSelected);
  EXPECT_EQ(theScene.m_models[0].m_faces.size(), before.m_models[0].m_faces.size());
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  // Undo never touches the list's lines; the command trims them.
  EXPECT_EQ(m_list.LineCount(), 3);
}

}  // namespace
