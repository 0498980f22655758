#pragma once
// One comparison of two whole scenes by value: every model, face, vertex and material field,
// the lists and current entries, the tool state the steps set (primitive parameters, the UV
// plane, the centre, the face under construction) and the step list. What a caller may leave
// out is named in SceneComparison; everything else is always compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/Scene.h"

namespace fixtures {

struct SceneComparison {
  bool selection = true;   // vertex, face and edge selection
  bool marks = false;      // vertex, face and edge marks (scratch state the tools rebuild)
  bool hiddenFaces = true;  // documents keep no hidden flag: off after a save and reload
  bool toolMode = true;    // undo sets the type of the step it returns to, not the tool's code
  bool selectMode = true;
  bool planeOrientation = true;  // the plane panel's orientation, which documents do not keep
  bool clipboard = true;   // copying is no edit: undo leaves the clipboard alone
  bool normals = true;     // face normals, which every edit rebuilds
  bool lastPick = true;    // the element the last press found, which the next press replaces
  bool centre = true;      // the position primitives, the UV plane and the gizmo share
  bool stepData = false;   // each step's numbers, texts, selection snapshot and undo data
  float tolerance = 1e-3f;  // positions, UVs, normals and the tool vectors
};

inline void ExpectNearVector(const CVector& a, const CVector& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.m_x, b.m_x, tolerance) << what;
  EXPECT_NEAR(a.m_y, b.m_y, tolerance) << what;
  EXPECT_NEAR(a.m_z, b.m_z, tolerance) << what;
}

template <typename List>
std::vector<int> AsInts(const List& list) {
  return std::vector<int>(list.begin(), list.end());
}

template <typename List>
std::vector<bool> AsBools(const List& list) {
  return std::vector<bool>(list.begin(), list.end());
}

inline void ExpectSameModel(const CModel& x, const CModel& y, const SceneComparison& how) {
  EXPECT_EQ(x.m_name, y.m_name);
  EXPECT_EQ(x.m_mirrorAxis, y.m_mirrorAxis);
  EXPECT_EQ(x.m_smoothingAngle, y.m_smoothingAngle);
  EXPECT_EQ(x.m_state, y.m_state);
  EXPECT_EQ(x.m_isRemoved, y.m_isRemoved);
  EXPECT_EQ(x.m_subdivisionLevel, y.m_subdivisionLevel);
  ASSERT_EQ(x.m_vertices.size(), y.m_vertices.size());
  for (size_t v = 0; v < x.m_vertices.size(); ++v) {
    SCOPED_TRACE("vertex " + std::to_string(v));
    const CVector &p = x.m_vertices[v], &q = y.m_vertices[v];
    ExpectNearVector(p, q, how.tolerance, "position");
    EXPECT_EQ(p.m_isRemoved, q.m_isRemoved);
    EXPECT_EQ(p.m_isHidden, q.m_isHidden);
    if (how.selection) {
      EXPECT_EQ(p.m_isSelected, q.m_isSelected);
    }
    if (how.marks) {
      EXPECT_EQ(p.m_isMarked, q.m_isMarked);
    }
  }
  ASSERT_EQ(x.m_faces.size(), y.m_faces.size());
  for (size_t f = 0; f < x.m_faces.size(); ++f) {
    SCOPED_TRACE("face " + std::to_string(f));
    const CFace &p = x.m_faces[f], &q = y.m_faces[f];
    EXPECT_EQ(AsInts(p.m_vertices), AsInts(q.m_vertices));
    EXPECT_EQ(p.m_material, q.m_material);
    EXPECT_EQ(p.m_isRemoved, q.m_isRemoved);
    if (how.hiddenFaces) {
      EXPECT_EQ(p.m_isHidden, q.m_isHidden);
    }
    ASSERT_EQ(p.m_uvs.size(), q.m_uvs.size());
    for (size_t c = 0; c < p.m_uvs.size(); ++c) {
      EXPECT_NEAR(p.m_uvs[c].m_u, q.m_uvs[c].m_u, how.tolerance) << "u of corner " << c;
      EXPECT_NEAR(p.m_uvs[c].m_v, q.m_uvs[c].m_v, how.tolerance) << "v of corner " << c;
    }
    if (how.normals) ExpectNearVector(p.m_normal, q.m_normal, how.tolerance, "normal");
    if (how.selection) {
      EXPECT_EQ(p.m_isSelected, q.m_isSelected);
      EXPECT_EQ(AsBools(p.m_edgeSelected), AsBools(q.m_edgeSelected));
    }
    if (how.marks) {
      EXPECT_EQ(p.m_isMarked, q.m_isMarked);
      EXPECT_EQ(AsBools(p.m_edgeMarked), AsBools(q.m_edgeMarked));
    }
  }
}

inline void ExpectSameMaterial(const CMaterial& x, const CMaterial& y) {
  EXPECT_EQ(x.m_name, y.m_name);
  EXPECT_EQ(x.m_isRemoved, y.m_isRemoved);
  EXPECT_EQ(x.m_red, y.m_red);
  EXPECT_EQ(x.m_green, y.m_green);
  EXPECT_EQ(x.m_blue, y.m_blue);
  EXPECT_EQ(x.m_opacity, y.m_opacity);
  EXPECT_EQ(x.m_diffuse, y.m_diffuse);
  EXPECT_EQ(x.m_ambient, y.m_ambient);
  EXPECT_EQ(x.m_emission, y.m_emission);
  EXPECT_EQ(x.m_specular, y.m_specular);
  EXPECT_EQ(x.m_power, y.m_power);
  EXPECT_EQ(x.m_textureName, y.m_textureName);
  EXPECT_EQ(x.m_alphaPlaneName, y.m_alphaPlaneName);
  EXPECT_EQ(x.m_bumpName, y.m_bumpName);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(x.m_glDiffuse[k], y.m_glDiffuse[k]) << "GL diffuse " << k;
    EXPECT_FLOAT_EQ(x.m_glAmbient[k], y.m_glAmbient[k]) << "GL ambient " << k;
    EXPECT_FLOAT_EQ(x.m_glSpecular[k], y.m_glSpecular[k]) << "GL specular " << k;
    EXPECT_FLOAT_EQ(x.m_glEmission[k], y.m_glEmission[k]) << "GL emission " << k;
  }
}

inline void ExpectSameScene(const CCentigrade& a, const CCentigrade& b, const SceneComparison& how = {}) {
  ASSERT_EQ(a.m_models.size(), b.m_models.size());
  for (size_t i = 0; i < a.m_models.size(); ++i) {
    SCOPED_TRACE("model " + std::to_string(i));
    ExpectSameModel(a.m_models[i], b.m_models[i], how);
  }
  ASSERT_EQ(a.m_materials.size(), b.m_materials.size());
  for (size_t i = 0; i < a.m_materials.size(); ++i) {
    SCOPED_TRACE("material " + std::to_string(i));
    ExpectSameMaterial(a.m_materials[i], b.m_materials[i]);
  }
  EXPECT_EQ(a.m_currentModel, b.m_currentModel);
  EXPECT_EQ(a.m_currentMaterial, b.m_currentMaterial);
  EXPECT_EQ(a.m_hasHiddenFaces, b.m_hasHiddenFaces);
  if (how.toolMode) {
    EXPECT_EQ(a.m_toolMode, b.m_toolMode);
  }
  if (how.selectMode) {
    EXPECT_EQ(a.m_selectMode, b.m_selectMode);
  }
  EXPECT_EQ(a.m_selectionFixed, b.m_selectionFixed);
  EXPECT_EQ(a.m_smoothShading, b.m_smoothShading);

  // The tools' state: the primitive parameters, the UV plane (the centre, turn and size) and
  // the centre the gizmo and the primitives share.
  if (how.centre) ExpectNearVector(a.m_position, b.m_position, how.tolerance, "centre (primitive, UV plane, gizmo)");
  ExpectNearVector(a.m_scale, b.m_scale, how.tolerance, "size");
  ExpectNearVector(a.m_divisions, b.m_divisions, how.tolerance, "divisions");
  ExpectNearVector(a.m_rotation, b.m_rotation, how.tolerance, "UV plane rotation");
  if (how.planeOrientation) {
    EXPECT_EQ(a.m_planeOrientation, b.m_planeOrientation);
  }
  EXPECT_EQ(a.m_verticesPerFace, b.m_verticesPerFace);
  if (how.lastPick) {
    EXPECT_EQ(a.m_pickedIndex, b.m_pickedIndex);
  }
  ASSERT_EQ(a.m_clicks.size(), b.m_clicks.size());
  for (size_t i = 0; i < a.m_clicks.size(); ++i) {
    EXPECT_EQ(a.m_clicks[i].m_model, b.m_clicks[i].m_model) << "click " << i;
    EXPECT_EQ(a.m_clicks[i].m_vertex, b.m_clicks[i].m_vertex) << "click " << i;
    ExpectNearVector(a.m_clicks[i].m_position, b.m_clicks[i].m_position, how.tolerance, "click");
  }
  {
    SCOPED_TRACE("face under construction");
    ExpectSameModel(a.m_polygon, b.m_polygon, how);
  }
  if (how.clipboard) {
    SCOPED_TRACE("clipboard");
    ExpectSameModel(a.m_clipboard, b.m_clipboard, how);
  }

  // The steps: the same count and kinds, the same current step, and where asked the data of
  // each (a tool that keeps its undo data in the step before its own writes there).
  ASSERT_EQ(a.m_steps.size(), b.m_steps.size());
  for (size_t i = 0; i < a.m_steps.size(); ++i) {
    const COperation &p = a.m_steps[i], &q = b.m_steps[i];
    EXPECT_EQ(p.m_type, q.m_type) << "step " << i;
    if (!how.stepData) continue;
    SCOPED_TRACE("data of step " + std::to_string(i));
    EXPECT_EQ(p.m_param1, q.m_param1);
    EXPECT_EQ(p.m_param2, q.m_param2);
    EXPECT_EQ(p.m_param3, q.m_param3);
    EXPECT_EQ(p.m_text, q.m_text);
    EXPECT_EQ(p.m_text2, q.m_text2);
    EXPECT_EQ(p.m_panel, q.m_panel);
    EXPECT_EQ(p.m_selectedVertices, q.m_selectedVertices);
    EXPECT_EQ(p.m_selectedFaces, q.m_selectedFaces);
    EXPECT_EQ(p.m_undoIndices, q.m_undoIndices);
    EXPECT_EQ(p.m_undoIndexLists, q.m_undoIndexLists);
    ASSERT_EQ(p.m_selectedEdges.size(), q.m_selectedEdges.size());
    for (size_t m = 0; m < p.m_selectedEdges.size(); ++m) {
      ASSERT_EQ(p.m_selectedEdges[m].size(), q.m_selectedEdges[m].size()) << "selected edges of model " << m;
      for (size_t e = 0; e < p.m_selectedEdges[m].size(); ++e) {
        EXPECT_EQ(p.m_selectedEdges[m][e].m_face, q.m_selectedEdges[m][e].m_face);
        EXPECT_EQ(p.m_selectedEdges[m][e].m_edge, q.m_selectedEdges[m][e].m_edge);
      }
    }
    ASSERT_EQ(p.m_undoPositions.size(), q.m_undoPositions.size());
    for (size_t m = 0; m < p.m_undoPositions.size(); ++m) {
      ASSERT_EQ(p.m_undoPositions[m].size(), q.m_undoPositions[m].size()) << "undo positions of model " << m;
      for (size_t k = 0; k < p.m_undoPositions[m].size(); ++k) {
        const VertexPosition &x = p.m_undoPositions[m][k], &y = q.m_undoPositions[m][k];
        EXPECT_EQ(x.m_vertex, y.m_vertex);
        EXPECT_EQ(x.m_x, y.m_x);
        EXPECT_EQ(x.m_y, y.m_y);
        EXPECT_EQ(x.m_z, y.m_z);
      }
    }
  }
  EXPECT_EQ(a.m_currentStep, b.m_currentStep);
}

}  // namespace fixtures
