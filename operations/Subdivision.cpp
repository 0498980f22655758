#include "operations/Subdivision.h"

#include <cmath>
#include <memory>
#include <new>

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include "platform/LargeBlocks.h"
#include "platform/Numbers.h"
#include "scene/Scene.h"

namespace {

using namespace OpenSubdiv;

// The value types whose arithmetic the primvar refiner applies.
struct SubdivVertex {
  float x, y, z;
  void Clear(void* = nullptr) { x = y = z = 0; }
  void AddWithWeight(const SubdivVertex& s, float w) {
    x += w * s.x;
    y += w * s.y;
    z += w * s.z;
  }
};

struct SubdivUV {
  float u, v;
  void Clear(void* = nullptr) { u = v = 0; }
  void AddWithWeight(const SubdivUV& s, float w) {
    u += w * s.u;
    v += w * s.v;
  }
};

constexpr int kUVChannel = 0;

// A limit position nobody reads: drawing takes the tangents of the limit surface and the
// interpolated positions, so the limit positions are not summed at all. The tangents are
// summed apart from them, so they come out the same.
struct UnusedVertex {
  void Clear(void* = nullptr) {}
  void AddWithWeight(const SubdivVertex&, float) {}
};
struct UnusedVertices {
  UnusedVertex vertex;
  UnusedVertex& operator[](int) { return vertex; }
};

// Everything the refinement needs and yields, over all levels.
struct Refinement {
  std::unique_ptr<Far::TopologyRefiner> refiner;
  // The model's vertex of each vertex of the base mesh.
  std::vector<int> usedVertices;
  std::vector<SubdivVertex> positions;
  std::vector<SubdivUV> uvs;
  // Per face of the last level: the material of the base face it came from.
  std::vector<int> faceMaterials;
  int lastVertex = 0, lastUV = 0;  // offsets of the last level in the buffers
};

bool UsableFace(const CModel& model, const CFace& face) {
  if (!face.IsLiveAndVisible()) return false;
  const int n = face.CornerCount();
  if (n < 3 || n > 4) return false;
  return model.HasValidCorners(face);
}

// Face-varying values shared by the corners of one vertex that carry equal data, so that a
// continuous attribute stays continuous and a seam stays a seam. Values of one vertex form a
// chain through `next`.
template <typename Key>
class SharedValues {
 public:
  explicit SharedValues(int vertexCount) : m_head(vertexCount, -1) {}
  int ValueFor(int vertex, const Key& key) {
    for (int i = m_head[vertex]; i >= 0; i = m_next[i])
      if (m_keys[i] == key) return i;
    m_keys.push_back(key);
    m_next.push_back(m_head[vertex]);
    m_head[vertex] = static_cast<int>(m_keys.size()) - 1;
    return m_head[vertex];
  }
  const std::vector<Key>& Keys() const { return m_keys; }

 private:
  std::vector<int> m_head;
  std::vector<int> m_next;
  std::vector<Key> m_keys;
};

struct UVKey {
  float u, v;
  bool operator==(const UVKey& o) const { return u == o.u && v == o.v; }
};

// The base mesh: the usable faces in face order, their corner counts, and their corners as the
// model's vertices renumbered compactly in order of first use.
struct BaseMesh {
  std::vector<const CFace*> faces;
  std::vector<int> cornerCounts;
  std::vector<int> cornerVertices;  // compact numbers, face after face
};

// False when no face is usable. `usedVertices` gets the model's vertex of each compact number.
bool BuildBaseMesh(const CModel& model, BaseMesh& mesh, std::vector<int>& usedVertices) {
  std::vector<int> compact(model.m_vertices.size(), -1);
  usedVertices.clear();
  for (const CFace& face : model.m_faces) {
    if (!UsableFace(model, face)) continue;
    mesh.faces.push_back(&face);
    mesh.cornerCounts.push_back(face.CornerCount());
    for (int v : face.m_vertices) {
      if (compact[v] < 0) {
        compact[v] = static_cast<int>(usedVertices.size());
        usedVertices.push_back(v);
      }
      mesh.cornerVertices.push_back(compact[v]);
    }
  }
  return !mesh.faces.empty();
}

// The UV channel's value of each corner, shared where a vertex's corners carry equal UVs.
std::vector<Far::Index> ShareCornerUVs(const BaseMesh& mesh, SharedValues<UVKey>& uvValues) {
  std::vector<Far::Index> uvIndices;
  uvIndices.reserve(mesh.cornerVertices.size());
  size_t corner = 0;
  for (const CFace* face : mesh.faces) {
    const int n = face->CornerCount();
    for (int k = 0; k < n; ++k, ++corner) {
      // A corner beyond the face's UV list gives (0, 0); v is negated as GL takes it.
      UVKey uv{0, 0};
      if (k < static_cast<int>(face->m_uvs.size())) uv = {face->m_uvs[k].m_u, -face->m_uvs[k].m_v};
      uvIndices.push_back(uvValues.ValueFor(mesh.cornerVertices[corner], uv));
    }
  }
  return uvIndices;
}

// The refiner of the base mesh and its UV channel, refined uniformly. False when OpenSubdiv
// refuses the mesh or does not reach the level.
bool CreateRefiner(int refinement, const BaseMesh& mesh, int vertexCount, int uvValueCount,
                   const std::vector<Far::Index>& uvIndices, Refinement& out) {
  Far::TopologyDescriptor desc;
  desc.numVertices = vertexCount;
  desc.numFaces = static_cast<int>(mesh.faces.size());
  desc.numVertsPerFace = mesh.cornerCounts.data();
  desc.vertIndicesPerFace = mesh.cornerVertices.data();
  Far::TopologyDescriptor::FVarChannel uvChannel;
  uvChannel.numValues = uvValueCount;
  uvChannel.valueIndices = uvIndices.data();
  desc.numFVarChannels = 1;
  desc.fvarChannels = &uvChannel;

  Sdc::Options options;
  options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
  options.SetFVarLinearInterpolation(Sdc::Options::FVAR_LINEAR_NONE);
  options.SetCreasingMethod(Sdc::Options::CREASE_UNIFORM);
  options.SetTriangleSubdivision(Sdc::Options::TRI_SUB_CATMARK);
  using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
  out.refiner.reset(Factory::Create(desc, Factory::Options(Sdc::SCHEME_CATMARK, options)));
  if (!out.refiner) return false;

  Far::TopologyRefiner::UniformOptions uniform(refinement);
  uniform.orderVerticesFromFacesFirst = false;
  uniform.fullTopologyInLastLevel = true;
  out.refiner->RefineUniform(uniform);
  return out.refiner->GetMaxLevel() == refinement;
}

// The UVs of every level, from the base mesh's shared values.
void InterpolateUVs(const std::vector<UVKey>& baseUVs, Refinement& out) {
  const Far::TopologyRefiner& refiner = *out.refiner;
  out.uvs.resize(refiner.GetNumFVarValuesTotal(kUVChannel));
  for (size_t i = 0; i < baseUVs.size(); ++i) out.uvs[i] = {baseUVs[i].u, baseUVs[i].v};

  Far::PrimvarRefiner primvar(refiner);
  SubdivUV* srcUV = out.uvs.data();
  for (int level = 1; level <= refiner.GetMaxLevel(); ++level) {
    SubdivUV* dstUV = srcUV + refiner.GetLevel(level - 1).GetNumFVarValues(kUVChannel);
    primvar.InterpolateFaceVarying(level, srcUV, dstUV, kUVChannel);
    srcUV = dstUV;
  }
  out.lastUV = static_cast<int>(srcUV - out.uvs.data());
}

// Every refined face keeps the material of the base face it came from: each level's faces
// take their parent face's.
void CarryFaceMaterials(const BaseMesh& mesh, Refinement& out) {
  const Far::TopologyRefiner& refiner = *out.refiner;
  std::vector<int> materials(mesh.faces.size()), parentMaterials;
  for (size_t f = 0; f < mesh.faces.size(); ++f) materials[f] = mesh.faces[f]->m_material;
  for (int level = 1; level <= refiner.GetMaxLevel(); ++level) {
    const Far::TopologyLevel& child = refiner.GetLevel(level);
    parentMaterials.swap(materials);
    materials.resize(child.GetNumFaces());
    for (int f = 0; f < child.GetNumFaces(); ++f) materials[f] = parentMaterials[child.GetFaceParentFace(f)];
  }
  out.faceMaterials = std::move(materials);
}

// The shared preparation but for the positions: base mesh, descriptor, refiner, the UVs
// interpolated through every level, and each last-level face's material. It depends on the
// faces (corners, UVs, materials, flags), the number of vertices and the level only, never
// on where the vertices are. False when there is nothing to refine or OpenSubdiv refuses the
// mesh.
bool RefineTopology(int refinement, const CModel& model, Refinement& out) {
  if (refinement < 1 || refinement > 3) return false;
  if (RefinedFaceCount(refinement, model) > kMaxRefinedFaces) return false;
  BaseMesh mesh;
  if (!BuildBaseMesh(model, mesh, out.usedVertices)) return false;
  const int compactCount = static_cast<int>(out.usedVertices.size());
  SharedValues<UVKey> uvValues(compactCount);
  const std::vector<Far::Index> uvIndices = ShareCornerUVs(mesh, uvValues);
  const int uvValueCount = static_cast<int>(uvValues.Keys().size());
  if (!CreateRefiner(refinement, mesh, compactCount, uvValueCount, uvIndices, out)) return false;
  InterpolateUVs(uvValues.Keys(), out);
  CarryFaceMaterials(mesh, out);
  return true;
}

// The positions of every level, from the model's vertices, on the topology RefineTopology
// made. Each level's positions depend on the level before only, in the same arithmetic
// whether the topology is new or kept.
void InterpolatePositions(const CModel& model, Refinement& r) {
  const Far::TopologyRefiner& refiner = *r.refiner;
  r.positions.resize(refiner.GetNumVerticesTotal());
  for (size_t i = 0; i < r.usedVertices.size(); ++i) {
    const CVector& p = model.m_vertices[r.usedVertices[i]];
    r.positions[i] = {p.m_x, p.m_y, p.m_z};
  }
  Far::PrimvarRefiner primvar(refiner);
  SubdivVertex* src = r.positions.data();
  for (int level = 1; level <= refiner.GetMaxLevel(); ++level) {
    SubdivVertex* dst = src + refiner.GetLevel(level - 1).GetNumVertices();
    primvar.Interpolate(level, src, dst);
    src = dst;
  }
  r.lastVertex = static_cast<int>(src - r.positions.data());
}

bool Refine(int refinement, const CModel& model, Refinement& out) {
  if (!RefineTopology(refinement, model, out)) return false;
  InterpolatePositions(model, out);
  return true;
}

}  // namespace

int RefinementCountFromLevel(int subdivisionLevel) {
  switch (subdivisionLevel) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
  }
}

int64_t RefinedFaceCount(int refinement, const CModel& model) {
  if (refinement < 1) return 0;
  int64_t quads = 0;
  for (const CFace& face : model.m_faces)
    if (UsableFace(model, face)) quads += face.CornerCount();
  for (int step = 1; step < refinement; ++step) quads *= 4;
  return quads;
}

int UsableRefinementCount(const CModel& model) {
  const int refinement = RefinementCountFromLevel(model.m_subdivisionLevel);
  return RefinedFaceCount(refinement, model) > kMaxRefinedFaces ? 0 : refinement;
}

void SubdivisionSurface::Clear() {
  m_positions.clear();
  m_normals.clear();
  m_quads.clear();
  m_texCoords.clear();
  m_materials.clear();
}

struct RefinedSurface::Kept {
  Refinement refinement;
  // Scratch of the limit evaluation, kept so that a drag reuses its memory.
  std::vector<SubdivVertex> du, dv;
};

RefinedSurface::RefinedSurface() = default;
RefinedSurface::~RefinedSurface() = default;
RefinedSurface::RefinedSurface(RefinedSurface&&) noexcept = default;
RefinedSurface& RefinedSurface::operator=(RefinedSurface&&) noexcept = default;

void RefinedSurface::Clear() {
  m_kept.reset();
  m_quads = {};
  m_quadUVs = {};
  m_uvs = {};
  m_materials = {};
  m_positions = {};
  m_normals = {};
  m_vertexCount = 0;
}

bool RefinedSurface::Build(int refinement, const CModel& model) {
  Clear();
  if (model.m_isRemoved || !model.IsShown()) return false;
  auto kept = std::make_unique<Kept>();
  Refinement& r = kept->refinement;
  if (!RefineTopology(refinement, model, r)) return false;
  const Far::TopologyLevel& last = r.refiner->GetLevel(r.refiner->GetMaxLevel());
  const int faceCount = last.GetNumFaces();
  m_vertexCount = last.GetNumVertices();

  m_quads.reserve(static_cast<size_t>(faceCount) * 4);
  m_quadUVs.reserve(static_cast<size_t>(faceCount) * 4);
  m_materials.reserve(faceCount);
  for (int f = 0; f < faceCount; ++f) {
    const Far::ConstIndexArray corners = last.GetFaceVertices(f);
    const Far::ConstIndexArray uvs = last.GetFaceFVarValues(f, kUVChannel);
    if (corners.size() != 4) continue;  // cannot happen after a refinement step
    for (int k = 0; k < 4; ++k) {
      m_quads.push_back(corners[k]);
      m_quadUVs.push_back(uvs[k]);
    }
    m_materials.push_back(r.faceMaterials[f]);
  }
  // Only the last level's UVs are read from here on.
  const int uvCount = last.GetNumFVarValues(kUVChannel);
  m_uvs.resize(2 * static_cast<size_t>(uvCount));
  for (int i = 0; i < uvCount; ++i) {
    m_uvs[2 * i] = r.uvs[r.lastUV + i].u;
    m_uvs[2 * i + 1] = r.uvs[r.lastUV + i].v;
  }
  r.uvs = {};
  r.faceMaterials = {};
  m_kept = std::move(kept);
  Evaluate(model);
  return true;
}

void RefinedSurface::Evaluate(const CModel& model) {
  if (!m_kept) return;
  Refinement& r = m_kept->refinement;
  InterpolatePositions(model, r);
  const int vertexCount = m_vertexCount;
  // Limit tangents of the last level give the normals; the limit positions are not drawn.
  m_kept->du.resize(vertexCount);
  m_kept->dv.resize(vertexCount);
  Far::PrimvarRefiner primvar(*r.refiner);
  SubdivVertex* src = r.positions.data() + r.lastVertex;
  UnusedVertices dstPos;
  SubdivVertex* dstDu = m_kept->du.data();
  SubdivVertex* dstDv = m_kept->dv.data();
  primvar.Limit(src, dstPos, dstDu, dstDv);

  m_positions.resize(3 * static_cast<size_t>(vertexCount));
  m_normals.resize(3 * static_cast<size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    const SubdivVertex& p = src[i];
    float* position = &m_positions[3 * static_cast<size_t>(i)];
    position[0] = p.x, position[1] = p.y, position[2] = p.z;
    const SubdivVertex& a = m_kept->du[i];
    const SubdivVertex& b = m_kept->dv[i];
    CVector n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    const float length = std::sqrt(n.m_x * n.m_x + n.m_y * n.m_y + n.m_z * n.m_z);
    n = length != 0 ? n / length : CVector(0, 0, 0);
    float* normal = &m_normals[3 * static_cast<size_t>(i)];
    normal[0] = n.m_x, normal[1] = n.m_y, normal[2] = n.m_z;
  }
}

void RefinedSurface::ReleaseFaces() {
  m_quads = {};
  m_quadUVs = {};
  m_uvs = {};
  m_materials = {};
}

size_t RefinedSurface::KeptBytes() const {
  size_t bytes = (m_quads.capacity() + m_quadUVs.capacity() + m_materials.capacity()) * sizeof(int) +
                 (m_uvs.capacity() + m_positions.capacity() + m_normals.capacity()) * sizeof(float);
  if (m_kept) {
    const Refinement& r = m_kept->refinement;
    bytes += r.usedVertices.capacity() * sizeof(int) +
             (r.positions.capacity() + m_kept->du.capacity() + m_kept->dv.capacity()) *
                 sizeof(SubdivVertex);
  }
  return bytes;
}

bool BuildSubdivisionSurface(int refinement, const CModel& model, SubdivisionSurface& surface) {
  surface.Clear();
  RefinedSurface refined;
  if (!refined.Build(refinement, model)) return false;
  const int vertexCount = refined.VertexCount();
  surface.m_positions.resize(vertexCount);
  surface.m_normals.resize(vertexCount);
  for (int i = 0; i < vertexCount; ++i) {
    const float* p = refined.Position(i);
    const float* n = refined.Normal(i);
    surface.m_positions[i] = CVector(p[0], p[1], p[2]);
    surface.m_normals[i] = CVector(n[0], n[1], n[2]);
  }
  surface.m_quads = refined.Quads();
  surface.m_texCoords.reserve(2 * refined.Quads().size());
  for (int uv : refined.QuadUVs()) {
    surface.m_texCoords.push_back(refined.UVs()[2 * static_cast<size_t>(uv)]);
    surface.m_texCoords.push_back(refined.UVs()[2 * static_cast<size_t>(uv) + 1]);
  }
  surface.m_materials = refined.Materials();
  return true;
}

namespace {

// The last level's vertices and quads appended to the model (vertices with every flag clear,
// faces with their materials and UVs).
void AppendRefinedElements(const Refinement& r, CModel& model) {
  const Far::TopologyLevel& last = r.refiner->GetLevel(r.refiner->GetMaxLevel());
  const int vertexCount = last.GetNumVertices();
  const int faceCount = last.GetNumFaces();
  const int base = static_cast<int>(model.m_vertices.size());
  kestrin::ReserveLarge(model.m_vertices, model.m_vertices.size() + vertexCount);
  for (int i = 0; i < vertexCount; ++i) {
    const SubdivVertex& p = r.positions[r.lastVertex + i];
    model.m_vertices.emplace_back(p.x, p.y, p.z);
  }
  // Fresh memory for the records, in large pages: touching it page by page would cost more
  // than filling it.
  kestrin::ReserveLarge(model.m_faces, model.m_faces.size() + faceCount);
  for (int f = 0; f < faceCount; ++f) {
    const Far::ConstIndexArray corners = last.GetFaceVertices(f);
    const Far::ConstIndexArray uvs = last.GetFaceFVarValues(f, kUVChannel);
    const int n = corners.size();
    // Built in place; the lists stay inside the record.
    CFace& face = model.m_faces.emplace_back(r.faceMaterials[f]);
    face.m_vertices.resize(n);
    for (int k = 0; k < n; ++k) face.m_vertices[k] = corners[k] + base;
    face.m_edgeSelected.assign(n, false);
    face.m_edgeMarked.assign(n, false);
    // Undo the negation, so the stored UVs keep the model's convention.
    face.m_uvs.resize(n);
    for (int k = 0; k < n; ++k) {
      const SubdivUV& uv = r.uvs[r.lastUV + uvs[k]];
      face.m_uvs[k] = CUV(uv.u, -uv.v);
    }
  }
}

}  // namespace

void FreezeSubdivisionSurface(int refinement, CModel& model, std::vector<std::vector<int>>* faceUndo,
                              std::vector<int>* vertexUndo) {
  // Undo data first, hidden models included: undo of a freeze resizes the model's lists to
  // them, so empty data would empty the model.
  if (faceUndo) {
    faceUndo->assign(model.m_faces.size(), {});
    for (size_t i = 0; i < model.m_faces.size(); ++i) (*faceUndo)[i].push_back(model.m_faces[i].m_isRemoved ? 0 : 1);
  }
  if (vertexUndo) {
    vertexUndo->resize(model.m_vertices.size());
    for (size_t i = 0; i < model.m_vertices.size(); ++i) (*vertexUndo)[i] = model.m_vertices[i].m_isRemoved ? 0 : 1;
  }
  if (!model.IsShown()) return;

  Refinement r;
  if (!Refine(refinement, model, r)) return;
  // The new elements are appended first and the old ones flagged removed only when all are
  // there: running out of memory half way takes the new ones away again, leaving the model
  // as it was.
  const size_t oldVertices = model.m_vertices.size();
  const size_t oldFaces = model.m_faces.size();
  try {
    AppendRefinedElements(r, model);
  } catch (const std::bad_alloc&) {
    model.m_vertices.resize(oldVertices);
    model.m_faces.resize(oldFaces);
    throw;
  }
  for (size_t i = 0; i < oldVertices; ++i) model.m_vertices[i].m_isRemoved = true;
  for (size_t i = 0; i < oldFaces; ++i) model.m_faces[i].m_isRemoved = true;
  model.m_subdivisionLevel = 0;
}

// ---- the subdivision panel's freeze commands ----

void CCentigrade::FreezeCurrentModel(COperation* step) {
  if (!IsIndex(m_models, m_currentModel)) return;
  CModel& model = m_models[m_currentModel];
  if (step) {
    step->m_undoIndexLists.assign(m_models.size(), {});
    step->m_undoIndices.assign(m_models.size(), {});
    // The freeze leaves level 0: the text keeps the level its undo gives back.
    step->m_text = kestrin::FormatD(model.m_subdivisionLevel);
  }
  if (!model.m_isRemoved)
    FreezeSubdivisionSurface(RefinementCountFromLevel(model.m_subdivisionLevel), model,
                             step ? &step->m_undoIndexLists[m_currentModel] : nullptr,
                             step ? &step->m_undoIndices[m_currentModel] : nullptr);
  model.UpdateNormals();
}

void CCentigrade::FreezeAllModels(COperation* step) {
  if (step) {
    step->m_undoIndexLists.assign(m_models.size(), {});
    step->m_undoIndices.assign(m_models.size(), {});
    // Every model's level, in list order, for the undo.
    step->m_text.clear();
    for (size_t i = 0; i < m_models.size(); ++i) {
      if (i > 0) step->m_text += ',';
      step->m_text += kestrin::FormatD(m_models[i].m_subdivisionLevel);
    }
  }
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    if (!model.m_isRemoved)
      FreezeSubdivisionSurface(RefinementCountFromLevel(model.m_subdivisionLevel), model,
                               step ? &step->m_undoIndexLists[i] : nullptr, step ? &step->m_undoIndices[i] : nullptr);
    model.UpdateNormals();
  }
}

void CCentigrade::UnfreezeAllModels(COperation* step) {
  if (step) step->m_undoIndices.assign(m_models.size(), {});
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    if (!model.IsEditable()) continue;
    if (step) step->m_undoIndices[i].push_back(model.m_subdivisionLevel);
    model.m_subdivisionLevel = 0;
    model.UpdateNormals();
  }
}
