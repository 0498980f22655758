#pragma once
// The program's scene and step log with a list window, a new document's first step, and a
// snapshot of everything undo must give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/Undo.h"
#include "operations/UndoRevert.h"
#include "scene/Document.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"
#include "support/SceneCompare.h"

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

// What undo gives back: the whole scene by value, except what no step owns (the clipboard,
// which copying fills and undo leaves alone, and the last press's pick).
inline fixtures::SceneComparison UndoComparison() {
  fixtures::SceneComparison how;
  how.clipboard = false;
  how.lastPick = false;
  return how;
}

// The same for the hand-built models here, which start without the normals every revert
// rebuilds.
inline void ExpectSameScene(const CCentigrade& a, const CCentigrade& b, bool selection = true, float tolerance = 1e-3f) {
  fixtures::SceneComparison how = UndoComparison();
  how.normals = false;
  how.selection = selection;
  how.tolerance = tolerance;
  fixtures::ExpectSameScene(a, b, how);
}

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theScene = CCentigrade();
    theScene.m_steps.assign(1, COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""));
    theScene.m_currentStep = 0;
    m_list.ResetContent();
    theStepLog.m_list = &m_list;
    theStepLog.AddWorkStepText(theScene.m_steps[0]);
    theStepLog.m_currentPanel = kPanelNone;
    g_fileVersion = 1.0f;
    g_undoFaceCommitted = false;
  }
  void TearDown() override { theStepLog.m_list = nullptr; }

  // Records a step as the program does (current panel, selection snapshot, list line).
  COperation* Record(StepType type, float p1 = 0, float p2 = 0, float p3 = 0, const CString& text = "",
                     const CString& text2 = "") {
    return theStepLog.AddWorkStep(type, p1, p2, p3, text, text2);
  }
  // Records a tool command's or a radio's step with the tool mode that command or radio leaves
  // (the checks of that mapping are the lesson's and the program's own tests).
  COperation* RecordTool(StepType type, Panel panel = kPanelNone) {
    theStepLog.m_currentPanel = panel;
    COperation* step = Record(type);
    theScene.m_toolMode = ToolModeLeftBy(theScene.m_steps, static_cast<int>(theScene.m_steps.size()) - 1);
    return step;
  }

  fixtures::FakeStepList m_list;
};

}  // namespace undo
