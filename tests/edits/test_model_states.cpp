// A model whose list state is none of the four (a damaged document is refused, but code can
// still set one) is left alone by every tool, as a locked model is: no tool may take a
// negative state for "editable" while the next takes it for "locked".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditFixtures.h"

namespace {

using edits::TwoQuads;

// Everything a tool could change in a model, as one comparable text.
std::string Snapshot(const CModel& m) {
  std::string out;
  for (const CVector& v : m.m_vertices)
    out += std::to_string(v.m_x) + "," + std::to_string(v.m_y) + "," + std::to_string(v.m_z) +
           (v.m_isRemoved ? "r" : "") + (v.m_isSelected ? "s" : "") + ";";
  for (const CFace& f : m.m_faces) {
    out += "[";
    for (int v : f.m_vertices) out += std::to_string(v) + " ";
    for (const CUV& uv : f.m_uvs) out += std::to_string(uv.m_u) + "/" + std::to_string(uv.m_v) + " ";
    out += std::string(f.m_isRemoved ? "r" : "") + (f.m_isHidden ? "h" : "") + (f.m_isSelected ? "s" : "") + "]";
  }
  return out;
}

// Two quads with vertices 1 and 4 and face 0 selected, every face of material 0.
CModel SelectedTwoQuads(int state) {
  CModel m = TwoQuads();
  m.m_vertices[1].m_isSelected = m.m_vertices[4].m_isSelected = true;
  m.m_faces[0].m_isSelected = true;
  m.m_state = state;
  return m;
}

TEST(ModelStates, AStateOutsideTheFourIsLeftAloneByEveryToolAsALockedModelIs) {
  struct Tool {
    const char* name;
    std::function<void(CModel&)> run;
  };
  std::vector<std::vector<int>> lists;
  std::vector<int> flags;
  const Tool tools[] = {
      {"weld", [&](CModel& m) { m.WeldSelectedVertices(lists, flags); }},
      {"hide faces", [](CModel& m) { m.HideSelectedFaces(); }},
      {"flip all", [](CModel& m) { m.FlipAllFaces(); }},
      {"remove faces", [](CModel& m) { m.RemoveSelectedFaces(); }},
      {"select vertices by material", [](CModel& m) { m.SelectVerticesByMaterial(0); }},
      {"select faces by material", [](CModel& m) { m.SelectFacesByMaterial(0); }},
      {"move", [](CModel& m) { m.TranslateSelected(1, 0, 0); }},
      {"extrude", [&](CModel& m) { m.ExtrudeSelectedRegion(0, lists, flags); }},
      {"planar UVs", [](CModel& m) { m.ApplyPlanarUV(CVector(), CVector(), CVector(10, 10, 10)); }},
  };
  for (const Tool& tool : tools) {
    for (int state : {-1, 4}) {
      CModel m = SelectedTwoQuads(state);
      const std::string before = Snapshot(m);
      tool.run(m);
      EXPECT_EQ(Snapshot(m), before) << tool.name << " in state " << state;
    }
    // The same tool does change an editable model, so the check above can see a change.
    CModel editable = SelectedTwoQuads(kModelEditable);
    const std::string before = Snapshot(editable);
    tool.run(editable);
    EXPECT_NE(Snapshot(editable), before) << tool.name << " on an editable model";
  }
}

}  // namespace
