/*
 * Turns the words of a GL selection buffer into edits of the scene. ReadHitRecords parses the
 * buffer into PickHit records, and CCentigrade::ProcessHits picks one of them with BestHit. It
 * then sends that record, by tool mode, to a HitApplier method that selects, paints, deletes,
 * flips, builds or cuts. A gizmo hit anywhere in the buffer wins, and range select applies every
 * vertex hit instead of the best one. The PickDraws functions and PickBufferBound describe what
 * the pass draws and how large its buffer must be, and their edge numbers must agree with
 * FindEdgeByNumber's count over live, visible faces.
 */
#include "operations/PickHits.h"

#include <cmath>

#include "operations/Extrude.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/PrimitiveFamilies.h"

// Shown through the host after Cp932 conversion whenever a face-tool corner repeats an earlier
// click.
const char* const kSameVertexMessage = "同一頂点は無効です！";

// Each record is a name count, a minimum and a maximum depth, then the names. For example {3, d,
// D, 6914, 0, 7} gives a face hit on model 0, element 7, and moves the cursor on by 6 words.
std::vector<PickHit> ReadHitRecords(int count, const unsigned int* buffer, std::size_t words) {
  std::vector<PickHit> hits;
  if (count <= 0 || !buffer) return hits;
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    // Both bounds are written as subtractions from words so that at + 3 + names cannot wrap around
    // when names is huge.
    if (words - at < 3) break;
    const std::size_t names = buffer[at];
    if (names > words - at - 3) break;
    // Only three-name records (block, model, element) become hits, but every record still advances
    // the cursor.
    if (names == 3) {
      PickHit hit;
      // A raw depth of 0x80000000 gives 1.0, and the largest gives just under 2.0, so every depth
      // is below BestHit's starting 10000.
      hit.depth = static_cast<double>(buffer[at + 1]) * std::ldexp(1.0, -31);
      hit.block = buffer[at + 3];
      hit.model = buffer[at + 4];
      hit.element = buffer[at + 5];
      hits.push_back(hit);
    }
    at += 3 + names;
  }
  return hits;
}

const PickHit* BestHit(const std::vector<PickHit>& hits) {
  // Buffer order is drawing order (vertices, edges, faces), so a later block never
  // replaces an earlier one, and of equal depths the first stays.
  double bestDepth = 10000.0;
  unsigned int bestBlock = 0xFFFF;
  const PickHit* best = nullptr;
  for (const PickHit& hit : hits) {
    // A vertex at depth 0.6 followed by a face at depth 0.4 keeps the vertex, because the face's
    // block is higher. A later vertex at 0.3 would replace it.
    if (hit.depth < bestDepth && hit.block <= bestBlock) {
      best = &hit;
      bestDepth = hit.depth;
      bestBlock = hit.block;
    }
  }
  return best;
}

// Faces that fail IsCornerCount own no edge numbers, so FindEdgeByNumber steps over them without
// using a number.
int EdgeNumberCount(const CFace& face) {
  return CFace::IsCornerCount(face.CornerCount()) ? face.EdgeCount() : 0;
}

bool FindEdgeByNumber(const CModel& model, int number, EdgeOwners owners, int& face, int& edge) {
  if (number < 0) return false;
  int first = 0;
  // Numbers run on through live, visible faces in order. With a triangle, a hidden quad and a
  // quad, numbers 0 to 2 are the triangle and 3 to 6 the last quad, so number 5 gives face 2, edge
  // 2.
  for (int f = 0; f < static_cast<int>(model.m_faces.size()); ++f) {
    const CFace& candidate = model.m_faces[f];
    if (!candidate.IsLiveAndVisible()) continue;
    const int count = EdgeNumberCount(candidate);
    if (number < first + count) {
      const int n = candidate.CornerCount();
      const bool owns = owners == EdgeOwners::Any || (owners == EdgeOwners::Triangles && n == 3) ||
                        (owners == EdgeOwners::TrianglesAndQuads && (n == 3 || n == 4)) ||
                        (owners == EdgeOwners::Quads && n == 4);
      // The number belongs to exactly one face, so a face outside owners ends the search rather
      // than letting it go on.
      if (!owns) return false;
      face = f;
      edge = number - first;
      return true;
    }
    first += count;
  }
  return false;
}

// ---- what a pass draws ----

bool PickDrawsVertices(const CCentigrade& scene) {
  // Range select draws vertices whenever any kind is selectable, because it selects edges and
  // faces through vertex marks. The line, triangle and quad tools always need vertices to snap
  // corners to.
  switch (scene.m_toolMode) {
    case kStepSelectTool:
      return scene.m_verticesSelectable && scene.m_selectMode == kSelectNormal;
    case kStepRangeSelectTool:
      return scene.m_verticesSelectable || scene.m_edgesSelectable || scene.m_facesSelectable;
    case kStepLineClick: case kStepTriangleClick: case kStepQuadClick:
      return true;
    default:
      return false;
  }
}

bool PickDrawsEdges(const CCentigrade& scene) {
  switch (scene.m_toolMode) {
    case kStepSelectTool:
      // Belt mode draws edges even when edges are not selectable, since it picks a belt by one of
      // its edges.
      return (scene.m_edgesSelectable && scene.m_selectMode == kSelectNormal) || scene.m_selectMode == kSelectBelt;
    case kStepFaceFromLineDrag: case kStepSwapDiagonalClick: case kStepDeleteDiagonalClick:
    case kStepDiagonalVertexClick: case kStepBeltCutClick: case kStepBoundaryDeleteClick:
      return true;
    default:
      return false;
  }
}

bool PickDrawsFaces(const CCentigrade& scene) {
  switch (scene.m_toolMode) {
    case kStepSelectTool:
      return scene.m_facesSelectable && scene.m_selectMode != kSelectBelt;
    case kStepPaintClick: case kStepDeleteFaceClick: case kStepFlipClick: case kStepTriangulateQuadClick:
    case kStepExtrudeRegionDrag: case kStepExtrudeEachDrag: case kStepBevelDrag:
      return true;
    default:
      return false;
  }
}

// ProcessHits treats these tools, apart from the knife, as counting any hit without applying it.
bool DragsWithoutHit(ToolMode toolMode) {
  switch (toolMode) {
    case kStepMoveDrag: case kStepRotateDrag: case kStepScaleDrag: case kStepKnifeDrag: case kStepUVMoveDrag:
    case kStepUVRotateDrag: case kStepUVSizeDrag:
      return true;
    default:
      // A primitive's move and size drags; its division tool has no drag.
      return IsPrimitiveMoveTool(toolMode) || IsPrimitiveSizeTool(toolMode);
  }
}

// A record takes at most 6 words (3 header words and 3 names). Vertices are counted per face
// corner, which can only raise the bound. One quad gives 4 + 4 + 4 + 1 = 13 elements, so 84 words.
std::size_t PickBufferBound(const CCentigrade& scene) {
  std::size_t elements = 4;  // gizmo handles
  for (const CModel& model : scene.m_models)
    for (const CFace& face : model.m_faces)
      elements += face.m_vertices.size() + static_cast<std::size_t>(EdgeNumberCount(face)) + 1;
  return 6 * elements + 6;
}

// ---- applying the hits ----

namespace {

bool IsTransformOrParameterTool(ToolMode toolMode) { return DragsWithoutHit(toolMode) && toolMode != kStepKnifeDrag; }

// Tools whose click keeps the marks that the gizmo update and the rubber band left.
bool KeepsMarks(ToolMode toolMode) {
  switch (toolMode) {
    case kStepRangeSelectTool: case kStepPaintClick: case kStepDeleteFaceClick: case kStepFlipClick:
    case kStepFaceFromLineDrag: case kStepExtrudeRegionDrag: case kStepTriangulateQuadClick:
    case kStepSwapDiagonalClick: case kStepDeleteDiagonalClick:
      return true;
    default:
      return false;
  }
}

// Wraps one hit with accessors that check the model and element indices and treat a removed model
// as absent. Each tool method returns whether the click counted as a hit. m_hit is held by
// reference, so the record must outlive the applier.
class HitApplier {
 public:
  HitApplier(CCentigrade& scene, const PickHit& hit, StepLog* log) : m_scene(scene), m_hit(hit), m_log(log) {}

  // The hit model when it exists and is not removed.
  CModel* Model() const {
    // The model index is unsigned, so this single comparison also rejects what would be negative.
    if (m_hit.model >= m_scene.m_models.size()) return nullptr;
    CModel& model = m_scene.m_models[m_hit.model];
    return model.m_isRemoved ? nullptr : &model;
  }
  CVector* Vertex() const {
    CModel* model = Model();
    if (!model || m_hit.element >= model->m_vertices.size()) return nullptr;
    return &model->m_vertices[m_hit.element];
  }
  CFace* Face() const {
    CModel* model = Model();
    if (!model || m_hit.element >= model->m_faces.size()) return nullptr;
    return &model->m_faces[m_hit.element];
  }
  bool FindEdge(EdgeOwners owners, int& face, int& edge) const {
    const CModel* model = Model();
    // Elements above INT_MAX are refused so that the cast to int cannot turn negative.
    return model && m_hit.element <= 0x7FFFFFFFu &&
           FindEdgeByNumber(*model, static_cast<int>(m_hit.element), owners, face, edge);
  }
  int ModelIndex() const { return static_cast<int>(m_hit.model); }
  int Element() const { return static_cast<int>(m_hit.element); }
  bool Editable() const {
    const CModel* model = Model();
    return model && model->HasEditableState();
  }
  void ClearAll() {
    m_scene.ClearSelection();
    m_scene.ClearMarks();
  }

  bool Select(bool v);
  bool FaceToolCorner();
  bool Paint();
  bool DeleteFace();
  bool FlipFace();
  bool FaceFromEdge();
  bool Triangulate();
  bool Diagonal(ToolMode tool);
  bool CutAlongEdge(ToolMode tool);

 private:
  CCentigrade& m_scene;
  const PickHit& m_hit;
  StepLog* m_log;  // none: no step to keep undo data in
};

void SetBits(EdgeBits& bits, bool value) { bits.assign(bits.size(), value); }

// v is false while shift is down, so the same click deselects. A fixed selection still counts as a
// hit but changes nothing.
bool HitApplier::Select(bool v) {
  const bool fixed = m_scene.m_selectionFixed;
  switch (m_scene.m_selectMode) {
    case kSelectNormal:
      if (m_hit.block == PICK_VERTEX) {
        if (fixed) return true;
        if (!Editable()) return false;
        CVector* vertex = Vertex();
        if (!vertex) return false;
        if (m_scene.m_verticesSelectable && vertex->IsLiveAndVisible()) {
          vertex->m_isSelected = v;
          vertex->m_isMarked = v;
        }
        return true;
      }
      if (m_hit.block == PICK_EDGE) {
        if (fixed) return true;
        if (!Editable()) return false;
        int face, edge;
        if (!FindEdge(EdgeOwners::Any, face, edge)) return false;
        CFace& f = Model()->m_faces[face];
        // The index is checked against the edge bits because the face may carry fewer bits than
        // edge numbers.
        if (edge < static_cast<int>(f.m_edgeSelected.size())) f.SetEdgeSelected(edge, v);
        return true;
      }
      if (m_hit.block == PICK_FACE) {
        if (fixed) return true;
        if (!Editable()) return false;
        CFace* face = Face();
        if (!face) return false;
        // A hidden or removed face is deselected even on a selecting click.
        if (!face->IsLiveAndVisible()) {
          face->m_isSelected = false;
        } else {
          face->m_isSelected = v;
          SetBits(face->m_edgeSelected, v);
        }
        return true;
      }
      return false;
    case kSelectConnected: {
      if (m_hit.block != PICK_FACE || !Editable()) return false;
      CFace* face = Face();
      if (!face) return false;
      // A removed face counts as a hit but spreads no selection.
      if (face->m_isRemoved) return true;
      Model()->SelectConnected(Element(), v);
      face->m_isSelected = v;
      return true;
    }
    case kSelectBelt: {
      if (m_hit.block != PICK_EDGE || !Editable()) return false;
      int face, edge;
      if (!FindEdge(EdgeOwners::Any, face, edge)) return false;
      Model()->SelectBelt(face, edge, v);
      return true;
    }
    // Object mode changes no element; it only makes the hit model current.
    case kSelectObject:
      if (!Model()) return false;
      m_scene.m_currentModel = ModelIndex();
      return true;
    default:
      return false;
  }
}

// The repeat test is a box of 10 units on each axis, not a distance. A hidden or removed vertex
// counts as a hit but adds no corner.
bool HitApplier::FaceToolCorner() {
  if (m_hit.block != PICK_VERTEX) return false;
  if (m_scene.m_selectionFixed) return true;
  CVector* vertex = Vertex();
  if (!vertex) return false;
  if (!vertex->IsLiveAndVisible()) return true;
  for (const FaceToolClick& click : m_scene.m_clicks) {
    const CVector& p = click.m_position;
    if (std::fabs(p.m_x - vertex->m_x) < 10 && std::fabs(p.m_y - vertex->m_y) < 10 &&
        std::fabs(p.m_z - vertex->m_z) < 10) {
      kestrin::CurrentHost().ShowMessage(kestrin::Cp932(kSameVertexMessage));
      return false;
    }
  }
  // The copy is made live so that the corner it becomes is neither removed nor hidden.
  CVector corner = *vertex;
  corner.m_isRemoved = false;
  corner.m_isHidden = false;
  // This extra click is what ClickFaceTool detects as a click on a vertex, because there are then
  // more clicks than polygon corners.
  m_scene.m_clicks.emplace_back(ModelIndex(), Element(), corner);
  return true;
}

bool HitApplier::Paint() {
  if (m_hit.block != PICK_FACE) return false;
  CFace* face = Face();
  if (!face) return false;
  // The picked face, model and old material are recorded before the material check, so a refused
  // paint still leaves them set.
  m_scene.m_pickedIndex = Element();
  m_scene.m_currentModel = ModelIndex();
  m_scene.m_pickedOldMaterial = face->m_material;
  const int material = m_scene.m_currentMaterial;
  if (!IsIndex(m_scene.m_materials, material)) return false;
  ClearAll();
  face->m_isSelected = true;
  face->m_material = material;
  return true;
}

bool HitApplier::DeleteFace() {
  if (m_hit.block != PICK_FACE) return false;
  CFace* face = Face();
  if (!face) return false;
  m_scene.m_currentModel = ModelIndex();
  m_scene.m_pickedIndex = Element();
  ClearAll();
  face->m_isSelected = true;
  Model()->RemoveFace(Element());
  return true;
}

bool HitApplier::FlipFace() {
  if (m_hit.block != PICK_FACE) return false;
  CFace* face = Face();
  if (!face) return false;
  m_scene.m_pickedIndex = Element();
  m_scene.m_currentModel = ModelIndex();
  ClearAll();
  face->m_isSelected = true;
  // UVs and edge bits turn with the corners, so the texture and edge selection stay put.
  face->Flip();
  for (CModel& model : m_scene.m_models) model.UpdateNormals();
  return true;
}

bool HitApplier::FaceFromEdge() {
  if (m_hit.block != PICK_EDGE) return false;
  int face, edge;
  if (!FindEdge(EdgeOwners::Any, face, edge)) return false;
  CFace& owner = Model()->m_faces[face];
  // Only an edge that is already selected can grow a face; any other edge counts as no hit.
  if (edge >= static_cast<int>(owner.m_edgeSelected.size()) || !owner.IsEdgeSelected(edge)) return false;
  m_scene.ClearSelection();
  m_scene.AddFaceFromEdge(ModelIndex(), face, edge);
  // The face is looked up again instead of reusing owner, so the test stays valid even if
  // AddFaceFromEdge grows m_faces.
  if (Model()->m_faces[face].CornerCount() == 2) {
    // The line becomes the new face's first edge; the line itself goes.
    Model()->m_faces[face].m_isRemoved = true;
    m_scene.m_pickedIndex = face;
  } else {
    // An edge of a triangle or quad leaves its face in place, so there is no picked face.
    m_scene.m_pickedIndex = -1;
  }
  return true;
}

bool HitApplier::Triangulate() {
  if (m_hit.block != PICK_FACE) return false;
  CFace* face = Face();
  if (!face) return false;
  m_scene.m_currentModel = ModelIndex();
  ClearAll();
  face->m_isSelected = true;
  m_scene.m_pickedIndex = Model()->TriangulateFace(Element());
  Model()->UpdateNormals();
  return true;
}

bool HitApplier::Diagonal(ToolMode tool) {
  // The current model changes even when the edge lookup below then fails.
  if (m_hit.block != PICK_EDGE || !Model()) return false;
  m_scene.m_currentModel = ModelIndex();
  int face, edge;
  // Placing a vertex on a diagonal accepts triangle or quad edges. A swap or delete needs a
  // triangle edge and, below, a neighbouring triangle.
  if (!FindEdge(tool == kStepDiagonalVertexClick ? EdgeOwners::TrianglesAndQuads : EdgeOwners::Triangles, face, edge))
    return false;
  CModel& model = *Model();
  // A swap or delete without a neighbouring triangle would record a step whose undo takes
  // away faces it never added: such a click changes nothing and counts as no hit.
  int other, otherEdge;
  if (tool != kStepDiagonalVertexClick && !model.FindDiagonalNeighbour(face, edge, 3, 3, other, otherEdge))
    return false;
  ClearAll();
  CFace& owner = model.m_faces[face];
  if (edge < static_cast<int>(owner.m_edgeSelected.size())) owner.SetEdgeSelected(edge, true);
  if (tool == kStepSwapDiagonalClick)
    model.SwapDiagonal(face, edge);
  else if (tool == kStepDeleteDiagonalClick)
    model.DeleteDiagonal(face, edge);
  else
    m_scene.m_pickedIndex = model.AddVertexOnDiagonal(face, edge);
  model.UpdateNormals();
  return true;
}

bool HitApplier::CutAlongEdge(ToolMode tool) {
  if (m_hit.block != PICK_EDGE) return false;
  int face, edge;
  // Only quad edges can start a belt cut or a boundary delete.
  if (!FindEdge(EdgeOwners::Quads, face, edge)) return false;
  // The undo data go into the step before the tool's own; a click that cannot have both
  // steps changes nothing.
  COperation* step = m_log ? StepForPreviousStepData(m_scene, *m_log, tool) : nullptr;
  if (!step) return false;
  const size_t models = m_scene.m_models.size();
  // Sized to the model count so that the hit's model index can index both lists.
  step->m_undoIndices.resize(models);
  step->m_undoIndexLists.resize(models);
  m_scene.m_currentModel = ModelIndex();
  step->m_param1 = static_cast<float>(ModelIndex());
  ClearAll();
  CModel& model = *Model();
  std::vector<std::vector<int>>& lists = step->m_undoIndexLists[m_hit.model];
  std::vector<int>& flags = step->m_undoIndices[m_hit.model];
  if (tool == kStepBeltCutClick)
    model.BeltCut(face, edge, lists, flags);
  else
    model.DeleteBoundaryLine(face, edge, lists, flags);
  model.UpdateNormals();
  return true;
}

}  // namespace

// Returns whether the click counted as a hit. A negative count or a buffer with no three-name
// record gives false before anything changes.
bool CCentigrade::ProcessHits(int count, const unsigned int* buffer, size_t words, StepLog* log) {
  const std::vector<PickHit> hits = ReadHitRecords(count, buffer, words);
  if (hits.empty()) return false;

  // The gizmo wins over every other hit: the click starts its drag and nothing else.
  for (const PickHit& hit : hits) {
    if (hit.block == PICK_GIZMO) {
      m_gizmoAxis = GizmoAxisFromPickName(hit.element);
      return true;
    }
  }

  // Other tools start from clean vertex and face marks before their hit is applied.
  if (!KeepsMarks(m_toolMode)) {
    for (CModel& model : m_models) {
      model.ClearVertexMarks();
      model.ClearFaceMarks();
    }
  }

  const bool v = !m_shiftDown;

  // Range select applies every vertex hit, not only the nearest. Edge and face selection is
  // rebuilt from the marks for every model even when the selection is fixed.
  if (m_toolMode == kStepRangeSelectTool) {
    bool marked = false;
    if (!m_selectionFixed) {
      for (const PickHit& hit : hits) {
        if (hit.block != PICK_VERTEX) continue;
        HitApplier applier(*this, hit, log);
        CVector* vertex = applier.Vertex();
        if (!vertex || !applier.Editable() || !vertex->IsLiveAndVisible()) continue;
        // The mark counts even where vertices are not selectable: edges and faces follow it.
        if (m_verticesSelectable) vertex->m_isSelected = v;
        vertex->m_isMarked = v;
        marked = true;
      }
    }
    for (CModel& model : m_models) model.SelectFromMarkedVertices(m_edgesSelectable, m_facesSelectable);
    return marked;
  }

  const PickHit* best = BestHit(hits);
  if (!best) return false;
  HitApplier applier(*this, *best, log);

  // Transform and parameter tools only need to know that something was hit. The knife is left out,
  // so it reaches the default case and returns false.
  if (IsTransformOrParameterTool(m_toolMode)) return true;

  switch (m_toolMode) {
    case kStepSelectTool:
      return applier.Select(v);
    case kStepLineClick: case kStepTriangleClick: case kStepQuadClick:
      return applier.FaceToolCorner();
    case kStepPaintClick:
      return applier.Paint();
    case kStepDeleteFaceClick:
      return applier.DeleteFace();
    case kStepFlipClick:
      return applier.FlipFace();
    case kStepFaceFromLineDrag:
      return applier.FaceFromEdge();

    case kStepTriangulateQuadClick:
      return applier.Triangulate();
    case kStepSwapDiagonalClick: case kStepDeleteDiagonalClick: case kStepDiagonalVertexClick:
      return applier.Diagonal(m_toolMode);

    // Belt cut and boundary delete keep their undo data in the step before their own.
    case kStepBeltCutClick: case kStepBoundaryDeleteClick:
      return applier.CutAlongEdge(m_toolMode);

    default:  // among them the extrude and bevel tools, which act at the pass and the drag
      return false;
  }
}
