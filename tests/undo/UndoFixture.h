#pragma once
// The program's scene and step log with a list window, a new document's first step, and a
// snapshot of everything undo must give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/Undo.h"
#include "scene/Document.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"

namespace undo {

inline CFace Face(std::vector<int> corners, int material = 0) {
  CFace face(material);
  face.SetVertices(corners);
  return face;
}

inline CModel Make(std::vector<CVector> vertices, std::vector<std::vector<int>> faces, const char* name = "Model1") {
  CModel m;
  m.m_name = name;
  m.m_vertices = std::move(vertices);
  for (auto& f : faces) m.m_faces.push_back(Face(f));
  return m;
}

// Two unit quads sharing the edge (1, 4): quad 0 is 0 1 4 3, quad 1 is 1 2 5 4.
inline CModel TwoQuads(const char* name = "Model1") {
  return Make({CVector(0, 1, 0), CVector(1, 1, 0), CVector(2, 1, 0), CVector(0, 0, 0), CVector(1, 0, 0),
               CVector(2, 0, 0)},
              {{0, 1, 4, 3}, {1, 2, 5, 4}}, name);
}

// A cube of side 2 around the origin.
inline CModel Cube(const char* name = "Model1") {
  return Make({CVector(-1, -1, -1), CVector(1, -1, -1), CVector(1, 1, -1), CVector(-1, 1, -1), CVector(-1, -1, 1),
               CVector(1, -1, 1), CVector(1, 1, 1), CVector(-1, 1, 1)},
              {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}}, name);
}

inline void SelectFace(CModel& m, int f) {
  m.m_faces[f].m_isSelected = true;
  m.m_faces[f].SetAllEdgesSelected(true);
}

inline void SelectVertices(CModel& m, std::vector<int> vertices) {
  for (int v : vertices) m.m_vertices[v].m_isSelected = true;
}

// Every corner of every face names a vertex of its model.
inline bool CornersInside(const CCentigrade& s) {
  for (const CModel& m : s.m_models)
    for (const CFace& f : m.m_faces)
      for (int v : f.m_vertices)
        if (v < 0 || v >= static_cast<int>(m.m_vertices.size())) return false;
  return true;
}

struct Snapshot {
  explicit Snapshot(const CCentigrade& s) : scene(s) {}
  CCentigrade scene;
};

// Everything a revert may touch, compared field by field (positions within `tolerance`).
inline void ExpectSameScene(const CCentigrade& a, const CCentigrade& b, bool selection = true, float tolerance = 1e-3f) {
  ASSERT_EQ(a.m_models.size(), b.m_models.size());
  for (size_t i = 0; i < a.m_models.size(); ++i) {
    SCOPED_TRACE("model " + std::to_string(i));
    const CModel &x = a.m_models[i], &y = b.m_models[i];
    EXPECT_EQ(x.m_name, y.m_name);
    EXPECT_EQ(x.m_state, y.m_state);
    EXPECT_EQ(x.m_isRemoved, y.m_isRemoved);
    EXPECT_EQ(x.m_subdivisionLevel, y.m_subdivisionLevel);
    EXPECT_EQ(x.m_smoothingAngle, y.m_smoothingAngle);
    ASSERT_EQ(x.m_vertices.size(), y.m_vertices.size());
    for (size_t v = 0; v < x.m_vertices.size(); ++v) {
      SCOPED_TRACE("vertex " + std::to_string(v));
      EXPECT_NEAR(x.m_vertices[v].m_x, y.m_vertices[v].m_x, tolerance);
      EXPECT_NEAR(x.m_vertices[v].m_y, y.m_vertices[v].m_y, tolerance);
      EXPECT_NEAR(x.m_vertices[v].m_z, y.m_vertices[v].m_z, tolerance);
      EXPECT_EQ(x.m_vertices[v].m_isRemoved, y.m_vertices[v].m_isRemoved);
      EXPECT_EQ(x.m_vertices[v].m_isHidden, y.m_vertices[v].m_isHidden);
      if (selection) {
        EXPECT_EQ(x.m_vertices[v].m_isSelected, y.m_vertices[v].m_isSelected);
      }
    }
    ASSERT_EQ(x.m_faces.size(), y.m_faces.size());
    for (size_t f = 0; f < x.m_faces.size(); ++f) {
      SCOPED_TRACE("face " + std::to_string(f));
      const CFace &p = x.m_faces[f], &q = y.m_faces[f];
      EXPECT_EQ(std::vector<int>(p.m_vertices.begin(), p.m_vertices.end()),
                std::vector<int>(q.m_vertices.begin(), q.m_vertices.end()));
      EXPECT_EQ(p.m_material, q.m_material);
      EXPECT_EQ(p.m_isRemoved, q.m_isRemoved);
      EXPECT_EQ(p.m_isHidden, q.m_isHidden);
      EXPECT_EQ(p.m_uvs.size(), q.m_uvs.size());
      if (selection) {
        EXPECT_EQ(p.m_isSelected, q.m_isSelected);
        EXPECT_EQ(std::vector<bool>(p.m_edgeSelected.begin(), p.m_edgeSelected.end()),
                  std::vector<bool>(q.m_edgeSelected.begin(), q.m_edgeSelected.end()));
      }
    }
  }
  ASSERT_EQ(a.m_materials.size(), b.m_materials.size());
  for (size_t i = 0; i < a.m_materials.size(); ++i) {
    SCOPED_TRACE("material " + std::to_string(i));
    const CMaterial &x = a.m_materials[i], &y = b.m_materials[i];
    EXPECT_EQ(x.m_name, y.m_name);
    EXPECT_EQ(x.m_isRemoved, y.m_isRemoved);
    EXPECT_EQ(x.m_red, y.m_red);
    EXPECT_EQ(x.m_power, y.m_power);
    EXPECT_EQ(x.m_textureName, y.m_textureName);
  }
  EXPECT_EQ(a.m_currentModel, b.m_currentModel);
  EXPECT_EQ(a.m_currentMaterial, b.m_currentMaterial);
  EXPECT_EQ(a.m_toolMode, b.m_toolMode);
  EXPECT_EQ(a.m_selectMode, b.m_selectMode);
  EXPECT_EQ(a.m_selectionFixed, b.m_selectionFixed);
  EXPECT_EQ(a.m_verticesPerFace, b.m_verticesPerFace);
  EXPECT_EQ(a.m_planeOrientation, b.m_planeOrientation);
  for (auto member : {&CCentigrade::m_scale, &CCentigrade::m_divisions, &CCentigrade::m_rotation}) {
    EXPECT_NEAR((a.*member).m_x, (b.*member).m_x, tolerance);
    EXPECT_NEAR((a.*member).m_y, (b.*member).m_y, tolerance);
    EXPECT_NEAR((a.*member).m_z, (b.*member).m_z, tolerance);
  }
  EXPECT_EQ(a.m_steps.size(), b.m_steps.size());
  EXPECT_EQ(a.m_currentStep, b.m_currentStep);
}

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theScene = CCentigrade();
    theScene.m_steps.assign(1, COperation(1, 0, 0, 0, "", 0, ""));
    theScene.m_currentStep = 0;
    m_list.ResetContent();
    theStepLog.m_list = &m_list;
    theStepLog.AddWorkStepText(theScene.m_steps[0]);
    theStepLog.m_currentPanel = 0;
    g_fileVersion = 1.0f;
    g_undoFaceCommitted = false;
  }
  void TearDown() override { theStepLog.m_list = nullptr; }

  // Records a step as the program does (current panel, selection snapshot, list line).
  COperation* Record(int type, float p1 = 0, float p2 = 0, float p3 = 0, const CString& text = "",
                     const CString& text2 = "") {
    return theStepLog.AddWorkStep(type, p1, p2, p3, text, text2);
  }
  // Records a step with the tool mode of its own type, as a tool command leaves it.
  COperation* RecordTool(int type, int panel = 0) {
    theStepLog.m_currentPanel = panel;
    theScene.m_toolMode = type;
    return Record(type);
  }

  fixtures::FakeStepList m_list;
};

}  // namespace undo
