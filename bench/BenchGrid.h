#pragma once
// The large mesh the file benchmarks share: a grid of quads with UVs from the grid.
#include <cstdio>
#include <string>

#include "scene/Scene.h"

namespace bench {

// A grid of quads with UVs from the grid, in one model.
inline CModel BuildGrid(int side) {
  CModel model;
  model.m_name = "grid";
  model.m_vertices.reserve(static_cast<size_t>(side + 1) * (side + 1));
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) model.m_vertices.emplace_back(x * 0.5f, 0.25f * ((x + y) % 7), y * 0.5f);
  model.m_faces.reserve(static_cast<size_t>(side) * side);
  auto uv = [side](int v) { return CUV(float(v % (side + 1)) / side, float(v / (side + 1)) / side); };
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x;
      CFace face;
      face.SetVertices({a, a + side + 1, a + side + 2, a + 1});
      for (int v : face.m_vertices) face.m_uvs.push_back(uv(v));
      model.m_faces.push_back(std::move(face));
    }
  return model;
}

// The same mesh as OBJ: one texture coordinate per vertex, faces as v/vt pairs.
inline bool WriteGridObj(const CModel& model, int side, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  for (const CVector& v : model.m_vertices) std::fprintf(f, "v %f %f %f\n", v.m_x, v.m_y, v.m_z);
  for (size_t i = 0; i < model.m_vertices.size(); ++i)
    std::fprintf(f, "vt %f %f\n", float(i % (side + 1)) / side, float(i / (side + 1)) / side);
  for (const CFace& face : model.m_faces) {
    std::fprintf(f, "f");
    for (int v : face.m_vertices) std::fprintf(f, " %d/%d", v + 1, v + 1);
    std::fprintf(f, "\n");
  }
  return std::fclose(f) == 0;
}

}  // namespace bench
