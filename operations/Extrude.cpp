/*
 * Builds extruded geometry for the selected faces and moves or bevels them while a drag goes on. A
 * click goes through BuildExtrudeForPick, which gets the step that holds the undo data from
 * StepForPreviousStepData and then runs the scene's region or per-face extrusion. ExtrudeModels
 * clears that step's per-model undo lists, lets each CModel fill its own pair, refreshes normals
 * and renders. The drag then calls MoveSelectedFacesAlongNormals or BevelSelectedFaces on each
 * move, and FormatExtrudeDeltas turns the collected amounts into the step's text.
 */
#include "operations/Extrude.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Numbers.h"
#include "scene/StepLog.h"

namespace {

using IndexLists = std::vector<std::vector<int>>;

// A face the extrusions and drags act on: live, visible, selected, with corners to move.
bool IsExtrudable(const CModel& model, const CFace& face) {
  // Lines count here (two corners), but HasSelectedPolygon asks for three, so a selection of lines
  // alone never starts an extrusion; once one starts, selected lines are extruded along with the
  // polygons.
  return face.IsLiveAndVisible() && face.m_isSelected && face.CornerCount() >= 2 && model.HasValidCorners(face);
}

// Corners go in the order given, which sets the quad's winding, and every UV is (0,0); the
// push_back can reallocate m_faces, so no reference into it may be held across a call.
void AppendQuad(CModel& model, int material, int a, int b, int c, int d) {
  CFace face(material);
  face.SetVertices({a, b, c, d});
  face.m_uvs.assign(4, CUV(0, 0));
  model.m_faces.push_back(std::move(face));
}

// An order-free key for an undirected edge, with the smaller index in the low 32 bits and the
// larger in the high: EdgeKey(7, 3) and EdgeKey(3, 7) both give (7 << 32) | 3.
unsigned long long EdgeKey(int a, int b) {
  const unsigned int lo = static_cast<unsigned int>(std::min(a, b));
  const unsigned int hi = static_cast<unsigned int>(std::max(a, b));
  return (static_cast<unsigned long long>(hi) << 32) | lo;
}

// Which face copies hold an edge: the first copy, and whether a different one holds it too.
struct EdgeOwnersOfCopies {
  int first = -1;
  bool another = false;
};

}  // namespace

bool IsExtrudeTool(ToolMode toolMode) {
  return toolMode == kStepExtrudeRegionDrag || toolMode == kStepExtrudeEachDrag || toolMode == kStepBevelDrag;
}

COperation* StepForPreviousStepData(CCentigrade& scene, StepLog& log, ToolMode tool) {
  // The tool's own step is recorded at the release only with a tool panel shown.
  if (!log.m_list || log.m_currentPanel == kPanelNone) return nullptr;
  // Reusing the last step when it already belongs to the tool lets repeated presses of that tool
  // write into it, instead of recording a new command step each time.
  if (!scene.m_steps.empty()) {
    const StepType last = scene.m_steps.back().m_type;
    if (last == tool || last == CommandStepOfTool(tool)) return &scene.m_steps.back();
  }
  // Recorded with zero numbers and empty text; a null result reaches the caller, which then builds
  // nothing.
  return log.AddWorkStep(CommandStepOfTool(tool), 0, 0, 0, CString());
}

bool BuildExtrudeForPick(CCentigrade& scene, StepLog& log) {
  const ToolMode tool = scene.m_toolMode;
  if (!IsExtrudeTool(tool) || !scene.HasSelectedPolygon()) return false;
  COperation* step = StepForPreviousStepData(scene, log, tool);
  if (!step) return false;
  // The bevel drag also takes the per-face extrusion, so it insets the fresh corners while the
  // originals stay in place as the base of the side quads.
  if (tool == kStepExtrudeRegionDrag)
    scene.ExtrudeSelectedRegions(step);
  else
    scene.ExtrudeEachFace(step);
  return true;
}

CString FormatExtrudeDeltas(const std::vector<float>& deltas) {
  // Example: {0.5, -1} gives "0.500000,-1.000000", with no comma before the first value or after
  // the last.
  CString text;
  for (size_t i = 0; i < deltas.size(); ++i) {
    if (i) text += ',';
    text += kestrin::FormatF(deltas[i]);
  }
  return text;
}

// ---- CModel ----

void CModel::ExtrudeSelectedRegion(int material, IndexLists& lists, std::vector<int>& flags) {
  if (!IsEditable()) return;
  const int faceCount = static_cast<int>(m_faces.size());
  const int nv = static_cast<int>(m_vertices.size());
  flags.assign(faceCount, 0);

  // Each old vertex of the region gets one copy, shared by every extruded face that uses it.
  std::vector<int> copyOf(nv, -1);
  // copyOf maps an old vertex to its position here; because the copies are appended after the nv
  // old vertices, the copy at position j gets index nv + j.
  std::vector<CVector> copies;
  std::vector<CFace> faceCopies;
  std::vector<CornerList> oldCorners;
  for (int i = 0; i < faceCount; ++i) {
    CFace& face = m_faces[i];
    if (!IsExtrudable(*this, face)) continue;
    // The copy keeps the face's material and flags and becomes the cap that the drag moves; the
    // original is marked removed rather than erased, so the face indices below faceCount stay
    // valid.
    CFace copy = face;
    for (int k = 0; k < face.CornerCount(); ++k) {
      const int v = face.m_vertices[k];
      if (copyOf[v] < 0) {
        copyOf[v] = static_cast<int>(copies.size());
        copies.push_back(m_vertices[v]);
      }
      copy.m_vertices[k] = nv + copyOf[v];
    }
    faceCopies.push_back(std::move(copy));
    oldCorners.push_back(face.m_vertices);
    face.m_isRemoved = true;
    flags[i] = 1;
  }
  lists.assign(nv, {});
  m_vertices.insert(m_vertices.end(), copies.begin(), copies.end());

  // Edges that two copies share lie inside the region and get no side quad.
  std::unordered_map<unsigned long long, EdgeOwnersOfCopies> owners;
  // Example: two selected quads sharing an edge give copies 0 and 1 that hold it; copy 0 sets
  // first and copy 1 sets another, so that edge gets no side, while an outline edge keeps its
  // single owner in first.
  for (int c = 0; c < static_cast<int>(faceCopies.size()); ++c) {
    const CornerList& corners = faceCopies[c].m_vertices;
    const int n = static_cast<int>(corners.size());
    for (int k = 0; k < n; ++k) {
      EdgeOwnersOfCopies& o = owners[EdgeKey(corners[k], corners[(k + 1) % n])];
      if (o.first < 0)
        o.first = c;
      else if (o.first != c)
        o.another = true;
    }
  }

  m_faces.insert(m_faces.end(), faceCopies.begin(), faceCopies.end());
  // The side quads are appended while the copies' corners are read: read them from the
  // local copies, which the appends cannot move.
  for (size_t c = 0; c < faceCopies.size(); ++c) {
    const CornerList& corners = faceCopies[c].m_vertices;
    const CornerList& old = oldCorners[c];
    const int n = static_cast<int>(corners.size());
    for (int k = 0; k < n; ++k) {
      const int e = corners[k], next = corners[(k + 1) % n];
      const EdgeOwnersOfCopies& o = owners[EdgeKey(e, next)];
      if (o.another || o.first != static_cast<int>(c)) continue;
      // The quad runs copy k+1, copy k, original k, original k+1, joining the moved edge to the
      // edge it left, against the cap's own order along that edge.
      AppendQuad(*this, material, next, e, old[k], old[(k + 1) % n]);
    }
  }
}

void CModel::ExtrudeEachFace(int material, IndexLists& lists, std::vector<int>& flags) {
  if (!IsEditable()) return;
  const int faceCount = static_cast<int>(m_faces.size());
  lists.assign(faceCount, {});
  for (int i = 0; i < faceCount; ++i) lists[i].assign(m_faces[i].m_vertices.begin(), m_faces[i].m_vertices.end());
  flags.assign(m_vertices.size(), 0);

  for (int i = 0; i < faceCount; ++i) {
    if (!IsExtrudable(*this, m_faces[i])) continue;
    const CornerList old = m_faces[i].m_vertices;
    const int n = static_cast<int>(old.size());
    CornerList fresh;
    for (int k = 0; k < n; ++k) {
      CVector& o = m_vertices[old[k]];
      // The originals are deselected and unmarked because the drag moves only selected or marked
      // vertices; this way the base stays where it is.
      o.m_isSelected = false;
      o.m_isMarked = false;
      CVector copy = o;
      copy.m_isSelected = true;  // the face moves on its own new corners
      fresh.push_back(static_cast<int>(m_vertices.size()));
      m_vertices.push_back(copy);
    }
    CFace& face = m_faces[i];
    face.m_vertices = fresh;
    face.m_edgeSelected.assign(n, true);
    face.m_edgeMarked.assign(n, false);
    if (n < 3) continue;  // a line moves onto its copies but gets no sides
    // Sides from the edge before the last down to edge 0, then the closing edge:
    // (new k+1, new k, old k, old k+1).
    for (int step = 0; step < n; ++step) {
      // For n = 4 the steps give k = 2, 1, 0, 3; the loop bound faceCount keeps these new quads
      // from being extruded again in the same call.
      const int k = step < n - 1 ? n - 2 - step : n - 1;
      const int k1 = (k + 1) % n;
      AppendQuad(*this, material, fresh[k1], fresh[k], old[k], old[k1]);
    }
  }
}

void CModel::MoveSelectedFacesAlongNormals(float amount) {
  if (!IsEditable()) return;
  std::vector<CVector> sums(m_vertices.size());
  std::vector<int> counts(m_vertices.size(), 0);
  for (const CFace& face : m_faces) {
    if (!IsExtrudable(*this, face)) continue;
    // A corner shared by several extrudable faces moves by the mean of their offsets: normals
    // (0,0,1) and (1,0,0) with amount 2 give sums (2,0,2) and count 2, a move of (1,0,1).
    const CVector d = face.m_normal * amount;
    for (int v : face.m_vertices) {
      sums[v] = sums[v] + d;
      ++counts[v];
    }
  }
  for (size_t v = 0; v < m_vertices.size(); ++v) {
    CVector& p = m_vertices[v];
    if (counts[v] == 0 || !(p.m_isSelected || p.m_isMarked)) continue;
    const CVector mean = sums[v] / static_cast<float>(counts[v]);
    p.m_x += mean.m_x;
    p.m_y += mean.m_y;
    p.m_z += mean.m_z;
  }
}

void CModel::BevelSelectedFaces(float amount) {
  if (!IsEditable()) return;
  for (const CFace& face : m_faces) {
    if (!IsExtrudable(*this, face)) continue;
    CVector centre;
    for (int v : face.m_vertices) centre = centre + m_vertices[v];
    centre = centre / static_cast<float>(face.CornerCount());
    const CVector& n = face.m_normal;
    for (int v : face.m_vertices) {
      CVector& p = m_vertices[v];
      if (!(p.m_isSelected || p.m_isMarked)) continue;
      // Example: amount 2, a corner 50 to the right of the centre, normal (0,0,1): x grows by 2 *
      // 0.5 = 1 and z by 2, so the face spreads while it rises; the centre is taken from the
      // current positions, so a corner shared by two faces moves once for each face.
      p.m_x = p.m_x + amount * ((p.m_x - centre.m_x) / 100 + n.m_x);
      p.m_y = p.m_y + amount * ((p.m_y - centre.m_y) / 100 + n.m_y);
      p.m_z = p.m_z + amount * ((p.m_z - centre.m_z) / 100 + n.m_z);
    }
  }
}

// ---- CCentigrade ----

namespace {
template <typename Extrude>
void ExtrudeModels(CCentigrade& scene, COperation* step, Extrude extrude) {
  // A null step means the tool's own step would not be recorded, and in that case nothing may
  // change.
  if (!step) return;
  const size_t count = scene.m_models.size();
  // Every model's entries are written afresh; one that does not take part keeps empty lists.
  step->m_undoIndexLists.assign(count, {});
  step->m_undoIndices.assign(count, {});
  for (size_t i = 0; i < count; ++i) {
    CModel& model = scene.m_models[i];
    extrude(model, step->m_undoIndexLists[i], step->m_undoIndices[i]);
    // Normals are refreshed on every model, including those that took no part, before the single
    // render.
    model.UpdateNormals();
  }
  scene.Render();
}
}  // namespace

void CCentigrade::ExtrudeSelectedRegions(COperation* step) {
  // The side quads take the material that is current at the press.
  const int material = m_currentMaterial;
  ExtrudeModels(*this, step, [material](CModel& m, IndexLists& lists, std::vector<int>& flags) {
    m.ExtrudeSelectedRegion(material, lists, flags);
  });
}

void CCentigrade::ExtrudeEachFace(COperation* step) {
  const int material = m_currentMaterial;
  ExtrudeModels(*this, step, [material](CModel& m, IndexLists& lists, std::vector<int>& flags) {
    m.ExtrudeEachFace(material, lists, flags);
  });
}

void CCentigrade::MoveSelectedFacesAlongNormals(float amount) {
  for (CModel& model : m_models) model.MoveSelectedFacesAlongNormals(amount);
  Render();
}

bool CCentigrade::HasSelectedPolygon() const {
  for (const CModel& model : m_models)
    for (const CFace& face : model.m_faces)
      if (face.m_isSelected && face.IsLiveAndVisible() && face.CornerCount() >= 3) return true;
  return false;
}
