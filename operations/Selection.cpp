/*
 * Sets and clears the selection and mark flags on vertices, edges and faces, per model and across
 * the scene. The face mark also serves as a visited flag. SelectConnected clears every face mark
 * and then floods through shared vertices, marking each face it takes. SelectBelt walks from a
 * clicked quad across opposite edges and stops on faces that already carry the target value. Both
 * read a vertex-to-face table that LiveFacesByVertex builds before the walk. UpdateGizmoCenter
 * clears vertex marks, has each editable model mark its selection's vertices, and centres the
 * gizmo on their bounds.
 */
#include "operations/Selection.h"

#include <algorithm>

#include "operations/UvProjection.h"
#include "scene/PrimitiveFamilies.h"

namespace {


// A vertex index outside the list counts as unmarked.
bool IsVertexMarked(const std::vector<CVector>& vertices, int v) {
  return IsIndex(vertices, v) && vertices[v].m_isMarked;
}

// Keeps the vector's length and sets every bit to value.
void SetBits(EdgeBits& bits, bool value) { bits.assign(bits.size(), value); }

// The connected flood, as the nested scan it describes, but on an explicit stack: each frame
// is one visit of a vertex, scanning the live visible faces that use it in index order and,
// inside a face it takes, the corners in order. A corner naming another vertex starts that
// vertex's visit at once, exactly where the nested scan would.
void FloodFromVertex(CModel& model, const VertexFaceTable& facesByVertex, int start, bool value) {
  struct Frame {
    int key;
    size_t next;  // position in the key's face list
    int face;     // face whose corners are being walked, -1 while scanning
    int corner;
  };
  std::vector<Frame> stack;
  stack.push_back({start, 0, -1, 0});
  // A face is marked when taken and never taken again, so each face is walked once however many of
  // its vertices the flood reaches. A vertex can be visited many times, but a later visit finds
  // its faces marked and pops.
  while (!stack.empty()) {
    const size_t top = stack.size() - 1;
    if (stack[top].face >= 0) {
      CFace& face = model.m_faces[stack[top].face];
      const int n = face.CornerCount();
      bool descended = false;
      while (stack[top].corner < n) {
        // The corner counter advances before any descent, so on return the walk resumes at the
        // following corner; edge j's flag is written even for the corner that starts the descent.
        const int j = stack[top].corner++;
        if (j < static_cast<int>(face.m_edgeSelected.size())) face.m_edgeSelected[j] = value;
        const int v = face.m_vertices[j];
        // A corner equal to the visit's own vertex is skipped; any other corner starts a new
        // visit, even of a vertex already seen.
        if (v != stack[top].key) {
          stack.push_back({v, 0, -1, 0});
          descended = true;
          break;
        }
      }
      if (descended) continue;
      // The face is finished, so the code falls through to take the next face from the key's list.
      stack[top].face = -1;
    }
    const int key = stack[top].key;
    const FaceIndexList list = facesByVertex.FacesOf(key);
    while (stack[top].next < list.size()) {
      const int f = list[stack[top].next++];
      CFace& face = model.m_faces[f];
      if (face.m_isMarked || !face.IsLiveAndVisible()) continue;
      face.m_isSelected = value;
      face.m_isMarked = true;
      stack[top].face = f;
      stack[top].corner = 0;
      break;
    }
    // No face of the key's list is left to take, so this visit ends.
    if (stack[top].face < 0) stack.pop_back();
  }
}

// Corner positions (0..3) of the two corners that name a or b, or false when not exactly two do.
bool SharedPair(const CFace& face, int a, int b, int& p, int& q) {
  // p and q come out in ascending corner order. Example: the face 5,8,2,9 with a=2 and b=9 gives
  // p=2, q=3; a face naming a or b once, or three times, returns false.
  int found = 0;
  for (int k = 0; k < face.CornerCount(); ++k) {
    const int v = face.m_vertices[k];
    if (v != a && v != b) continue;
    if (found == 0) p = k;
    if (found == 1) q = k;
    ++found;
  }
  return found == 2;
}

// The belt walk, as the nested scan it describes, on an explicit stack. The faces a frame can
// take are those using a or b (a face with two corners among them uses one of the two), in
// index order; corners never change during the walk, so that list is fixed per frame.
void WalkBelt(CModel& model, const VertexFaceTable& facesByVertex, int startFace, int previousFace,
              int a, int b, bool value) {
  struct Frame {
    int previous;
    int a, b;
    std::vector<int> candidates;
    size_t next;
  };
  auto makeFrame = [&](int previous, int va, int vb) {
    Frame frame{previous, va, vb, {}, 0};
    const FaceIndexList x = facesByVertex.FacesOf(va);
    const FaceIndexList y = va == vb ? FaceIndexList() : facesByVertex.FacesOf(vb);
    frame.candidates.reserve(x.size() + y.size());
    // set_union of the two ascending lists yields each face once, in ascending order, so a face
    // using both a and b is tried only once.
    std::set_union(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(frame.candidates));
    return frame;
  };
  std::vector<Frame> stack;
  stack.push_back(makeFrame(previousFace, a, b));
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.candidates.size()) {
      stack.pop_back();
      continue;
    }
    const int f = frame.candidates[frame.next++];
    // The start face and the face just crossed are never re-entered; a face already at value is
    // skipped too, which ends the walk when a belt closes on itself.
    if (f == startFace || f == frame.previous) continue;
    CFace& face = model.m_faces[f];
    if (!face.IsLiveAndVisible() || face.m_isSelected == value || face.CornerCount() == 0) continue;
    int p = 0, q = 0;
    if (!SharedPair(face, frame.a, frame.b, p, q)) continue;
    face.SetAllEdgesSelected(value);
    face.m_isSelected = value;
    // A face of any other size that shares the edge is selected, but the belt ends there.
    if (face.CornerCount() != 4) continue;
    // Across the edge opposite the one we came in by.
    const std::vector<int>& v = face.m_vertices;
    int na, nb;
    // Example: entering by corners 1 and 2, the walk leaves by corners 3 and 0. Corners 0 and 2,
    // or 1 and 3, lie on a diagonal, not an edge.
    if (p == 0 && q == 1) {
      na = v[2], nb = v[3];
    } else if (p == 0 && q == 3) {
      na = v[1], nb = v[2];
    } else if (p == 1 && q == 2) {
      na = v[3], nb = v[0];
    } else if (p == 2 && q == 3) {
      na = v[0], nb = v[1];
    } else {
      continue;  // diagonal: the belt does not go on from here
    }
    stack.push_back(makeFrame(f, na, nb));
  }
}

}  // namespace

bool IsPrimitiveOrUVToolMode(ToolMode toolMode) { return PrimitiveFamilyOfTool(toolMode) || IsUVTool(toolMode); }

VertexFaceTable LiveFacesByVertex(const CModel& model) {
  VertexFaceTable table;
  table.Build(model.m_faces, model.m_vertices.size(), VertexFaceTable::Listing::kLiveAndVisibleOnce);
  return table;
}

// ---- CModel ----

void CModel::SelectFromMarkedVertices(bool edgesSelectable, bool facesSelectable) {
  if (!HasEditableState()) return;
  for (CFace& face : m_faces) {
    // A removed or hidden face loses its face selection whatever its corners.
    if (!face.IsLiveAndVisible()) {
      face.m_isSelected = false;
      continue;
    }
    const int n = face.CornerCount();
    if (edgesSelectable && CFace::IsCornerCount(n) && static_cast<int>(face.m_edgeSelected.size()) == n) {
      const int edges = CFace::EdgeCountOf(n);
      for (int i = 0; i < edges; ++i) {
        // Edge i runs from corner i to corner i+1 and is selected only when both ends are marked;
        // in the triangle 3,7,9 with only 3 and 7 marked, edge 0 comes out selected.
        face.m_edgeSelected[i] =
            IsVertexMarked(m_vertices, face.m_vertices[i]) && IsVertexMarked(m_vertices, face.m_vertices[(i + 1) % n]);
      }
    }
    // This runs after the edge pass, so for a face with any unmarked corner it clears the edge
    // bits the pass set, along with the face's marks.
    if (facesSelectable && (n == 3 || n == 4)) {
      bool all = true;
      for (int v : face.m_vertices) all = all && IsVertexMarked(m_vertices, v);
      if (all) {
        SetBits(face.m_edgeSelected, true);
        face.m_isSelected = true;
      } else {
        SetBits(face.m_edgeSelected, false);
        SetBits(face.m_edgeMarked, false);
        face.m_isSelected = false;
        face.m_isMarked = false;
      }
    }
  }
}

void CModel::SelectConnected(int face, bool value) {
  // All face marks are cleared first, even when the index is out of range and nothing else
  // happens.
  for (CFace& f : m_faces) f.m_isMarked = false;
  if (!IsIndex(m_faces, face)) return;
  const VertexFaceTable facesByVertex = LiveFacesByVertex(*this);
  const std::vector<int> corners = m_faces[face].m_vertices;
  // The flood starts from each corner of the clicked face; the clicked face itself is selected
  // only when it is live and visible, and the first flood then takes it.
  for (int v : corners) FloodFromVertex(*this, facesByVertex, v, value);
}

void CModel::SelectBelt(int face, int edge, bool value) {
  if (!IsIndex(m_faces, face)) return;
  CFace& clicked = m_faces[face];
  clicked.SetAllEdgesSelected(value);
  clicked.m_isSelected = value;
  // The clicked face is set whatever its size; a belt follows only from a face of four or more
  // corners and a non-negative edge.
  if (clicked.CornerCount() < 4 || edge < 0) return;
  const std::vector<int> v = clicked.m_vertices;
  // edge is taken modulo 4, and the two walks leave across that edge and the opposite one.
  // Example: edge 5 gives k=1, so the walks go across corners 1-2 and 3-0.
  const int k = edge % 4;
  const VertexFaceTable facesByVertex = LiveFacesByVertex(*this);
  WalkBelt(*this, facesByVertex, face, face, v[k], v[(k + 1) % 4], value);
  WalkBelt(*this, facesByVertex, face, face, v[(k + 2) % 4], v[(k + 3) % 4], value);
}

void CModel::SetAllVerticesSelected(bool value) {
  for (CVector& v : m_vertices) v.m_isSelected = value;
}

void CModel::ClearVertexMarks() {
  for (CVector& v : m_vertices) v.m_isMarked = false;
}

void CModel::ClearFaceSelection() {
  for (CFace& face : m_faces) {
    face.m_isSelected = false;
    SetBits(face.m_edgeSelected, false);
  }
}

void CModel::ClearFaceMarks() {
  for (CFace& face : m_faces) {
    face.m_isMarked = false;
    SetBits(face.m_edgeMarked, false);
  }
}

void CModel::SelectAllEdges() {
  for (CFace& face : m_faces) SetBits(face.m_edgeSelected, true);
}

void CModel::SetAllFacesSelected(bool value) {
  for (CFace& face : m_faces) {
    face.m_isSelected = value;
    SetBits(face.m_edgeSelected, value);
  }
}

void CModel::MarkSelectionVertices() {
  for (const CFace& face : m_faces) {
    // A corner outside the vertex list (damaged data) must not be written through.
    if (HasValidCorners(face)) face.MarkVertices(m_vertices);
  }
}

bool CModel::GetSelectionBounds(CVector& min, CVector& max) const {
  bool any = false;
  for (const CVector& v : m_vertices) {
    // Removed vertices are skipped, and selected or marked ones count; min and max only widen, so
    // the caller seeds them.
    if (v.m_isRemoved || !(v.m_isSelected || v.m_isMarked)) continue;
    min.m_x = std::min(min.m_x, v.m_x);
    min.m_y = std::min(min.m_y, v.m_y);
    min.m_z = std::min(min.m_z, v.m_z);
    max.m_x = std::max(max.m_x, v.m_x);
    max.m_y = std::max(max.m_y, v.m_y);
    max.m_z = std::max(max.m_z, v.m_z);
    any = true;
  }
  return any;
}

void CModel::SelectVerticesByMaterial(int material) {
  if (!IsEditable()) return;
  for (const CFace& face : m_faces) {
    if (face.m_material != material) continue;
    for (int v : face.m_vertices) {
      // A corner outside the vertex list is skipped; every other corner vertex is set both
      // selected and marked.
      if (!IsVertexIndex(v)) continue;
      m_vertices[v].m_isSelected = true;
      m_vertices[v].m_isMarked = true;
    }
  }
}

void CModel::SelectEdgesByMaterial(int material) {
  if (!IsEditable()) return;
  for (CFace& face : m_faces)
    if (face.m_material == material) SetBits(face.m_edgeSelected, true);
}

void CModel::SelectFacesByMaterial(int material) {
  if (!IsEditable()) return;
  for (CFace& face : m_faces) {
    if (face.m_material != material) continue;
    face.m_isSelected = true;
    SetBits(face.m_edgeSelected, true);
  }
}

// ---- CCentigrade ----

void CCentigrade::ClearSelection() {
  for (CModel& model : m_models) {
    model.SetAllVerticesSelected(false);
    model.ClearFaceSelection();
  }
}

void CCentigrade::ClearMarks() {
  for (CModel& model : m_models) {
    model.ClearVertexMarks();
    model.ClearFaceMarks();
  }
}

bool CCentigrade::IsPrimitiveOrUVTool() const { return IsPrimitiveOrUVToolMode(m_toolMode); }

void CCentigrade::UpdateGizmoCenter() {
  CVector min(10000000, 10000000, 10000000);
  CVector max(-10000000, -10000000, -10000000);
  m_gizmoVisible = false;
  // For primitive and UV tools the gizmo stays hidden and m_position is not touched.
  if (IsPrimitiveOrUVTool()) return;
  // Marks from every model are cleared first, so only the current selections end up marked.
  for (CModel& model : m_models) model.ClearVertexMarks();
  for (CModel& model : m_models) {
    if (!model.IsEditable()) continue;
    model.MarkSelectionVertices();
    if (model.GetSelectionBounds(min, max)) m_gizmoVisible = true;
  }
  // With nothing selected the bounds keep their seeds, so the centre is (0,0,0); it is written
  // even then, with m_gizmoVisible false.
  m_position = CVector((min.m_x + max.m_x) * 0.5f, (min.m_y + max.m_y) * 0.5f, (min.m_z + max.m_z) * 0.5f);
}

namespace {

void SelectAllOf(CModel& model, bool vertices, bool edges, bool faces) {
  if (vertices) {
    model.SetAllVerticesSelected(true);
    // Selecting every vertex also clears their marks.
    model.ClearVertexMarks();
  }
  if (edges) model.SelectAllEdges();
  if (faces) model.SetAllFacesSelected(true);
}

}  // namespace

void CCentigrade::SelectAll() {
  for (CModel& model : m_models) {
    if (!model.HasEditableState()) continue;
    SelectAllOf(model, m_verticesSelectable, m_edgesSelectable, m_facesSelectable);
  }
}

void CCentigrade::SelectCurrentModel() {
  CModel* model = GetCurrentModel();
  if (!model || !model->HasEditableState()) return;
  SelectAllOf(*model, m_verticesSelectable, m_edgesSelectable, m_facesSelectable);
}

void CCentigrade::SelectCurrentMaterial() {
  for (CModel& model : m_models) {
    if (!model.HasEditableState()) continue;
    // Each selectable kind is added to on its own, and nothing is cleared, so repeated calls only
    // grow the selection.
    if (m_verticesSelectable) model.SelectVerticesByMaterial(m_currentMaterial);
    if (m_edgesSelectable) model.SelectEdgesByMaterial(m_currentMaterial);
    if (m_facesSelectable) model.SelectFacesByMaterial(m_currentMaterial);
  }
}
