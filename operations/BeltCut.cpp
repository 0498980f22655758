#include "operations/BeltCut.h"

#include <array>

#include "operations/Selection.h"
#include "scene/Geometry.h"

namespace {

using IndexLists = std::vector<std::vector<int>>;

constexpr int kNoEdge = 9;

// A face the loop tools may enter: a live, visible quad of this model's vertices.
bool IsUsableQuad(const CModel& model, const CFace& face) {
  return face.IsLiveAndVisible() && face.CornerCount() == 4 && model.HasValidCorners(face);
}

int PositionOf(const CFace& face, int vertex) {
  for (int p = 0; p < face.CornerCount(); ++p)
    if (face.m_vertices[p] == vertex) return p;
  return -1;
}

// (P + Q) / 2 in float; the new vertex carries no flags.
CVector Midpoint(const CVector& p, const CVector& q) { return (p + q) / 2.0f; }

bool SamePosition(const CVector& a, const CVector& b) { return a.m_x == b.m_x && a.m_y == b.m_y && a.m_z == b.m_z; }

// The argument record of AddQuadWithUVs.
struct QuadWithUVs {
  int material = 0;
  std::array<int, 4> corners{};
  std::array<CUV, 4> uvs{};
};

void AddQuadWithUVs(CModel& model, const QuadWithUVs& quad) {
  CFace face(quad.material);
  face.SetVertices({quad.corners[0], quad.corners[1], quad.corners[2], quad.corners[3]});
  face.m_uvs.assign(quad.uvs.begin(), quad.uvs.end());
  model.m_faces.push_back(std::move(face));
}

// A new face of four corners with UVs (0, 0) and no flags.
void AddQuad(CModel& model, int material, int a, int b, int c, int d) {
  AddQuadWithUVs(model, QuadWithUVs{material, {a, b, c, d}, {}});
}

int AppendVertex(CModel& model, const CVector& p) {
  model.m_vertices.push_back(p);
  return static_cast<int>(model.m_vertices.size()) - 1;
}

// What both tools share: the faces that existed before the tool, which alone are visited,
// their users per vertex (ascending, so walking a list is walking a plain scan restricted to
// the faces that can match), and the undo flags.
class LoopTool {
 public:
  LoopTool(CModel& model, std::vector<int>& flags)
      : m_model(model), m_faceCount(static_cast<int>(model.m_faces.size())), m_users(LiveFacesByVertex(model)),
        m_flags(flags) {}

 protected:
  FaceIndexList Users(int vertex) const { return m_users.FacesOf(vertex); }

  void Remove(int face) {
    m_model.m_faces[face].m_isRemoved = true;
    m_flags[face] = 1;
  }

  // The first later face (below the old face count) that is live, visible, holds every
  // corner of `face` and faces the other way; -1 for none, and for a removed or hidden face.
  int BackTwin(int face) const {
    if (face < 0 || face >= m_faceCount) return -1;
    const CFace& f = m_model.m_faces[face];
    if (!f.IsLiveAndVisible() || f.m_vertices.empty()) return -1;
    for (int j : Users(f.m_vertices[0])) {
      if (j <= face) continue;
      if (j >= m_faceCount) break;
      const CFace& other = m_model.m_faces[j];
      if (!other.IsLiveAndVisible()) continue;
      int shared = 0;
      for (int v : f.m_vertices)
        if (PositionOf(other, v) >= 0) ++shared;
      if (shared >= 3 && shared == f.CornerCount() && Dot(other.m_normal, f.m_normal) < 0) return j;
    }
    return -1;
  }

  CModel& m_model;
  const int m_faceCount;
  const VertexFaceTable m_users;
  std::vector<int>& m_flags;
};

// ---- belt cut ----

class BeltCutter : LoopTool {
 public:
  using LoopTool::LoopTool;

  void Cut(int a, int k) {
    const CornerList A = m_model.m_faces[a].m_vertices;
    m_model.m_faces[a].SetEdgeSelected(k, true);
    m_firstMidpoint = AppendVertex(m_model, Midpoint(Position(A[k]), Position(A[(k + 1) % 4])));
    m_state = Belt::NotSplit;
    if (Walk(a, A[k], A[(k + 1) % 4], m_firstMidpoint) != Belt::Closed) {
      m_state = Belt::SecondDirection;
      StartFace(a, k);
    }
  }

 private:
  // Where the walk is: before the first split, after it, once the belt has closed, or in the
  // second direction.
  enum class Belt { NotSplit, Split, Closed, SecondDirection };

  const CVector& Position(int v) const { return m_model.m_vertices[v]; }

  // The second direction starts by splitting the clicked quad across its opposite edge,
  // unless the first direction has already consumed it.
  void StartFace(int a, int k) {
    const CFace& face = m_model.m_faces[a];
    if (!face.IsLiveAndVisible()) return;
    const CornerList A = face.m_vertices;
    const int material = face.m_material;
    const int c = A[(k + 2) % 4], d = A[(k + 3) % 4];
    const int m2 = AppendVertex(m_model, Midpoint(Position(c), Position(d)));
    Remove(a);
    AddQuad(m_model, material, A[(k + 1) % 4], c, m2, m_firstMidpoint);
    AddQuad(m_model, material, A[k], m_firstMidpoint, m2, d);
    Walk(a, c, d, m2);
  }

  // One visit of the walk: the face it came from, the edge (a, b) it crosses, the midpoint
  // made on that edge, and where its scan of the faces holding a goes on.
  struct Frame {
    int previous, a, b, midpoint;
    size_t next;
  };

  // Crosses the belt from edge to opposite edge, face after face. A visit that splits a face
  // goes on into the next face first and then resumes its own scan, as a nested call would.
  Belt Walk(int previous, int a, int b, int midpoint) {
    std::vector<Frame> work{{previous, a, b, midpoint, 0}};
    while (!work.empty()) {
      Frame& at = work.back();
      const FaceIndexList users = Users(at.a);
      bool left = false;
      while (at.next < users.size()) {
        const int i = users[at.next++];
        if (i >= m_faceCount) break;
        if (i == at.previous || !IsUsableQuad(m_model, m_model.m_faces[i])) continue;
        Frame into;
        if (!Split(i, at, into)) continue;
        if (m_state == Belt::Closed) {
          work.pop_back();  // the belt has closed: this visit ends at once
        } else {
          work.push_back(into);
        }
        left = true;
        break;
      }
      if (!left) work.pop_back();
    }
    return m_state;
  }

  // Splits face i, entered across (at.a, at.b), through the midpoint of its opposite edge;
  // false when it does not hold (a, b) as an edge. `into` is the visit across that edge.
  bool Split(int i, const Frame& at, Frame& into) {
    const CFace& face = m_model.m_faces[i];
    const int pa = PositionOf(face, at.a), pb = PositionOf(face, at.b);
    if (pa < 0 || pb < 0) return false;
    const CornerList q = face.m_vertices;
    const int material = face.m_material;
    // X is the corner beside a and Y the corner beside b on the opposite edge. A face wound
    // like its neighbour holds the edge as (b, a); one wound the other way holds (a, b) and
    // gets its halves in its own winding. Positions across a diagonal are no edge.
    bool reversed;
    int x, y;
    if (pb == (pa + 3) % 4) {
      reversed = false;
      x = q[(pa + 1) % 4];
      y = q[(pb + 3) % 4];
    } else if (pa == (pb + 3) % 4) {
      reversed = true;
      x = q[(pa + 3) % 4];
      y = q[(pb + 1) % 4];
    } else {
      return false;
    }
    const CVector n = Midpoint(Position(x), Position(y));
    int mid;
    if (m_state == Belt::Split && SamePosition(n, Position(m_firstMidpoint))) {
      mid = m_firstMidpoint;  // back at the clicked edge
      m_state = Belt::Closed;
    } else {
      mid = AppendVertex(m_model, n);
      if (m_state == Belt::NotSplit) m_state = Belt::Split;
    }
    Remove(i);
    if (!reversed) {
      AddQuad(m_model, material, x, mid, at.midpoint, at.a);
      AddQuad(m_model, material, y, at.b, at.midpoint, mid);
    } else {
      AddQuad(m_model, material, at.a, at.midpoint, mid, x);
      AddQuad(m_model, material, mid, at.midpoint, at.b, y);
    }
    into = Frame{i, x, y, mid, 0};
    return true;
  }

  Belt m_state = Belt::NotSplit;
  int m_firstMidpoint = -1;
};

// ---- boundary delete ----

class BoundaryDeleter : LoopTool {
 public:
  using LoopTool::LoopTool;

  void Delete(int a, int k) {
    const CornerList A = m_model.m_faces[a].m_vertices;
    m_model.m_faces[a].SetEdgeSelected(k, true);
    const int s0 = A[k], s1 = A[(k + 1) % 4];
    const int twinA = BackTwin(a);
    for (int i : Users(s0)) {
      if (i >= m_faceCount) break;
      if (i == a || i == twinA) continue;
      const CFace& face = m_model.m_faces[i];
      if (!IsUsableQuad(m_model, face)) continue;
      const int j0 = PositionOf(face, s0), j1 = PositionOf(face, s1);
      if (j1 < 0 || j1 == j0) continue;
      const int m = QuadEdgeIndex(j0, j1);
      const int twinI = BackTwin(i);
      MergeFrom(a, i, k, m, s0);
      MergeFrom(a, i, k, m, s1);
      if (twinA >= 0 && twinI >= 0) {
        // A twin holds the edge at its own positions (reversed corners move it), so each
        // twin is merged across the edge where it holds it.
        const CFace& ta = m_model.m_faces[twinA];
        const CFace& ti = m_model.m_faces[twinI];
        const int kt = QuadEdgeIndex(PositionOf(ta, s0), PositionOf(ta, s1));
        const int mt = QuadEdgeIndex(PositionOf(ti, s0), PositionOf(ti, s1));
        MergeFrom(twinA, twinI, kt, mt, s0);
        MergeFrom(twinA, twinI, kt, mt, s1);
      }
      return;
    }
  }

 private:
  // Merges quads a and b across their shared edge (e in a, f in b) into the quad of their
  // far corners, then goes on around v to the next pair of quads that meet at an edge
  // leaving v, and so on along the line.
  void MergeFrom(int a, int b, int e, int f, int v) {
    while (true) {
      if (e == kNoEdge || f == kNoEdge) return;  // the pair does not meet at an edge
      const int twinA = BackTwin(a), twinB = BackTwin(b);
      const CFace& fa = m_model.m_faces[a];
      const CFace& fb = m_model.m_faces[b];
      if (!fa.m_isRemoved && !fb.m_isRemoved) {
        QuadWithUVs quad;
        quad.material = fa.m_material;
        const int pos[4] = {(e + 2) % 4, (e + 3) % 4, (f + 2) % 4, (f + 3) % 4};
        for (int c = 0; c < 4; ++c) {
          const CFace& from = c < 2 ? fa : fb;
          quad.corners[c] = from.m_vertices[pos[c]];
          if (from.m_uvs.size() == 4) quad.uvs[c] = from.m_uvs[pos[c]];
        }
        Remove(a);
        Remove(b);
        AddQuadWithUVs(m_model, quad);
      }
      int first = -1, firstPosition = -1, twinFirst = -1, second = -1;
      for (int i : Users(v)) {
        if (i >= m_faceCount) break;
        if (i == a || i == b || i == twinA || i == twinB || (first >= 0 && i == twinFirst)) continue;
        if (!IsUsableQuad(m_model, m_model.m_faces[i])) continue;
        if (first < 0) {
          first = i;
          firstPosition = PositionOf(m_model.m_faces[i], v);
          twinFirst = BackTwin(i);
          continue;
        }
        second = i;
        break;
      }
      if (second < 0) return;
      const CFace& f1 = m_model.m_faces[first];
      const CFace& f2 = m_model.m_faces[second];
      int w = -1, wPosition = -1;
      for (int p = 0; p < 4; ++p) {
        if (f1.m_vertices[p] != v && PositionOf(f2, f1.m_vertices[p]) >= 0) {
          w = f1.m_vertices[p];
          wPosition = p;
          break;
        }
      }
      if (w < 0) return;
      e = QuadEdgeIndex(firstPosition, wPosition);
      f = QuadEdgeIndex(PositionOf(f2, v), PositionOf(f2, w));
      a = first;
      b = second;
      v = w;
    }
  }
};

// The undo data both tools write first: [vertex count before] and one flag per old face.
void StartUndoData(const CModel& model, IndexLists& lists, std::vector<int>& flags) {
  lists.assign(1, {static_cast<int>(model.m_vertices.size())});
  flags.assign(model.m_faces.size(), 0);
}

bool IsClickedQuad(const CModel& model, int face, int edge) {
  return IsIndex(model.m_faces, face) && edge >= 0 && edge < 4 &&
         IsUsableQuad(model, model.m_faces[face]) && model.m_faces[face].m_edgeSelected.size() == 4;
}

}  // namespace

int QuadEdgeIndex(int p, int q) {
  static const int kTable[4][4] = {{9, 0, 9, 3}, {0, 9, 1, 9}, {9, 1, 9, 2}, {3, 9, 2, 9}};
  if (p < 0 || p > 3 || q < 0 || q > 3) return kNoEdge;
  return kTable[p][q];
}

void CModel::BeltCut(int face, int edge, IndexLists& lists, std::vector<int>& flags) {
  StartUndoData(*this, lists, flags);
  if (!IsClickedQuad(*this, face, edge)) return;
  BeltCutter(*this, flags).Cut(face, edge);
}

void CModel::DeleteBoundaryLine(int face, int edge, IndexLists& lists, std::vector<int>& flags) {
  StartUndoData(*this, lists, flags);
  if (!IsClickedQuad(*this, face, edge)) return;
  BoundaryDeleter(*this, flags).Delete(face, edge);
}
