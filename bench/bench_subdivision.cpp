// Freezing a 10,000-quad model at subdivision level 8 (three uniform refinement steps),
// beside OpenSubdiv's own refinement and interpolation of the same mesh (positions and one
// face-varying UV channel, buffers for all levels) in the same run.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include "BenchUtil.h"
#include "operations/Subdivision.h"

namespace {

using namespace OpenSubdiv;

constexpr int kSide = 100;  // 100 x 100 quads
constexpr int kRefinement = 3;
constexpr int kRuns = 7;

// A gently curved grid with continuous UVs, like a modelled panel.
CModel BuildGrid() {
  CModel model;
  for (int y = 0; y <= kSide; ++y)
    for (int x = 0; x <= kSide; ++x)
      model.m_vertices.emplace_back(float(x), 0.01f * float((x - 50) * (x - 50) + (y - 50) * (y - 50)), float(y));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int a = y * (kSide + 1) + x;
      CFace face;
      face.SetVertices({a, a + kSide + 1, a + kSide + 2, a + 1});
      for (int v : face.m_vertices) {
        const CVector& p = model.m_vertices[v];
        face.m_uvs.emplace_back(p.m_x / kSide, p.m_z / kSide);
      }
      model.m_faces.push_back(std::move(face));
    }
  model.m_subdivisionLevel = 8;
  return model;
}

struct Vertex {
  float x, y, z;
  void Clear(void* = nullptr) { x = y = z = 0; }
  void AddWithWeight(const Vertex& s, float w) {
    x += w * s.x;
    y += w * s.y;
    z += w * s.z;
  }
};

struct UV {
  float u, v;
  void Clear(void* = nullptr) { u = v = 0; }
  void AddWithWeight(const UV& s, float w) {
    u += w * s.u;
    v += w * s.v;
  }
};

// The baseline's input, prepared once outside the timing: the grid's face-vertex lists and
// one UV value per grid vertex (the UVs are continuous).
struct Baseline {
  std::vector<int> counts, indices;
  std::vector<Vertex> positions;
  std::vector<UV> uvs;
  size_t faces = 0;
};

Baseline PrepareBaseline(const CModel& model) {
  Baseline b;
  for (const CVector& p : model.m_vertices) {
    b.positions.push_back({p.m_x, p.m_y, p.m_z});
    b.uvs.push_back({p.m_x / kSide, -p.m_z / kSide});
  }
  for (const CFace& f : model.m_faces) {
    b.counts.push_back(f.CornerCount());
    b.indices.insert(b.indices.end(), f.m_vertices.begin(), f.m_vertices.end());
  }
  return b;
}

size_t RunBaseline(const Baseline& b) {
  Far::TopologyDescriptor desc;
  desc.numVertices = static_cast<int>(b.positions.size());
  desc.numFaces = static_cast<int>(b.counts.size());
  desc.numVertsPerFace = b.counts.data();
  desc.vertIndicesPerFace = b.indices.data();
  Far::TopologyDescriptor::FVarChannel channel;
  channel.numValues = static_cast<int>(b.uvs.size());
  channel.valueIndices = b.indices.data();
  desc.numFVarChannels = 1;
  desc.fvarChannels = &channel;
  Sdc::Options options;
  options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
  options.SetFVarLinearInterpolation(Sdc::Options::FVAR_LINEAR_NONE);
  using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
  Far::TopologyRefiner* refiner = Factory::Create(desc, Factory::Options(Sdc::SCHEME_CATMARK, options));
  Far::TopologyRefiner::UniformOptions uniform(kRefinement);
  uniform.fullTopologyInLastLevel = true;
  refiner->RefineUniform(uniform);
  std::vector<Vertex> positions(refiner->GetNumVerticesTotal());
  std::vector<UV> uvs(refiner->GetNumFVarValuesTotal(0));
  std::copy(b.positions.begin(), b.positions.end(), positions.begin());
  std::copy(b.uvs.begin(), b.uvs.end(), uvs.begin());
  Far::PrimvarRefiner primvar(*refiner);
  Vertex* srcPos = positions.data();
  UV* srcUV = uvs.data();
  for (int level = 1; level <= kRefinement; ++level) {
    Vertex* dstPos = srcPos + refiner->GetLevel(level - 1).GetNumVertices();
    UV* dstUV = srcUV + refiner->GetLevel(level - 1).GetNumFVarValues(0);
    primvar.Interpolate(level, srcPos, dstPos);
    primvar.InterpolateFaceVarying(level, srcUV, dstUV, 0);
    srcPos = dstPos;
    srcUV = dstUV;
  }
  const size_t faces = static_cast<size_t>(refiner->GetLevel(kRefinement).GetNumFaces());
  delete refiner;
  return faces;
}

}  // namespace

int main() {
  const CModel grid = BuildGrid();
  const Baseline baseline = PrepareBaseline(grid);

  // Runs alternate between the two sides. Each run freezes a fresh copy; making and dropping
  // the copy stay outside the clock, so both sides run with the memory the previous run gave
  // back.
  size_t frozenFaces = 0, refinedFaces = 0;
  double ours = 1e300, theirs = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    theirs = std::min(theirs, bench::BestOf(1, [&] { refinedFaces = RunBaseline(baseline); }));
    CModel model = grid;
    std::vector<std::vector<int>> faceUndo;
    std::vector<int> vertexUndo;
    ours = std::min(ours, bench::BestOf(1, [&] {
      FreezeSubdivisionSurface(RefinementCountFromLevel(model.m_subdivisionLevel), model, &faceUndo, &vertexUndo);
    }));
    frozenFaces = model.m_faces.size() - grid.m_faces.size();
  }

  std::printf("%d quads at level 8: %zu frozen quads, %zu refined by OpenSubdiv\n", kSide * kSide, frozenFaces,
              refinedFaces);
  bench::Report("freeze 10k quads, level 8", ours, "OpenSubdiv refine+interp.", theirs, 1.3);
  return 0;
}
