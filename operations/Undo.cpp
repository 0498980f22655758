#include "operations/Undo.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>

#include "operations/Selection.h"
#include "platform/Numbers.h"

bool g_undoFaceCommitted = false;

namespace {

using IndexLists = std::vector<std::vector<int>>;

// ---------------------------------------------------------------------------------------
// Reading step numbers and texts.

int ToInt(float value) { return kestrin::ClampToInt(value, INT_MIN, INT_MAX); }

// Splits at every ',' and keeps empty fields ("1,,2," has four).
std::vector<CString> Fields(const CString& text) {
  std::vector<CString> fields(1);
  for (char c : text) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back().push_back(c);
  }
  return fields;
}

// A "%d" text: optional blanks and sign, then at least one digit (what follows is ignored,
// as the C conversion ignores it). False for a text that holds no number.
bool ParseIntText(const CString& text, int& out) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  out = kestrin::ClampToInt(kestrin::ParseLeadingNumber(text), INT_MIN, INT_MAX);
  return true;
}

template <typename T>
bool IsIndex(const std::vector<T>& items, int i) {
  return i >= 0 && i < static_cast<int>(items.size());
}

template <typename T>
const T* EntryOf(const std::vector<T>& lists, size_t i) {
  return i < lists.size() ? &lists[i] : nullptr;
}

bool IsLive(const CModel& model) { return !model.m_isRemoved; }
bool IsEditable(const CModel& model) { return !model.m_isRemoved && model.m_state == 0; }

// The current model or material index may be -1 (none) or an existing entry; other values
// from a step are left out.
void SetCurrentModel(CCentigrade& s, int index) {
  if (index == -1 || IsIndex(s.m_models, index)) s.m_currentModel = index;
}
void SetCurrentMaterial(CCentigrade& s, int index) {
  if (index == -1 || IsIndex(s.m_materials, index)) s.m_currentMaterial = index;
}

// After a list was cut, the current indices stay inside it.
void KeepCurrentIndicesInLists(CCentigrade& s) {
  if (s.m_currentModel >= static_cast<int>(s.m_models.size())) s.m_currentModel = static_cast<int>(s.m_models.size()) - 1;
  if (s.m_currentMaterial >= static_cast<int>(s.m_materials.size()))
    s.m_currentMaterial = static_cast<int>(s.m_materials.size()) - 1;
}

// ---------------------------------------------------------------------------------------
// Cutting a model back. Lists are only ever cut (data that would grow them come from another
// source and would add empty faces), and the vertex list never below a vertex that a face
// still names, so no corner is ever left outside the vertex list.

void CutFaces(CModel& model, size_t count) {
  if (count < model.m_faces.size()) model.m_faces.resize(count);
}

void CutVertices(CModel& model, size_t count) {
  size_t keep = count;
  for (const CFace& face : model.m_faces)
    for (int v : face.m_vertices)
      if (v >= 0) keep = std::max(keep, static_cast<size_t>(v) + 1);
  if (keep < model.m_vertices.size()) model.m_vertices.resize(keep);
}

bool IsValidCornerList(const CModel& model, const std::vector<int>& corners) {
  if (corners.size() < 2 || corners.size() > 4) return false;
  for (int v : corners)
    if (!IsIndex(model.m_vertices, v)) return false;
  return true;
}

// A saved corner list back into a face; the per-corner lists follow its length.
void PutCornersBack(CFace& face, const std::vector<int>& corners) {
  face.m_vertices = corners;
  face.m_edgeSelected.resize(corners.size(), false);
  face.m_edgeMarked.resize(corners.size(), false);
  if (!face.m_uvs.empty() && face.m_uvs.size() != corners.size()) face.m_uvs.resize(corners.size());
}

bool SameCorners(const CFace& face, std::initializer_list<int> corners) {
  if (face.m_vertices.size() != corners.size()) return false;
  size_t k = 0;
  for (int v : corners)
    if (face.m_vertices[k++] != v) return false;
  return true;
}

void UpdateEveryModelNormals(CCentigrade& s) {
  for (CModel& model : s.m_models) model.UpdateNormals();
}

// ---------------------------------------------------------------------------------------
// Restores of the tools whose operations keep their data in their own step or the one
// before (extrude and bevel, mirror copy, triangulation).

// The extrusions keep, for each model they visited, one entry per old vertex in one list and
// one per old face in the other; a model with only one of them is not data of theirs.
bool HasBoth(const IndexLists* lists, const std::vector<int>* flags) {
  return lists && flags && !lists->empty() && !flags->empty();
}

// Region extrusion: L one list per old vertex, F one flag per old face.
void RestoreExtrudeRegion(CModel& model, const IndexLists* lists, const std::vector<int>* flags) {
  if (!HasBoth(lists, flags)) return;
  CutFaces(model, flags->size());
  const size_t count = std::min(flags->size(), model.m_faces.size());
  for (size_t f = 0; f < count; ++f)
    if ((*flags)[f] != 0) model.m_faces[f].m_isRemoved = false;
  CutVertices(model, lists->size());
}

// Per-face extrusion and bevel: L the old corner lists, C one entry per old vertex.
void RestoreExtrudeEach(CModel& model, const IndexLists* lists, const std::vector<int>* flags) {
  if (!HasBoth(lists, flags)) return;
  CutFaces(model, lists->size());
  for (size_t f = 0; f < model.m_faces.size(); ++f) {
    const std::vector<int>& corners = (*lists)[f];
    bool valid = IsValidCornerList(model, corners);
    for (int v : corners) valid = valid && static_cast<size_t>(v) < flags->size();
    if (valid) PutCornersBack(model.m_faces[f], corners);
  }
  CutVertices(model, flags->size());
}

// Triangulation of the selection: L the old corner lists. Only the quads that it removed come
// back: each was selected and left two triangles (q0 q1 q2) (q2 q3 q0) behind, in face order.
void RestoreTriangulate(CModel& model, const IndexLists& lists) {
  const size_t oldCount = std::min(lists.size(), model.m_faces.size());
  size_t next = lists.size();
  for (size_t f = 0; f < oldCount; ++f) {
    CFace& face = model.m_faces[f];
    if (!face.m_isRemoved || !face.m_isSelected || face.CornerCount() != 4) continue;
    if (next + 1 >= model.m_faces.size()) break;
    const int q0 = face.m_vertices[0], q1 = face.m_vertices[1], q2 = face.m_vertices[2], q3 = face.m_vertices[3];
    if (!SameCorners(model.m_faces[next], {q0, q1, q2}) || !SameCorners(model.m_faces[next + 1], {q2, q3, q0}))
      continue;
    face.m_isRemoved = false;
    next += 2;
  }
  CutFaces(model, lists.size());
  for (size_t f = 0; f < model.m_faces.size(); ++f)
    if (IsValidCornerList(model, lists[f])) PutCornersBack(model.m_faces[f], lists[f]);
}

void RevertExtrudeRegions(CCentigrade& s, const COperation& data) {
  for (size_t i = 0; i < s.m_models.size(); ++i)
    RestoreExtrudeRegion(s.m_models[i], EntryOf(data.m_undoIndexLists, i), EntryOf(data.m_undoIndices, i));
  UpdateEveryModelNormals(s);
}

void RevertExtrudeEach(CCentigrade& s, const COperation& data) {
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    RestoreExtrudeEach(s.m_models[i], EntryOf(data.m_undoIndexLists, i), EntryOf(data.m_undoIndices, i));
    s.m_models[i].UpdateNormals();
  }
}

// Mirror copy: lists [[face count before]], flags [vertex count before].
void RevertMirrorCopy(CCentigrade& s, const COperation& data) {
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
    const std::vector<int>* flags = EntryOf(data.m_undoIndices, i);
    if (!HasBoth(lists, flags) || (*lists)[0].empty() || (*lists)[0][0] < 0 || (*flags)[0] < 0) continue;
    CutFaces(model, static_cast<size_t>((*lists)[0][0]));
    CutVertices(model, static_cast<size_t>((*flags)[0]));
  }
  UpdateEveryModelNormals(s);
}

void RevertTriangulate(CCentigrade& s, const COperation& data) {
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
    if (!IsEditable(model) || !lists || lists->empty()) continue;
    RestoreTriangulate(model, *lists);
    model.UpdateNormals();
  }
}

// The UV tool command keeps the plane (position, rotation, size as nine numbers) and the UVs
// it replaces: (face * 4 + corner, u, v, 0) per model, and the faces that had none.
// Returns whether the text held the plane.
bool RevertUVCommand(CCentigrade& s, const COperation& data) {
  const std::vector<CString> fields = Fields(data.m_text);
  const bool plane = fields.size() >= 9;
  if (plane) {
    CVector* targets[3] = {&s.m_position, &s.m_rotation, &s.m_scale};
    for (int k = 0; k < 3; ++k)
      *targets[k] = CVector(kestrin::ParseFieldFloat(fields[3 * k]), kestrin::ParseFieldFloat(fields[3 * k + 1]),
                            kestrin::ParseFieldFloat(fields[3 * k + 2]));
  }
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    if (const std::vector<VertexPosition>* uvs = EntryOf(data.m_undoPositions, i)) {
      for (const VertexPosition& record : *uvs) {
        if (record.m_vertex < 0) continue;
        const int f = record.m_vertex / 4, corner = record.m_vertex % 4;
        if (!IsIndex(model.m_faces, f)) continue;
        CFace& face = model.m_faces[f];
        if (corner < static_cast<int>(face.m_uvs.size())) face.m_uvs[corner] = CUV(record.m_x, record.m_y);
      }
    }
    if (const std::vector<int>* bare = EntryOf(data.m_undoIndices, i))
      for (int f : *bare)
        if (IsIndex(model.m_faces, f)) model.m_faces[f].m_uvs.clear();
  }
  return plane;
}

// ---------------------------------------------------------------------------------------
// Primitive parameters, family by family: command, move command and steps, size command
// and steps, divisions command and fields, create; then the family's three tools. The move
// steps are the drag and then the X, Y and Z fields.

struct PrimitiveFamily {
  int command, moveCommand;
  std::initializer_list<int> moves;
  int sizeCommand;
  std::initializer_list<int> sizes;
  int divisionCommand;
  std::initializer_list<int> divisions;
  int create, moveTool, sizeTool, divisionTool;
};

const PrimitiveFamily kPrimitiveFamilies[] = {
    {195, 196, {198, 199, 200, 201}, 202, {203, 204, 205}, 206, {208, 209}, 211, 198, 203, 207},
    {222, 223, {225, 226, 227, 228}, 229, {231, 232, 233, 234}, 235, {237, 238, 239}, 240, 225, 231, 236},
    {251, 252, {254, 255, 256, 257}, 258, {260, 261}, 262, {264, 265}, 266, 254, 260, 263},
    {277, 278, {280, 281, 282, 283}, 284, {286, 287, 288}, 289, {291, 292}, 293, 280, 286, 290},
    {304, 305, {307, 308, 309, 310}, 311, {313, 314, 315}, 316, {318, 319}, 320, 307, 313, 317},
    {331, 332, {334, 335, 336, 337}, 338, {340, 341, 342}, 343, {345, 346}, 347, 334, 340, 344},
};

// ---------------------------------------------------------------------------------------
// The centre. One member is the primitive's position, the UV plane's centre and the gizmo
// centre. Undo gives back the one the step now current left (CentreLeftBy), never the
// selection's centre where a primitive or the UV plane holds it.

bool IsPrimitiveOrUVStep(int type) { return (type >= 195 && type <= 347) || (type >= 540 && type <= 556); }

// Where the UV tool command puts the projection plane's centre.
const CVector kUVPlaneStart(0, 0, 200);

// The centre a primitive or UV step, a rotation or a panel scale left, when its numbers or
// texts hold it.
bool CentreKeptInStep(const COperation& step, CVector& out) {
  const int t = step.m_type;
  const float numbers[3] = {step.m_param1, step.m_param2, step.m_param3};
  auto field = [&](int axis) {
    if (!TryParseXYZ(step.m_text, out)) return false;
    (axis == 0 ? out.m_x : axis == 1 ? out.m_y : out.m_z) = numbers[axis];
    return true;
  };
  for (const PrimitiveFamily& f : kPrimitiveFamilies) {
    const int* moves = f.moves.begin();
    if (t == moves[0]) {
      out = CVector(numbers[0], numbers[1], numbers[2]);
      return true;
    }
    for (int axis = 0; axis < 3; ++axis)
      if (t == moves[axis + 1]) return field(axis);
    if (t == f.create) return TryParseXYZ(step.m_text, out);
  }
  switch (t) {
    case 540:
      out = kUVPlaneStart;
      return true;
    case 543:
      out = CVector(numbers[0], numbers[1], numbers[2]);
      return true;
    case 549: case 550: case 551:
      return field(t - 549);
    case 160: case 161: case 162: case 163:  // the pivot
      return TryParseXYZ(step.m_text, out);
    case 178:  // a drag keeps the centre in its second text, the panel its pivot in the first
      return TryParseXYZ(step.m_text2, out) || TryParseXYZ(step.m_text, out);
    case 460: case 462: case 464:  // where the press put the gizmo, before the drag pulled the faces
    // The view's press steps: the centre their press and drag left (older documents keep none).
    case 106: case 130: case 142: case 378: case 392: case 404:
    case 505: case 507: case 509: case 511: case 527: case 529:
    case 16: case 433: case 476: case 477: case 478:  // the paste, the weld and the mirror copies
      return TryParseXYZ(step.m_text2, out);
    case 447: {  // the picked face, then the press's centre
      const size_t comma = step.m_text2.find(',');
      return comma != CString::npos && TryParseXYZ(step.m_text2.substr(comma + 1), out);
    }
    default:
      return false;
  }
}

// The gizmo centre of a step's selection on the models as they are now, as
// CCentigrade::UpdateGizmoCenter finds it for that selection: the selected vertices and the
// corners of the selected faces and edges of every live model in state 0.
CVector SelectionCentreOf(const CCentigrade& s, const COperation& step) {
  CVector min(10000000, 10000000, 10000000);
  CVector max(-10000000, -10000000, -10000000);
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    const CModel& model = s.m_models[i];
    if (!IsEditable(model)) continue;
    std::vector<bool> counted(model.m_vertices.size(), false);
    auto count = [&](int v) {
      if (IsIndex(model.m_vertices, v)) counted[v] = true;
    };
    auto usableFace = [&](int f) {
      if (!IsIndex(model.m_faces, f) || model.m_faces[f].m_isRemoved) return false;
      for (int v : model.m_faces[f].m_vertices)
        if (!IsIndex(model.m_vertices, v)) return false;
      return true;
    };
    if (const std::vector<int>* vertices = EntryOf(step.m_selectedVertices, i))
      for (int v : *vertices) count(v);
    if (const std::vector<int>* faces = EntryOf(step.m_selectedFaces, i))
      for (int f : *faces)
        if (usableFace(f))
          for (int v : model.m_faces[f].m_vertices) count(v);
    if (const std::vector<EdgeRef>* edges = EntryOf(step.m_selectedEdges, i))
      for (const EdgeRef& e : *edges) {
        if (!usableFace(e.m_face)) continue;
        const CFace& face = model.m_faces[e.m_face];
        const int n = face.CornerCount();
        if (e.m_edge < 0 || e.m_edge >= (n == 2 ? 1 : n) || e.m_edge >= static_cast<int>(face.m_edgeSelected.size()))
          continue;
        count(face.m_vertices[e.m_edge]);
        count(face.m_vertices[(e.m_edge + 1) % n]);
      }
    for (size_t v = 0; v < counted.size(); ++v) {
      const CVector& p = model.m_vertices[v];
      if (!counted[v] || p.m_isRemoved) continue;
      min = CVector(std::min(min.m_x, p.m_x), std::min(min.m_y, p.m_y), std::min(min.m_z, p.m_z));
      max = CVector(std::max(max.m_x, p.m_x), std::max(max.m_y, p.m_y), std::max(max.m_z, p.m_z));
    }
  }
  return CVector((min.m_x + max.m_x) * 0.5f, (min.m_y + max.m_y) * 0.5f, (min.m_z + max.m_z) * 0.5f);
}

// The steps whose action moves the centre: the primitive moves, the UV plane's command and
// moves, the tool commands that centre the gizmo, and the actions that run the gizmo update
// (the view's presses, the model list's icons, welding, mirroring, pasting). Every other step
// leaves the centre where the step before left it, and its undo leaves it alone.
bool MovesCentre(const COperation& step) {
  const int type = step.m_type;
  for (const PrimitiveFamily& f : kPrimitiveFamilies) {
    for (int move : f.moves)
      if (type == move) return true;
    if (type == f.create) return true;
  }
  switch (type) {
    case 16: case 28: case 106: case 130: case 141: case 142: case 159: case 160: case 177:
    case 360: case 362: case 364: case 378: case 392: case 404: case 433: case 447:
    case 460: case 462: case 464: case 476: case 477: case 478:
    case 505: case 507: case 509: case 511: case 527: case 529:
    case 540: case 543: case 549: case 550: case 551:
      return true;
    case 178:  // a drag (its press centred the gizmo) keeps the centre in its second text
      return !step.m_text2.empty();
    default:
      return false;
  }
}

// The steps that leave the marks (which the transforms act on besides the selection) as the
// step before left them: those that keep the centre, but for the selection commands, the
// cut, the triangulation and the knife, which clear or set marks of their own.
bool KeepsMarks(const COperation& step) {
  if (IsPrimitiveOrUVStep(step.m_type)) return true;  // their tools never run the gizmo update
  switch (step.m_type) {
    case 14: case 111: case 112: case 113: case 114: case 115: case 116: case 512: case 525:
      return false;
    default:
      return !MovesCentre(step);
  }
}

// The vertex marks a step left, where they follow from its selection: the gizmo update marks
// the corners of the selected faces and the ends of the selected edges; the steps that end by
// clearing the selection clear the marks too.
enum class MarksLeft { Unknown, Selection, None };
MarksLeft MarksLeftBy(const COperation& step) {
  switch (step.m_type) {
    case 14: case 112: case 115: case 447: case 460: case 462: case 464: case 511: case 512: case 527: case 529:
      return MarksLeft::None;
    case 16: case 28: case 106: case 130: case 141: case 142: case 159: case 160: case 177: case 178:
    case 360: case 362: case 364: case 378: case 392: case 404: case 433: case 476: case 477: case 478:
    case 505: case 507: case 509:
      return MarksLeft::Selection;
    default:
      return MarksLeft::Unknown;
  }
}

// After undoing a step that changed the marks: the marks the steps before it left, found on
// the last step that set them (those that keep the marks passed over). Left as the selection
// given back has them where that step's marks do not follow from its data.
void RestoreMarksLeftBy(CCentigrade& s, int last) {
  int j = std::min(last, static_cast<int>(s.m_steps.size()) - 1);
  while (j >= 1 && KeepsMarks(s.m_steps[j])) --j;
  if (j < 0) return;
  const COperation& step = s.m_steps[j];
  const MarksLeft kind = j == 0 ? MarksLeft::None : MarksLeftBy(step);
  if (kind == MarksLeft::Unknown) return;
  for (CModel& model : s.m_models) model.ClearVertexMarks();
  if (kind == MarksLeft::None) return;
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    if (!IsEditable(model)) continue;
    auto mark = [&](int v) {
      if (IsIndex(model.m_vertices, v)) model.m_vertices[v].m_isMarked = true;
    };
    if (const std::vector<int>* faces = EntryOf(step.m_selectedFaces, i))
      for (int f : *faces)
        if (IsIndex(model.m_faces, f) && !model.m_faces[f].m_isRemoved)
          for (int v : model.m_faces[f].m_vertices) mark(v);
    if (const std::vector<EdgeRef>* edges = EntryOf(step.m_selectedEdges, i))
      for (const EdgeRef& e : *edges) {
        if (!IsIndex(model.m_faces, e.m_face) || model.m_faces[e.m_face].m_isRemoved) continue;
        const CFace& face = model.m_faces[e.m_face];
        const int n = face.CornerCount();
        if (n == 0 || e.m_edge < 0 || e.m_edge >= (n == 2 ? 1 : n)) continue;
        mark(face.m_vertices[e.m_edge]);
        mark(face.m_vertices[(e.m_edge + 1) % n]);
      }
  }
}

// The centre that step `last` left: kept in the last step that moved it (a primitive move
// or create, the UV plane's steps, a rotation's pivot, a scale's centre, the centre a press,
// a weld, a mirror copy or a paste left), the steps that never move it passed over; else, for
// an older document's step that keeps none, on that step's selection, where its gizmo update
// put it.
CVector CentreLeftBy(const CCentigrade& s, int last) {
  int j = std::min(last, static_cast<int>(s.m_steps.size()) - 1);
  if (j < 0) return s.m_position;
  CVector out;
  for (; j >= 1; --j) {
    if (CentreKeptInStep(s.m_steps[j], out)) return out;
    if (MovesCentre(s.m_steps[j])) break;
  }
  if (CentreKeptInStep(s.m_steps[j], out)) return out;
  return SelectionCentreOf(s, s.m_steps[j]);
}

// The marks of every model, kept across the undo of a step that never changed them.
struct SavedMarks {
  explicit SavedMarks(const CCentigrade& s) {
    for (const CModel& model : s.m_models) {
      std::vector<bool> v, f;
      std::vector<EdgeBits> e;
      for (const CVector& p : model.m_vertices) v.push_back(p.m_isMarked);
      for (const CFace& face : model.m_faces) {
        f.push_back(face.m_isMarked);
        e.push_back(face.m_edgeMarked);
      }
      vertices.push_back(std::move(v));
      faces.push_back(std::move(f));
      edges.push_back(std::move(e));
    }
  }
  // Lists are only cut or kept by undo, so every element left has its entry here.
  void PutBack(CCentigrade& s) const {
    for (size_t i = 0; i < s.m_models.size() && i < vertices.size(); ++i) {
      CModel& model = s.m_models[i];
      for (size_t v = 0; v < model.m_vertices.size(); ++v)
        model.m_vertices[v].m_isMarked = v < vertices[i].size() && vertices[i][v];
      for (size_t f = 0; f < model.m_faces.size(); ++f) {
        CFace& face = model.m_faces[f];
        face.m_isMarked = f < faces[i].size() && faces[i][f];
        if (f < edges[i].size() && edges[i][f].size() == face.m_edgeMarked.size())
          face.m_edgeMarked = edges[i][f];
        else
          for (size_t c = 0; c < face.m_edgeMarked.size(); ++c) face.m_edgeMarked[c] = false;
      }
    }
  }
  std::vector<std::vector<bool>> vertices, faces;
  std::vector<std::vector<EdgeBits>> edges;
};

// Marks and gizmo visibility for the selection in force, as the gizmo update builds them,
// without moving the centre.
void RefreshSelectionMarks(CCentigrade& s) {
  const CVector centre = s.m_position;
  s.UpdateGizmoCenter();
  s.m_position = centre;
}

// ---------------------------------------------------------------------------------------
// The revert of each step type, as data.

enum class Revert {
  None,
  ImportCounts,
  Cut,
  PopModel,
  CurrentModelRow,
  ModelListClick,
  PopModelCurrentP1,
  PopModelCurrentP3,
  ReviveModel,
  MergeModels,
  ModelName,
  SmoothingAngle,
  SubdivisionLevel,
  CurrentMaterialRow,
  CurrentMaterialP1,
  CurrentMaterialP2,
  PopMaterialCurrentP1,
  PopMaterialCurrentP2,
  MergeMaterials,
  MaterialName,
  MaterialField,
  MaterialTexture,
  SelectMode,
  Unhide,
  Hide,
  Unfix,
  Fix,
  MoveBack,
  VertexPositions,
  RotateBack,
  RotateBackX,
  RotateBackY,
  RotateBackZ,
  ScaleBack,
  PrimitiveCommand,
  PrimitivePosition,
  PrimitiveSize,
  PrimitiveDivisions,
  PrimitiveCreate,
  PlaneOrientation,
  UVCommand,
  UVPosition,
  UVRotation,
  UVSize,
  QuadFaces,
  FaceKind,
  FaceClick,
  PaintFace,
  PaintFaces,
  ReviveFace,
  FlipFace,
  FlipSelected,
  FlipAll,
  Normals,
  DoubleSided,
  RemovedFaces,
  Weld,
  WeldNear,
  Separate,
  FaceFromEdge,
  ExtrudeRegion,
  ExtrudeEach,
  MirrorCopy,
  FreezeCurrent,
  FreezeAll,
  Unfreeze,
  DiagonalClick,
  Triangulate,
  Knife,
  BeltCut,
};

struct RevertRule {
  Revert revert = Revert::None;
  int toolMode = -1;  // -1: the type of the step that is current afterwards
};

void Add(std::map<int, RevertRule>& table, std::initializer_list<int> types, Revert revert, int toolMode = -1) {
  for (int t : types) table[t] = RevertRule{revert, toolMode};
}

const std::map<int, RevertRule>& RevertTable() {
  static const std::map<int, RevertRule> table = [] {
    std::map<int, RevertRule> t;
    // Document, clipboard, models and materials.
    Add(t, {2}, Revert::ImportCounts);
    Add(t, {14}, Revert::Cut);
    Add(t, {16}, Revert::PopModel);
    Add(t, {27}, Revert::CurrentModelRow);
    Add(t, {28}, Revert::ModelListClick);
    Add(t, {29}, Revert::PopModelCurrentP1);
    Add(t, {30}, Revert::PopModelCurrentP3);
    Add(t, {31}, Revert::ReviveModel);
    Add(t, {32}, Revert::MergeModels);
    Add(t, {43}, Revert::ModelName);
    Add(t, {44}, Revert::SmoothingAngle);
    Add(t, {45, 46, 47, 48}, Revert::SubdivisionLevel);
    Add(t, {59}, Revert::CurrentMaterialRow);
    Add(t, {60}, Revert::CurrentMaterialP2);
    Add(t, {61}, Revert::PopMaterialCurrentP1);
    Add(t, {62}, Revert::PopMaterialCurrentP2);
    Add(t, {63}, Revert::MergeMaterials);
    Add(t, {74}, Revert::MaterialName);
    for (int type = 75; type <= 92; ++type) Add(t, {type}, Revert::MaterialField);
    Add(t, {93, 94}, Revert::MaterialTexture);
    // Selection and transforms.
    for (int type = 105; type <= 114; ++type) Add(t, {type}, Revert::SelectMode);
    Add(t, {115}, Revert::Unhide);
    Add(t, {116}, Revert::Hide);
    Add(t, {117}, Revert::Unfix);
    Add(t, {118}, Revert::Fix);
    Add(t, {142, 143, 144, 145}, Revert::MoveBack, 142);
    Add(t, {146, 147, 148}, Revert::VertexPositions, 142);
    Add(t, {160}, Revert::RotateBack);
    Add(t, {161}, Revert::RotateBackX);
    Add(t, {162}, Revert::RotateBackY);
    Add(t, {163}, Revert::RotateBackZ);
    Add(t, {178}, Revert::ScaleBack);
    // Primitive parameters, family by family.
    for (const PrimitiveFamily& f : kPrimitiveFamilies) {
      Add(t, {f.command}, Revert::PrimitiveCommand);
      Add(t, {f.moveCommand}, Revert::None, f.moveTool);
      Add(t, f.moves, Revert::PrimitivePosition, f.moveTool);
      Add(t, {f.sizeCommand}, Revert::None, f.sizeTool);
      Add(t, f.sizes, Revert::PrimitiveSize, f.sizeTool);
      Add(t, {f.divisionCommand}, Revert::None, f.divisionTool);
      Add(t, f.divisions, Revert::PrimitiveDivisions, f.divisionTool);
      Add(t, {f.create}, Revert::PrimitiveCreate, f.moveTool);
    }
    Add(t, {210}, Revert::PlaneOrientation, 198);
    // UV mapping.
    Add(t, {540}, Revert::UVCommand);
    Add(t, {543, 549, 550, 551}, Revert::UVPosition, 543);
    Add(t, {545, 552, 553, 554}, Revert::UVRotation, 545);
    Add(t, {547, 555, 556}, Revert::UVSize, 547);
    // Face tools, painting, deletion and flipping.
    Add(t, {358}, Revert::QuadFaces, 364);
    Add(t, {359, 361, 363}, Revert::FaceKind);
    Add(t, {360, 362, 364}, Revert::FaceClick);
    Add(t, {376, 377}, Revert::CurrentMaterialP1, 378);
    Add(t, {378}, Revert::PaintFace);
    Add(t, {379, 380}, Revert::PaintFaces);
    Add(t, {392}, Revert::ReviveFace);
    Add(t, {404}, Revert::FlipFace);
    Add(t, {405}, Revert::None, 404);
    Add(t, {406}, Revert::FlipSelected);
    Add(t, {407}, Revert::FlipAll);
    // Mesh edits.
    Add(t, {418}, Revert::Normals, 419);
    Add(t, {419}, Revert::DoubleSided);
    Add(t, {420, 421}, Revert::RemovedFaces);
    Add(t, {433}, Revert::Weld);
    Add(t, {434}, Revert::WeldNear);
    Add(t, {435}, Revert::Separate);
    Add(t, {446}, Revert::None, 447);
    Add(t, {447}, Revert::FaceFromEdge, 447);
    Add(t, {459}, Revert::None, 460);
    Add(t, {461}, Revert::None, 462);
    Add(t, {463}, Revert::None, 464);
    Add(t, {460}, Revert::ExtrudeRegion, 460);
    Add(t, {462}, Revert::ExtrudeEach, 462);
    Add(t, {464}, Revert::ExtrudeEach, 464);
    Add(t, {476, 477, 478}, Revert::MirrorCopy);
    Add(t, {490}, Revert::FreezeCurrent);
    Add(t, {491}, Revert::FreezeAll);
    Add(t, {492}, Revert::Unfreeze);
    for (int type : {505, 507, 509, 511}) Add(t, {type}, Revert::DiagonalClick, type);
    Add(t, {512}, Revert::Triangulate);
    Add(t, {525}, Revert::Knife);
    Add(t, {527}, Revert::BeltCut, 527);
    Add(t, {529}, Revert::BeltCut, 529);
    return t;
  }();
  return table;
}

// The steps whose own selection snapshot names what their undo gives back.
bool IsSelectionFirst(int type) {
  switch (type) {
    case 14: case 116: case 505: case 507: case 509: case 511: case 512:
      return true;
    default:
      return false;
  }
}

bool IsFaceToolClick(int type) { return type == 360 || type == 362 || type == 364; }

// Steps that record the selection they act on and then clear it: what they leave selected is
// nothing, whatever their snapshot holds (for some of them it is their undo data).
bool LeavesNothingSelected(int type) {
  switch (type) {
    case 14: case 447: case 460: case 462: case 464: case 511: case 512: case 527: case 529:
      return true;
    default:
      return false;
  }
}

// Selection-first steps whose snapshot is not the selection the user had before them.
bool SelectsOnlyForItsUndo(int type) {
  return type == 116 || type == 505 || type == 507 || type == 509 || type == 511;
}

// The selection the current step left.
void RestoreSelectionLeftByCurrentStep(CCentigrade& s) {
  s.RestoreSelectionFromStep();
  if (IsIndex(s.m_steps, s.m_currentStep) && LeavesNothingSelected(s.m_steps[s.m_currentStep].m_type)) {
    s.ClearSelection();
    s.ClearMarks();
  }
}

bool IsKnifeBegin(const COperation& step) { return step.m_type == 525 && step.m_text2 != "end"; }

// What the revert needs of the undone step once the step list starts to change.
struct UndoneStep {
  int type;
  float param1, param2, param3;
  CString text, text2;
  IndexLists undoIndices;
  int p1() const { return ToInt(param1); }
  int p2() const { return ToInt(param2); }
  int p3() const { return ToInt(param3); }
};

float* MaterialField(CMaterial& material, int type) {
  switch ((type - 75) % 9) {
    case 0: return &material.m_red;
    case 1: return &material.m_green;
    case 2: return &material.m_blue;
    case 3: return &material.m_opacity;
    case 4: return &material.m_diffuse;
    case 5: return &material.m_emission;
    case 6: return &material.m_specular;
    case 7: return &material.m_power;
    default: return &material.m_ambient;
  }
}

bool IsSubdivisionLevel(int level) { return level == 0 || level == 2 || level == 4 || level == 8; }

int PanelOfCurrentStep(const CCentigrade& s) {
  if (!IsIndex(s.m_steps, s.m_currentStep)) return 0;
  const int panel = s.m_steps[s.m_currentStep].m_panel;
  return panel >= 0 && panel <= 24 ? panel : 0;
}

int UndoCurrentStep(CCentigrade& s);

// A rotation step keeps its pivot in its text; an empty text (older documents) turns about
// the gizmo centre. False for a text that is not a pivot.
bool RotationPivot(const CCentigrade& s, const CString& text, CVector& pivot) {
  if (text.empty()) {
    pivot = s.m_position;
    return true;
  }
  return TryParseXYZ(text, pivot);
}

bool HasRecords(const std::vector<std::vector<VertexPosition>>& lists) {
  for (const auto& list : lists)
    if (!list.empty()) return true;
  return false;
}

// Every recorded position back on its vertex (the scaling moved removed vertices too, when
// they were selected).
void PutPositionsBack(CCentigrade& s, const std::vector<std::vector<VertexPosition>>& lists) {
  for (size_t i = 0; i < s.m_models.size() && i < lists.size(); ++i)
    for (const VertexPosition& r : lists[i]) {
      if (!IsIndex(s.m_models[i].m_vertices, r.m_vertex)) continue;
      CVector& vertex = s.m_models[i].m_vertices[r.m_vertex];
      vertex.m_x = r.m_x;
      vertex.m_y = r.m_y;
      vertex.m_z = r.m_z;
    }
}

// A freeze step keeps the level before it in its text; older documents keep none, and their
// model stays at level 0. Nothing for a removed model, which the freeze did not touch.
void RestoreFrozenLevel(CModel& model, const CString& text) {
  int level;
  if (!model.m_isRemoved && ParseIntText(text, level) && IsSubdivisionLevel(level)) model.m_subdivisionLevel = level;
}

// Hidden faces lose their selection and edge bits (an older document's step may name them).
void DeselectHiddenFaces(CCentigrade& s) {
  for (CModel& model : s.m_models)
    for (CFace& face : model.m_faces)
      if (face.m_isHidden) {
        face.m_isSelected = false;
        face.m_edgeSelected.assign(face.m_edgeSelected.size(), false);
      }
}

// A change of the face kind completes the corners already placed as a face of their own and
// keeps their count in the last click's step. Its undo takes that face out of the model again
// and puts the corners back under construction, as they were before the change; the click
// steps are then undone as clicks of an unfinished face.
void ReopenCommittedCorners(CCentigrade& s) {
  if (!IsIndex(s.m_steps, s.m_currentStep)) return;
  COperation& last = s.m_steps[s.m_currentStep];
  if (!IsFaceToolClick(last.m_type) || last.m_undoIndices.empty() || last.m_undoIndices[0].empty()) return;
  const int count = last.m_undoIndices[0][0];
  if (count < 2 || count > 3 || s.m_currentStep - count + 1 < 1) return;
  // The clicks of the face, first to last: corner numbers 1..count, one model.
  std::vector<FaceToolClick> clicks;
  int model = -1;
  for (int i = 0; i < count; ++i) {
    const COperation& click = s.m_steps[s.m_currentStep - count + 1 + i];
    const std::vector<CString> fields = Fields(click.m_text);
    int corner;
    if (!IsFaceToolClick(click.m_type) || fields.size() < 4 || !ParseIntText(click.m_text2, corner) || corner != i + 1)
      return;
    const int a = ToInt(kestrin::ParseFieldFloat(fields[0]));
    const int b = ToInt(kestrin::ParseFieldFloat(fields[1]));
    const int m = ToInt(kestrin::ParseFieldFloat(fields[3]));
    if (i > 0 && m != model) return;
    model = m;
    // A free point's click holds its corner number, as the tool keeps it.
    clicks.emplace_back(a, a < 0 ? i : b, CVector(click.m_param1, click.m_param2, click.m_param3));
  }
  if (!IsIndex(s.m_models, model)) return;
  CModel& target = s.m_models[model];
  if (target.m_faces.empty() || target.m_faces.back().CornerCount() != count) return;
  const int material = target.m_faces.back().m_material;
  target.m_faces.pop_back();
  // The corners that were not vertices of the model itself were appended with the face.
  size_t appended = 0;
  for (const FaceToolClick& click : clicks)
    if (!(click.m_model == model && click.m_vertex >= 0)) ++appended;
  CutVertices(target, target.m_vertices.size() - std::min(appended, target.m_vertices.size()));
  target.UpdateNormals();

  s.m_clicks = clicks;
  s.m_polygon = CModel();
  s.m_polygon.m_vertices.push_back(clicks[0].m_position);
  CFace face(material);
  face.AddVertex(0);
  for (size_t i = 1; i < clicks.size(); ++i) {
    face.AddVertex(static_cast<int>(i));
    s.m_polygon.m_vertices.push_back(clicks[i].m_position);
  }
  s.m_polygon.m_faces.push_back(face);
  s.m_currentModel = model;
  last.m_undoIndices.clear();
}

// Returns whether the revert gave the centre back from the step's own data.
bool RevertStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule) {
  const int p1 = u.p1(), p2 = u.p2(), p3 = u.p3();
  CVector v;
  bool centreGiven = false;
  switch (rule.revert) {
    case Revert::None:
      break;

    // ---- document, models, materials ----
    case Revert::ImportCounts:
      // The counts before the file came in; a list is only ever cut back to them.
      if (p1 >= 0 && p1 < static_cast<int>(s.m_models.size())) s.m_models.erase(s.m_models.begin() + p1, s.m_models.end());
      if (p2 >= 0 && p2 < static_cast<int>(s.m_materials.size()))
        s.m_materials.erase(s.m_materials.begin() + p2, s.m_materials.end());
      KeepCurrentIndicesInLists(s);
      break;
    case Revert::Cut:
      s.RestoreCutElements();
      s.UpdateAllNormals();
      break;
    case Revert::PopModel:
      if (!s.m_models.empty()) s.m_models.pop_back();
      KeepCurrentIndicesInLists(s);
      break;
    case Revert::CurrentModelRow:
      // The list records the row; the model is the one shown at that row.
      SetCurrentModel(s, s.ModelIndexFromRow(p1));
      break;
    case Revert::ModelListClick: {
      int previous;
      if (ParseIntText(u.text2, previous)) SetCurrentModel(s, previous);
      if (p2 == 0 || p2 == 1) {
        const int model = s.ModelIndexFromRow(p1);
        if (IsIndex(s.m_models, model) && p3 >= 0 && p3 <= 3) s.m_models[model].m_state = p3;
      }
      break;
    }
    case Revert::PopModelCurrentP1:
      if (!s.m_models.empty()) s.m_models.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentModel(s, p1);
      break;
    case Revert::PopModelCurrentP3:
      if (!s.m_models.empty()) s.m_models.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentModel(s, p3);
      break;
    case Revert::ReviveModel:
      // The first number is the deleted model's row, which it no longer has; the third is the
      // model that was current, which is the one the command deleted.
      if (IsIndex(s.m_models, p3)) s.m_models[p3].m_isRemoved = false;
      SetCurrentModel(s, p3);
      break;
    case Revert::MergeModels:
      // A merge rewrites the step's numbers (target, absorbed, 0) and text; a click that merged
      // nothing left the list's (row, 2, old) and no counts, and only the current model goes
      // back. The absorbed model is the one that was current before the click: it is current
      // again, where the merge's third number would make model 0 current.
      if (IsIndex(s.m_models, p1) && IsIndex(s.m_models, p2) && p1 != p2 &&
          s.m_models[p1].RestoreCountsFromText(u.text)) {
        s.m_models[p2].m_isRemoved = false;
        s.m_models[p1].UpdateNormals();
        s.m_models[p2].UpdateNormals();
        SetCurrentModel(s, p2);
      } else {
        SetCurrentModel(s, p3);
      }
      break;
    case Revert::ModelName:
      if (IsIndex(s.m_models, p1)) s.m_models[p1].SetName(u.text2);
      SetCurrentModel(s, p1);
      break;
    case Revert::SmoothingAngle:
      if (IsIndex(s.m_models, p2)) {
        s.m_models[p2].m_smoothingAngle = u.param3;
        s.m_models[p2].UpdateNormals();
      }
      SetCurrentModel(s, p2);
      break;
    case Revert::SubdivisionLevel:
      if (IsIndex(s.m_models, p1) && IsSubdivisionLevel(p2)) {
        s.m_models[p1].m_subdivisionLevel = p2;
        s.m_models[p1].UpdateNormals();
      }
      SetCurrentModel(s, p1);
      break;
    case Revert::CurrentMaterialRow:
      SetCurrentMaterial(s, s.MaterialIndexFromRow(p1));
      break;
    case Revert::CurrentMaterialP1:
      SetCurrentMaterial(s, p1);
      break;
    case Revert::CurrentMaterialP2:
      SetCurrentMaterial(s, p2);
      break;
    case Revert::PopMaterialCurrentP1:
      if (!s.m_materials.empty()) s.m_materials.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentMaterial(s, p1);
      break;
    case Revert::PopMaterialCurrentP2:
      if (!s.m_materials.empty()) s.m_materials.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentMaterial(s, p2);
      break;
    case Revert::MergeMaterials:
      // Only a merge writes the old face materials; without them nothing was merged.
      if (!u.undoIndices.empty() && IsIndex(s.m_materials, p2)) {
        s.m_materials[p2].m_isRemoved = false;
        s.RestoreFaceMaterials();
      }
      SetCurrentMaterial(s, p2);
      break;
    case Revert::MaterialName:
      if (IsIndex(s.m_materials, p1)) s.m_materials[p1].m_name = u.text2;
      SetCurrentMaterial(s, p1);
      break;
    case Revert::MaterialField:
      if (IsIndex(s.m_materials, p2)) {
        *MaterialField(s.m_materials[p2], u.type) = u.param3;
        s.m_materials[p2].UpdateGLColors();
      }
      SetCurrentMaterial(s, p2);
      break;
    case Revert::MaterialTexture:
      if (IsIndex(s.m_materials, p1)) {
        s.m_materials[p1].SetTextureName(u.text2);
        s.m_currentMaterial = p1;
        s.m_materials[p1].LoadTexture();
        s.m_materials[p1].UpdateGLColors();
      }
      break;

    // ---- selection and transforms ----
    case Revert::SelectMode:
    case Revert::Unhide:
    case Revert::Hide:
    case Revert::Unfix:
    case Revert::Fix:
      if (rule.revert == Revert::Unhide || rule.revert == Revert::Hide) {
        if (rule.revert == Revert::Unhide) {
          s.UnhideSelectedFaces();
        } else {
          // The show's own selection names the faces to hide again; once hidden they go back
          // unselected (the selection from before the show follows the revert), so that
          // nothing the user cannot see stays selected or marked for the next edit.
          s.HideSelectedFaces();
        }
        // The flag the document keeps follows the faces, not the command last used.
        s.m_hasHiddenFaces = false;
        for (const CModel& model : s.m_models)
          for (const CFace& face : model.m_faces) s.m_hasHiddenFaces = s.m_hasHiddenFaces || face.m_isHidden;
      }
      if (rule.revert == Revert::Unfix) s.m_selectionFixed = false;
      if (rule.revert == Revert::Fix) s.m_selectionFixed = true;
      if (p1 >= 0 && p1 <= 4) s.m_selectMode = p1;
      break;
    case Revert::MoveBack:
      // The move acts only outside the primitive and UV tools, and on the marks the gizmo
      // centre builds: both as the move tool has them. The centre follows afterwards.
      s.m_toolMode = 142;
      RefreshSelectionMarks(s);
      s.MoveSelection(-u.param1, -u.param2, -u.param3);
      RefreshSelectionMarks(s);
      s.UpdateAllNormals();
      break;
    case Revert::VertexPositions:
      s.RestoreVertexPositions();
      s.m_toolMode = 142;
      RefreshSelectionMarks(s);
      break;
    case Revert::RotateBack:
      if (RotationPivot(s, u.text, v)) {
        s.RotateSelectionX(-u.param1, v);
        s.RotateSelectionY(-u.param2, v);
        s.RotateSelectionZ(-u.param3, v);
        s.UpdateAllNormals();
      }
      break;
    case Revert::RotateBackX:
    case Revert::RotateBackY:
    case Revert::RotateBackZ:
      if (RotationPivot(s, u.text, v)) {
        if (rule.revert == Revert::RotateBackX) s.RotateSelectionX(-u.param1, v);
        if (rule.revert == Revert::RotateBackY) s.RotateSelectionY(-u.param2, v);
        if (rule.revert == Revert::RotateBackZ) s.RotateSelectionZ(-u.param3, v);
        s.UpdateAllNormals();
      }
      break;
    case Revert::ScaleBack: {
      // The panel's scaling keeps the positions it replaced: they come back exactly. Without
      // them (a drag, an older document) the inverse factors act about the recorded centre
      // or pivot, or about the gizmo centre when none was recorded.
      const COperation& data = s.m_steps.back();
      if (HasRecords(data.m_undoPositions)) {
        PutPositionsBack(s, data.m_undoPositions);
      } else {
        auto inverse = [](float k) { return k == 0 ? 0.0f : 1.0f / k; };
        CVector centre = s.m_position;
        if (!u.text.empty() && !TryParseXYZ(u.text, centre)) break;
        // A drag scaled about the centre it left, which its second text keeps.
        if (u.text.empty()) TryParseXYZ(u.text2, centre);
        for (CModel& model : s.m_models)
          model.ScaleSelected(inverse(u.param1), inverse(u.param2), inverse(u.param3), centre);
      }
      s.UpdateAllNormals();
      break;
    }

    // ---- primitive parameters and the UV plane ----
    case Revert::PrimitiveCommand:
      s.m_divisions = CVector(u.param1, u.param2, u.param3);
      if (TryParseXYZ(u.text, v)) s.m_scale = v;
      break;
    case Revert::PrimitivePosition:
    case Revert::UVPosition:
      if (TryParseXYZ(u.text, v)) {
        s.m_position = v;
        centreGiven = true;
      }
      break;
    case Revert::PrimitiveSize:
    case Revert::UVSize:
      if (TryParseXYZ(u.text, v)) s.m_scale = v;
      break;
    case Revert::PrimitiveDivisions:
      if (TryParseXYZ(u.text, v)) s.m_divisions = v;
      break;
    case Revert::UVRotation:
      if (TryParseXYZ(u.text, v)) s.m_rotation = v;
      break;
    case Revert::PrimitiveCreate:
      if (!s.m_models.empty()) s.m_models.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentModel(s, p1);
      if (TryParseXYZ(u.text, v)) {
        s.m_position = v;
        centreGiven = true;
      }
      break;
    case Revert::PlaneOrientation:
      if (p2 >= 0 && p2 <= 2) s.m_planeOrientation = p2;
      break;
    case Revert::UVCommand:
      centreGiven = RevertUVCommand(s, s.m_steps.back());
      break;

    // ---- face tools, painting, deletion, flipping ----
    case Revert::QuadFaces:
      s.m_verticesPerFace = 4;
      break;
    case Revert::FaceKind:
      ReopenCommittedCorners(s);
      if (p2 >= 2 && p2 <= 4) s.m_verticesPerFace = p2;
      break;
    case Revert::FaceClick: {
      // A face completed by a change of the face kind keeps its corner count in the step.
      const int n = !u.undoIndices.empty() && !u.undoIndices[0].empty() ? u.undoIndices[0][0] : s.m_verticesPerFace;
      s.UndoFaceToolClick(u.text, u.text2, n);
      break;
    }
    case Revert::PaintFace:
      if (IsIndex(s.m_models, p1) && IsIndex(s.m_models[p1].m_faces, p2)) s.m_models[p1].m_faces[p2].m_material = p3;
      break;
    case Revert::PaintFaces:
      s.RestoreFaceMaterials();
      SetCurrentMaterial(s, p1);
      break;
    case Revert::ReviveFace:
      if (IsIndex(s.m_models, p1)) {
        s.m_currentModel = p1;
        CModel& model = s.m_models[p1];
        if (IsIndex(model.m_faces, p2)) model.m_faces[p2].m_isRemoved = false;
        model.UpdateNormals();
      }
      break;
    case Revert::FlipFace:
      if (IsIndex(s.m_models, p1) && IsIndex(s.m_models[p1].m_faces, p2)) {
        s.m_models[p1].m_faces[p2].Flip();
        s.m_models[p1].UpdateNormals();
      }
      break;
    case Revert::FlipSelected:
      s.FlipSelectedFaces();
      break;
    case Revert::FlipAll:
      if (IsIndex(s.m_models, p1)) {
        s.m_currentModel = p1;
        s.m_models[p1].FlipAllFaces();
        s.m_models[p1].UpdateNormals();
      }
      break;

    // ---- mesh edits ----
    case Revert::Normals:
      s.UpdateAllNormals();
      break;
    case Revert::DoubleSided:
      s.RestoreFaceCounts();
      s.UpdateAllNormals();
      break;
    case Revert::RemovedFaces: {
      const COperation& data = s.m_steps.back();
      for (size_t i = 0; i < s.m_models.size(); ++i)
        if (const std::vector<int>* flags = EntryOf(data.m_undoIndices, i); flags && IsLive(s.m_models[i]))
          s.m_models[i].RestoreRemovedFaces(*flags);
      s.UpdateAllNormals();
      break;
    }
    case Revert::Weld:
      s.RestoreWeld();
      s.UpdateAllNormals();
      break;
    case Revert::WeldNear:
      s.RestoreWeldNear();
      s.UpdateAllNormals();
      break;
    case Revert::Separate:
      s.RestoreSeparate();
      s.UpdateAllNormals();
      break;
    case Revert::FaceFromEdge: {
      int m, picked;
      if (!ParseIntText(u.text, m) || !IsIndex(s.m_models, m)) break;
      s.m_currentModel = m;
      CModel& model = s.m_models[m];
      if (!model.m_faces.empty()) model.m_faces.pop_back();
      if (!model.m_vertices.empty()) CutVertices(model, model.m_vertices.size() - 1);
      if (!model.m_vertices.empty()) CutVertices(model, model.m_vertices.size() - 1);
      if (ParseIntText(u.text2, picked)) {
        s.m_pickedIndex = picked;
        if (IsIndex(model.m_faces, picked)) model.m_faces[picked].m_isRemoved = false;
      }
      model.UpdateNormals();
      break;
    }
    case Revert::ExtrudeRegion:
      RevertExtrudeRegions(s, s.m_steps[s.m_steps.size() - 2]);
      break;
    case Revert::ExtrudeEach:
      RevertExtrudeEach(s, s.m_steps[s.m_steps.size() - 2]);
      break;
    case Revert::MirrorCopy:
      RevertMirrorCopy(s, s.m_steps.back());
      break;
    case Revert::FreezeCurrent: {
      // The freeze wrote its lists at the index of the model it froze: undo acts on that
      // model, whichever is current now.
      const COperation& data = s.m_steps.back();
      for (size_t i = 0; i < s.m_models.size(); ++i) {
        const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
        const std::vector<int>* flags = EntryOf(data.m_undoIndices, i);
        if ((!lists || lists->empty()) && (!flags || flags->empty())) continue;
        s.m_models[i].RestoreFromFreeze(lists ? *lists : IndexLists{}, flags ? *flags : std::vector<int>{});
        RestoreFrozenLevel(s.m_models[i], data.m_text);
        s.m_models[i].UpdateNormals();
        break;
      }
      break;
    }
    case Revert::FreezeAll: {
      const COperation& data = s.m_steps.back();
      const std::vector<CString> levels = Fields(data.m_text);
      for (size_t i = 0; i < s.m_models.size(); ++i) {
        const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
        const std::vector<int>* flags = EntryOf(data.m_undoIndices, i);
        s.m_models[i].RestoreFromFreeze(lists ? *lists : IndexLists{}, flags ? *flags : std::vector<int>{});
        if (const CString* level = EntryOf(levels, i)) RestoreFrozenLevel(s.m_models[i], *level);
        s.m_models[i].UpdateNormals();
      }
      break;
    }
    case Revert::Unfreeze: {
      const COperation& data = s.m_steps.back();
      for (size_t i = 0; i < s.m_models.size(); ++i) {
        const std::vector<int>* levels = EntryOf(data.m_undoIndices, i);
        if (!IsEditable(s.m_models[i]) || !levels || levels->empty() || !IsSubdivisionLevel((*levels)[0])) continue;
        s.m_models[i].m_subdivisionLevel = (*levels)[0];
        s.m_models[i].UpdateNormals();
      }
      break;
    }
    case Revert::DiagonalClick: {
      if (!IsIndex(s.m_models, p1)) break;
      s.m_currentModel = p1;
      const int count = u.type == 509 ? 1 : u.type == 511 ? std::max(p2, 0) : 2;
      s.UndoAddedFaces(count);
      // Adding a vertex on a diagonal appended the vertex too: once its faces are gone it
      // would stay behind as a loose point.
      CModel& model = s.m_models[p1];
      if (u.type == 511 && count > 0 && !model.m_vertices.empty()) CutVertices(model, model.m_vertices.size() - 1);
      break;
    }
    case Revert::Triangulate:
      RevertTriangulate(s, s.m_steps.back());
      break;
    case Revert::Knife:
      if (u.text2 != "end") break;
      s.RestoreModelsFromStep();
      s.m_toolMode = 525;
      // The press recorded the drag's "begin" step just before; it goes too, but never a
      // step of another kind and never the first step.
      if (s.m_currentStep >= 1 && IsKnifeBegin(s.m_steps[s.m_currentStep])) UndoCurrentStep(s);
      break;
    case Revert::BeltCut:
      s.RestoreCurrentModelFromStep();
      break;
  }
  return centreGiven;
}

// A click in the view that made the hit model current keeps the model that was current
// before it in its text (after the model, for a face from an edge); older steps keep none,
// and the model their revert chose stays current.
void RestoreModelCurrentBeforeClick(CCentigrade& s, const UndoneStep& u) {
  CString text;
  switch (u.type) {
    case 106: case 378: case 392: case 404: case 505: case 507: case 509: case 511: case 527: case 529:
      text = u.text;
      break;
    case 447: {
      const std::vector<CString> fields = Fields(u.text);
      if (fields.size() < 2) return;
      text = fields[1];
      break;
    }
    default:
      return;
  }
  int model;
  if (ParseIntText(text, model)) SetCurrentModel(s, model);
}

// The tools that keep their undo data in the step before their own (always a step of the
// tool itself) leave that step, once used, as it was before their press: no lists, and for
// the belt tools the first number their press wrote over (the tool's steps record 0).
void ForgetDataKeptInStepBefore(CCentigrade& s, int type) {
  const bool extrude = type == 460 || type == 462 || type == 464;
  const bool belt = type == 527 || type == 529;
  if ((!extrude && !belt) || !IsIndex(s.m_steps, s.m_currentStep)) return;
  COperation& before = s.m_steps[s.m_currentStep];
  if (before.m_type != type && before.m_type != type - 1) return;
  before.m_undoIndices.clear();
  before.m_undoIndexLists.clear();
  if (belt) before.m_param1 = 0;
}

// The paste, the weld and the mirror copies keep the centre from before them after the one
// they left (fields 3 to 5 of their second text).
bool CentreBeforeKeptInStep(const UndoneStep& u, CVector& out) {
  if (u.type != 16 && u.type != 433 && !(u.type >= 476 && u.type <= 478)) return false;
  const std::vector<CString> fields = Fields(u.text2);
  if (fields.size() < 6) return false;
  out = CVector(kestrin::ParseFieldFloat(fields[3]), kestrin::ParseFieldFloat(fields[4]),
                kestrin::ParseFieldFloat(fields[5]));
  return true;
}

int UndoCurrentStep(CCentigrade& s) {
  const int count = static_cast<int>(s.m_steps.size());
  if (count < 2 || s.m_currentStep < 1 || s.m_currentStep >= count) return PanelOfCurrentStep(s);

  const COperation& step = s.m_steps[s.m_currentStep];
  const UndoneStep u{step.m_type, step.m_param1, step.m_param2, step.m_param3, step.m_text, step.m_text2,
                     step.m_undoIndices};
  // A step that never moved the centre leaves it as it is, and one that never changed the
  // marks leaves them too.
  const bool keepCentre = !MovesCentre(step);
  const CVector centreBefore = s.m_position;
  std::optional<SavedMarks> marksBefore;
  if (KeepsMarks(step)) marksBefore.emplace(s);

  if (IsSelectionFirst(u.type)) {
    s.RestoreSelectionFromStep();
    --s.m_currentStep;
  } else {
    --s.m_currentStep;
    RestoreSelectionLeftByCurrentStep(s);
  }
  RefreshSelectionMarks(s);
  s.m_toolMode = s.m_steps[s.m_currentStep].m_type;

  const auto& table = RevertTable();
  const auto it = table.find(u.type);
  bool centreGiven = false;
  if (it != table.end()) {
    if (it->second.toolMode >= 0) s.m_toolMode = it->second.toolMode;
    centreGiven = RevertStep(s, u, it->second);
  }
  RestoreModelCurrentBeforeClick(s, u);
  ForgetDataKeptInStepBefore(s, u.type);
  if (SelectsOnlyForItsUndo(u.type)) {
    // The undone step's own selection only named what its undo gives back (the faces a show
    // made visible, the faces a click split): once used, the selection is the one the step
    // before left, never one that names faces the user cannot see.
    RestoreSelectionLeftByCurrentStep(s);
    DeselectHiddenFaces(s);
    RefreshSelectionMarks(s);
  }
  CVector before;
  if (keepCentre)
    s.m_position = centreBefore;
  else if (CentreBeforeKeptInStep(u, before))
    s.m_position = before;
  else if (!centreGiven)
    s.m_position = CentreLeftBy(s, s.m_currentStep);
  if (marksBefore)
    marksBefore->PutBack(s);
  else
    RestoreMarksLeftBy(s, s.m_currentStep);

  s.m_steps.pop_back();
  if (s.m_currentStep >= static_cast<int>(s.m_steps.size())) s.m_currentStep = static_cast<int>(s.m_steps.size()) - 1;
  return PanelOfCurrentStep(s);
}

}  // namespace

// ---------------------------------------------------------------------------------------

bool TryParseXYZ(const CString& text, CVector& out) {
  const std::vector<CString> fields = Fields(text);
  if (fields.size() < 3) return false;
  out = CVector(kestrin::ParseFieldFloat(fields[0]), kestrin::ParseFieldFloat(fields[1]),
                kestrin::ParseFieldFloat(fields[2]));
  return true;
}

void KeepCentresInStep(const CCentigrade& scene, const CVector& before, COperation* step) {
  if (!step || !step->m_text2.empty()) return;
  const CVector& after = scene.m_position;
  step->m_text2 = kestrin::FormatF3(after.m_x, after.m_y, after.m_z) + "," +
                  kestrin::FormatF3(before.m_x, before.m_y, before.m_z);
}

void KeepSelectionLeftByAction(CCentigrade& scene, const COperation* step) {
  if (!step || scene.m_steps.empty() || step != &scene.m_steps.back() || IsSelectionFirst(step->m_type)) return;
  scene.StoreSelectionInStep();
}

int CCentigrade::UndoStep() {
  if (m_steps.size() < 2) return PanelOfCurrentStep(*this);
  // The undone step is always the last one, even when a damaged document left the current
  // step elsewhere.
  m_currentStep = static_cast<int>(m_steps.size()) - 1;
  return UndoCurrentStep(*this);
}

void CCentigrade::RestoreSelectionFromStep() {
  ClearSelection();
  ClearMarks();
  if (!IsIndex(m_steps, m_currentStep)) return;
  const COperation& step = m_steps[m_currentStep];
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    if (const std::vector<int>* vertices = EntryOf(step.m_selectedVertices, i))
      for (int v : *vertices)
        if (IsIndex(model.m_vertices, v)) model.m_vertices[v].m_isSelected = true;
    if (const std::vector<EdgeRef>* edges = EntryOf(step.m_selectedEdges, i))
      for (const EdgeRef& e : *edges)
        if (IsIndex(model.m_faces, e.m_face) && e.m_edge >= 0 &&
            e.m_edge < static_cast<int>(model.m_faces[e.m_face].m_edgeSelected.size()))
          model.m_faces[e.m_face].m_edgeSelected[e.m_edge] = true;
    // The edge list holds every set bit, those of the selected faces included: the faces
    // take their bits from it, so a face the tools selected without its edges (a painted,
    // flipped or split face) comes back as it was.
    if (const std::vector<int>* faces = EntryOf(step.m_selectedFaces, i))
      for (int f : *faces)
        if (IsIndex(model.m_faces, f)) model.m_faces[f].m_isSelected = true;
  }
}

void CCentigrade::UndoFaceToolClick(const CString& text, const CString& text2, int cornerCount) {
  const std::vector<CString> fields = Fields(text);
  int c;
  if (fields.size() < 4 || !ParseIntText(text2, c)) {
    // Not a click this tool wrote: nothing to take back, and no face left half undone.
    g_undoFaceCommitted = false;
    return;
  }
  const int a = ToInt(kestrin::ParseFieldFloat(fields[0]));
  const int b = ToInt(kestrin::ParseFieldFloat(fields[1]));
  const int k = ToInt(kestrin::ParseFieldFloat(fields[2]));
  const int m = ToInt(kestrin::ParseFieldFloat(fields[3]));
  SetCurrentModel(*this, m);
  CModel* model = IsIndex(m_models, m) ? &m_models[m] : nullptr;

  if (c == cornerCount) {
    if (model && !model->m_faces.empty()) model->m_faces.pop_back();
    g_undoFaceCommitted = true;
  }
  if (g_undoFaceCommitted && model && !(b >= 0 && a == m) && !model->m_vertices.empty())
    CutVertices(*model, model->m_vertices.size() - 1);

  // The earlier clicks of the same face go too, each by its own step; the chain follows only
  // the click before this one, never reaches the first step, and is never longer than a face
  // has corners, whatever numbers a document holds.
  bool chained = false;
  if (c > 1 && c <= 4 && m_currentStep >= 1 && IsIndex(m_steps, m_currentStep)) {
    const COperation& previous = m_steps[m_currentStep];
    int previousCorner;
    chained = IsFaceToolClick(previous.m_type) && ParseIntText(previous.m_text2, previousCorner) &&
              previousCorner == c - 1;
  }
  if (chained) {
    UndoCurrentStep(*this);
  } else {
    if (!g_undoFaceCommitted) {
      m_clicks.clear();
      m_polygon = CModel();
    }
    g_undoFaceCommitted = false;
    if (k >= 2 && k <= 4) {
      m_verticesPerFace = k;
      m_toolMode = k == 2 ? 360 : k == 3 ? 362 : 364;
    }
  }
  UpdateEveryModelNormals(*this);
}

void CCentigrade::RestoreCutElements() {
  for (CModel& model : m_models) {
    if (!IsEditable(model)) continue;
    for (CFace& face : model.m_faces)
      if (face.m_isSelected && !face.m_isHidden) face.m_isRemoved = false;
    for (CVector& vertex : model.m_vertices)
      if (vertex.m_isSelected && !vertex.m_isHidden) vertex.m_isRemoved = false;
  }
}

void CCentigrade::RestoreFaceMaterials() {
  if (m_steps.empty()) return;
  const COperation& data = m_steps.back();
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    const std::vector<int>* materials = EntryOf(data.m_undoIndices, i);
    // A list without an entry for every face does not belong to this model's faces.
    if (!materials || materials->size() < model.m_faces.size()) continue;
    for (size_t f = 0; f < model.m_faces.size(); ++f) {
      CFace& face = model.m_faces[f];
      const int e = (*materials)[f];
      if (!face.m_isRemoved && !face.m_isHidden && IsIndex(m_materials, e)) face.m_material = e;
    }
  }
  UpdateEveryModelNormals(*this);
}

void CCentigrade::RestoreVertexPositions() {
  if (m_steps.empty()) return;
  const COperation& data = m_steps.back();
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    if (const std::vector<VertexPosition>* records = EntryOf(data.m_undoPositions, i))
      for (const VertexPosition& r : *records) {
        if (!IsIndex(model.m_vertices, r.m_vertex)) continue;
        CVector& vertex = model.m_vertices[r.m_vertex];
        if (vertex.m_isRemoved || vertex.m_isHidden) continue;
        vertex.m_x = r.m_x;
        vertex.m_y = r.m_y;
        vertex.m_z = r.m_z;
      }
  }
  UpdateEveryModelNormals(*this);
}

void CCentigrade::RestoreFaceCounts() {
  if (m_steps.empty()) return;
  const COperation& data = m_steps.back();
  for (size_t i = 0; i < m_models.size(); ++i) {
    const std::vector<int>* counts = EntryOf(data.m_undoIndices, i);
    if (!IsLive(m_models[i]) || !counts || counts->empty() || (*counts)[0] < 0) continue;
    CutFaces(m_models[i], static_cast<size_t>((*counts)[0]));
  }
  UpdateEveryModelNormals(*this);
}

namespace {

using ModelRestore = void (CModel::*)(const IndexLists&, const std::vector<int>&);

void RestoreEachModel(CCentigrade& s, ModelRestore restore, bool liveOnly) {
  if (s.m_steps.empty()) return;
  const COperation& data = s.m_steps.back();
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
    const std::vector<int>* flags = EntryOf(data.m_undoIndices, i);
    if ((liveOnly && !IsLive(model)) || !lists || !flags) continue;
    (model.*restore)(*lists, *flags);
    model.UpdateNormals();
  }
}

// The knife and the belt tools keep [[vertex count]] and one flag per old face for each
// model they visited; a model they skipped has no list.
void RestoreVisitedModel(CModel& model, const IndexLists* lists, const std::vector<int>* flags) {
  if (!lists || lists->empty() || (*lists)[0].empty() || (*lists)[0][0] < 0) return;
  if (flags) {
    CutFaces(model, flags->size());
    const size_t count = std::min(flags->size(), model.m_faces.size());
    for (size_t f = 0; f < count; ++f)
      if ((*flags)[f] != 0) model.m_faces[f].m_isRemoved = false;
  }
  CutVertices(model, static_cast<size_t>((*lists)[0][0]));
}

}  // namespace

void CCentigrade::RestoreWeld() { RestoreEachModel(*this, &CModel::RestoreWeld, false); }
void CCentigrade::RestoreWeldNear() { RestoreEachModel(*this, &CModel::RestoreWeldNear, true); }
void CCentigrade::RestoreSeparate() { RestoreEachModel(*this, &CModel::RestoreSeparate, false); }

void CCentigrade::UndoAddedFaces(int count) {
  CModel* model = GetCurrentModel();
  if (!model) return;
  for (int i = 0; i < count && !model->m_faces.empty(); ++i) model->m_faces.pop_back();
  for (CFace& face : model->m_faces)
    if (face.m_isSelected) face.m_isRemoved = false;
  model->UpdateNormals();
}

void CCentigrade::RestoreModelsFromStep() {
  if (m_steps.empty()) return;
  const COperation& data = m_steps.back();
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    if (!IsEditable(model)) continue;
    RestoreVisitedModel(model, EntryOf(data.m_undoIndexLists, i), EntryOf(data.m_undoIndices, i));
    model.UpdateNormals();
  }
}

void CCentigrade::RestoreCurrentModelFromStep() {
  if (m_steps.size() < 2) return;
  const COperation& data = m_steps[m_steps.size() - 2];
  const int m = ToInt(data.m_param1);
  if (!IsIndex(m_models, m)) return;
  m_currentModel = m;
  RestoreVisitedModel(m_models[m], EntryOf(data.m_undoIndexLists, static_cast<size_t>(m)),
                      EntryOf(data.m_undoIndices, static_cast<size_t>(m)));
  m_models[m].UpdateNormals();
}

bool CModel::RestoreCountsFromText(const CString& text) {
  const std::vector<CString> fields = Fields(text);
  int vertices, faces;
  if (fields.size() < 2 || !ParseIntText(fields[0], vertices) || !ParseIntText(fields[1], faces) || vertices < 0 ||
      faces < 0)
    return false;
  CutFaces(*this, static_cast<size_t>(faces));
  CutVertices(*this, static_cast<size_t>(vertices));
  return true;
}

void CModel::RestoreFromFreeze(const IndexLists& lists, const std::vector<int>& flags) {
  if (m_isRemoved) return;
  // An empty list is a model the freeze did not visit: it says nothing about its size.
  if (!lists.empty()) {
    CutFaces(*this, lists.size());
    for (size_t f = 0; f < m_faces.size(); ++f)
      if (!lists[f].empty() && lists[f][0] != 0) m_faces[f].m_isRemoved = false;
  }
  if (!flags.empty()) {
    const size_t count = std::min(flags.size(), m_vertices.size());
    for (size_t v = 0; v < count; ++v)
      if (flags[v] != 0) m_vertices[v].m_isRemoved = false;
    CutVertices(*this, flags.size());
  }
}
