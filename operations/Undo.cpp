#include "operations/UndoRevert.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>

#include "operations/Selection.h"
#include "operations/UvProjection.h"
#include "platform/Numbers.h"
#include "scene/PrimitiveFamilies.h"

namespace undo {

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

bool IsLive(const CModel& model) { return !model.m_isRemoved; }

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
  if (!CFace::IsCornerCount(static_cast<int>(corners.size()))) return false;
  for (int v : corners)
    if (!model.IsVertexIndex(v)) return false;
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
// Primitive parameters, family by family (scene/PrimitiveFamilies.h).

// The steps that set a group's vector: the group's drag or whole-vector step (moving and
// sizing have one; no drag divides), then its typed fields in axis order.
std::vector<StepType> GroupSteps(const PrimitiveFamily& f, int group) {
  std::vector<StepType> steps;
  if (group != kPrimitiveDivisionGroup) steps.push_back(f.m_toolCodes[group]);
  for (StepType field : f.m_fieldSteps[group])
    if (field != kStepNone) steps.push_back(field);
  return steps;
}

// ---------------------------------------------------------------------------------------
// The centre. One member is the primitive's position, the UV plane's centre and the gizmo
// centre. Undo gives back the one the step now current left (CentreLeftBy), never the
// selection's centre where a primitive or the UV plane holds it.

bool IsPrimitiveOrUVStep(StepType type) {
  return (type >= kStepPlaneCommand && type <= kStepRingCreate) || (type >= kStepUVCommand && type <= kStepUVSizeZ);
}

// The centre a primitive or UV step, a rotation or a panel scale left, when its numbers or
// texts hold it.
bool CentreKeptInStep(const COperation& step, CVector& out) {
  const StepType t = step.m_type;
  const float numbers[3] = {step.m_param1, step.m_param2, step.m_param3};
  auto field = [&](int axis) {
    if (!TryParseXYZ(step.m_text, out)) return false;
    (axis == 0 ? out.m_x : axis == 1 ? out.m_y : out.m_z) = numbers[axis];
    return true;
  };
  for (const PrimitiveFamily& f : kPrimitiveFamilies) {
    if (t == f.m_toolCodes[kPrimitiveMoveGroup]) {
      out = CVector(numbers[0], numbers[1], numbers[2]);
      return true;
    }
    for (int axis = 0; axis < 3; ++axis)
      if (t == f.m_fieldSteps[kPrimitiveMoveGroup][axis]) return field(axis);
    if (t == f.m_createStep) return TryParseXYZ(step.m_text, out);
  }
  switch (t) {
    case kStepUVCommand:
      out = kUVPlaneStartPosition;
      return true;
    case kStepUVMoveDrag:
      out = CVector(numbers[0], numbers[1], numbers[2]);
      return true;
    case kStepUVPositionX: case kStepUVPositionY: case kStepUVPositionZ:
      return field(StepNumber(t) - StepNumber(kStepUVPositionX));
    case kStepRotateDrag: case kStepRotateX: case kStepRotateY: case kStepRotateZ:  // the pivot
      return TryParseXYZ(step.m_text, out);
    case kStepScaleDrag:  // a drag keeps the centre in its second text, the panel its pivot in the first
      return TryParseXYZ(step.m_text2, out) || TryParseXYZ(step.m_text, out);
    // where the press put the gizmo, before the drag pulled the faces
    case kStepExtrudeRegionDrag: case kStepExtrudeEachDrag: case kStepBevelDrag:
    // The view's press steps: the centre their press and drag left (older documents keep none).
    case kStepSelectClick: case kStepRangeSelectDrag: case kStepMoveDrag: case kStepPaintClick:
    case kStepDeleteFaceClick: case kStepFlipClick:
    case kStepTriangulateQuadClick: case kStepSwapDiagonalClick: case kStepDeleteDiagonalClick:
    case kStepDiagonalVertexClick: case kStepBeltCutClick: case kStepBoundaryDeleteClick:
    // the paste, the weld and the mirror copies
    case kStepPaste: case kStepWeldSelected: case kStepMirrorXY: case kStepMirrorYZ: case kStepMirrorZX:
      return TryParseXYZ(step.m_text2, out);
    case kStepFaceFromLineDrag: {  // the picked face, then the press's centre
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
    if (!model.IsEditable()) continue;
    std::vector<bool> counted(model.m_vertices.size(), false);
    auto count = [&](int v) {
      if (model.IsVertexIndex(v)) counted[v] = true;
    };
    auto usableFace = [&](int f) {
      return IsIndex(model.m_faces, f) && !model.m_faces[f].m_isRemoved && model.HasValidCorners(model.m_faces[f]);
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
        if (e.m_edge < 0 || e.m_edge >= face.EdgeCount() || e.m_edge >= static_cast<int>(face.m_edgeSelected.size()))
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
  const StepType type = step.m_type;
  for (const PrimitiveFamily& f : kPrimitiveFamilies) {
    for (StepType move : GroupSteps(f, kPrimitiveMoveGroup))
      if (type == move) return true;
    if (type == f.m_createStep) return true;
  }
  switch (type) {
    case kStepPaste: case kStepSelectClick: case kStepRangeSelectDrag: case kStepMoveCommand:
    case kStepMoveDrag: case kStepRotateCommand: case kStepRotateDrag: case kStepScaleCommand:
    case kStepLineClick: case kStepTriangleClick: case kStepQuadClick: case kStepPaintClick: case kStepDeleteFaceClick:
    case kStepFlipClick: case kStepWeldSelected: case kStepFaceFromLineDrag:
    case kStepExtrudeRegionDrag: case kStepExtrudeEachDrag: case kStepBevelDrag: case kStepMirrorXY: case kStepMirrorYZ:
    case kStepMirrorZX:
    case kStepTriangulateQuadClick: case kStepSwapDiagonalClick: case kStepDeleteDiagonalClick:
    case kStepDiagonalVertexClick: case kStepBeltCutClick: case kStepBoundaryDeleteClick:
    case kStepUVCommand: case kStepUVMoveDrag: case kStepUVPositionX: case kStepUVPositionY: case kStepUVPositionZ:
      return true;
    case kStepScaleDrag:  // a drag (its press centred the gizmo) keeps the centre in its second text
      return !step.m_text2.empty();
    default:
      return false;
  }
}

// Step j of the list, with the clicks of the model list, which run the gizmo update (a merge
// before it merges, and merging moves no vertex): that update leaves the centre and the marks
// alone under the primitive and UV tools, the tool in force being the one the step before left.
bool MovesCentre(const std::vector<COperation>& steps, int j) {
  const COperation& step = steps[j];
  if (step.m_type == kStepModelListClick || step.m_type == kStepModelMerge)
    return !IsPrimitiveOrUVToolMode(ToolModeLeftBy(steps, j - 1));
  return MovesCentre(step);
}

// The steps that leave the marks (which the transforms act on besides the selection) as the
// step before left them: those that keep the centre, but for the selection commands, the
// cut, the triangulation and the knife, which clear or set marks of their own.
bool KeepsMarks(const std::vector<COperation>& steps, int j) {
  const COperation& step = steps[j];
  if (IsPrimitiveOrUVStep(step.m_type)) return true;  // their tools never run the gizmo update
  switch (step.m_type) {
    case kStepCut: case kStepSelectAll: case kStepSelectNone: case kStepSelectModel: case kStepSelectMaterial:
    case kStepHideFaces: case kStepShowHiddenFaces: case kStepTriangulateSelected: case kStepKnifeDrag:
      return false;
    default:
      return !MovesCentre(steps, j);
  }
}

// The vertex marks a step left, where they follow from its selection: the gizmo update marks
// the corners of the selected faces and the ends of the selected edges; the steps that end by
// clearing the selection clear the marks too.
enum class MarksLeft { Unknown, Selection, None };
MarksLeft MarksLeftBy(const COperation& step) {
  switch (step.m_type) {
    case kStepCut: case kStepSelectNone: case kStepHideFaces: case kStepFaceFromLineDrag: case kStepExtrudeRegionDrag:
    case kStepExtrudeEachDrag: case kStepBevelDrag: case kStepDiagonalVertexClick: case kStepTriangulateSelected:
    case kStepBeltCutClick: case kStepBoundaryDeleteClick:
      return MarksLeft::None;
    case kStepPaste: case kStepModelListClick: case kStepModelMerge: case kStepSelectClick: case kStepRangeSelectDrag:
    case kStepMoveCommand: case kStepMoveDrag: case kStepRotateCommand: case kStepRotateDrag: case kStepScaleCommand:
    case kStepScaleDrag:
    case kStepLineClick: case kStepTriangleClick: case kStepQuadClick: case kStepPaintClick: case kStepDeleteFaceClick:
    case kStepFlipClick: case kStepWeldSelected: case kStepMirrorXY: case kStepMirrorYZ: case kStepMirrorZX:
    case kStepTriangulateQuadClick: case kStepSwapDiagonalClick: case kStepDeleteDiagonalClick:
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
  while (j >= 1 && KeepsMarks(s.m_steps, j)) --j;
  if (j < 0) return;
  const COperation& step = s.m_steps[j];
  const MarksLeft kind = j == 0 ? MarksLeft::None : MarksLeftBy(step);
  if (kind == MarksLeft::Unknown) return;
  for (CModel& model : s.m_models) model.ClearVertexMarks();
  if (kind == MarksLeft::None) return;
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    if (!model.IsEditable()) continue;
    auto mark = [&](int v) {
      if (model.IsVertexIndex(v)) model.m_vertices[v].m_isMarked = true;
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
        if (n == 0 || e.m_edge < 0 || e.m_edge >= face.EdgeCount()) continue;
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
    if (MovesCentre(s.m_steps, j)) break;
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
// The revert of each step type, as data: the family whose file reverts it (none: the step
// changes nothing that undo gives back), what it reverts, and the tool mode afterwards.

void Add(std::map<StepType, RevertRule>& table, RevertFamily family, const std::vector<StepType>& types,
         Revert revert, ToolMode toolMode = kNoRevertToolMode) {
  for (StepType t : types) table[t] = RevertRule{revert, toolMode, family};
}

const std::map<StepType, RevertRule>& RevertTable() {
  static const std::map<StepType, RevertRule> table = [] {
    std::map<StepType, RevertRule> t;
    const RevertFamily none = nullptr;
    const RevertFamily lists = RevertListStep;            // UndoLists.cpp
    const RevertFamily transforms = RevertTransformStep;  // UndoTransforms.cpp
    const RevertFamily primitives = RevertPrimitiveStep;  // UndoPrimitives.cpp
    const RevertFamily faceTools = RevertFaceToolStep;    // UndoFaceTools.cpp
    const RevertFamily meshEdits = RevertMeshEditStep;    // UndoMeshEdits.cpp
    // Document, clipboard, models and materials.
    Add(t, lists, {kStepImport}, Revert::ImportCounts);
    Add(t, lists, {kStepCut}, Revert::Cut);
    Add(t, lists, {kStepPaste}, Revert::PopModel);
    Add(t, lists, {kStepModelSettings}, Revert::CurrentModelRow);
    Add(t, lists, {kStepModelListClick}, Revert::ModelListClick);
    Add(t, lists, {kStepModelAdd}, Revert::PopModelCurrentP1);
    Add(t, lists, {kStepModelDuplicate}, Revert::PopModelCurrentP3);
    Add(t, lists, {kStepModelDelete}, Revert::ReviveModel);
    Add(t, lists, {kStepModelMerge}, Revert::MergeModels);
    Add(t, lists, {kStepModelName}, Revert::ModelName);
    Add(t, lists, {kStepSmoothingAngle}, Revert::SmoothingAngle);
    Add(t, lists, {kStepSubdivisionNone, kStepSubdivision2, kStepSubdivision4, kStepSubdivision8},
        Revert::SubdivisionLevel);
    Add(t, lists, {kStepMaterialSettings}, Revert::CurrentMaterialRow);
    Add(t, lists, {kStepMaterialListClick}, Revert::CurrentMaterialP2);
    Add(t, lists, {kStepMaterialAdd}, Revert::PopMaterialCurrentP1);
    Add(t, lists, {kStepMaterialDuplicate}, Revert::PopMaterialCurrentP2);
    Add(t, lists, {kStepMaterialMerge}, Revert::MergeMaterials);
    Add(t, lists, {kStepMaterialName}, Revert::MaterialName);
    for (StepType type = kStepMaterialRedSlider; type <= kStepMaterialAmbientField; type = NextStep(type))
      Add(t, lists, {type}, Revert::MaterialField);
    Add(t, lists, {kStepTextureFile, kStepTextureName}, Revert::MaterialTexture);
    // Selection and transforms.
    for (StepType type = kStepSelectTool; type <= kStepSelectMaterial; type = NextStep(type))
      Add(t, transforms, {type}, Revert::SelectMode);
    Add(t, transforms, {kStepHideFaces}, Revert::Unhide);
    Add(t, transforms, {kStepShowHiddenFaces}, Revert::Hide);
    Add(t, transforms, {kStepFixFaces}, Revert::Unfix);
    Add(t, transforms, {kStepUnfixFaces}, Revert::Fix);
    Add(t, transforms, {kStepMoveDrag, kStepMoveRelativeX, kStepMoveRelativeY, kStepMoveRelativeZ}, Revert::MoveBack,
        kStepMoveDrag);
    Add(t, transforms, {kStepMoveAbsoluteX, kStepMoveAbsoluteY, kStepMoveAbsoluteZ}, Revert::VertexPositions,
        kStepMoveDrag);
    Add(t, transforms, {kStepRotateDrag}, Revert::RotateBack);
    Add(t, transforms, {kStepRotateX}, Revert::RotateBackX);
    Add(t, transforms, {kStepRotateY}, Revert::RotateBackY);
    Add(t, transforms, {kStepRotateZ}, Revert::RotateBackZ);
    Add(t, transforms, {kStepScaleDrag}, Revert::ScaleBack);
    // Primitive parameters, family by family.
    const Revert kGroupReverts[3] = {Revert::PrimitivePosition, Revert::PrimitiveSize, Revert::PrimitiveDivisions};
    for (const PrimitiveFamily& f : kPrimitiveFamilies) {
      Add(t, primitives, {f.m_command}, Revert::PrimitiveCommand);
      for (int g = 0; g < 3; ++g) {
        Add(t, none, {f.m_buttonSteps[g]}, Revert::None, f.m_toolCodes[g]);
        Add(t, primitives, GroupSteps(f, g), kGroupReverts[g], f.m_toolCodes[g]);
      }
      Add(t, primitives, {f.m_createStep}, Revert::PrimitiveCreate, f.m_toolCodes[kPrimitiveMoveGroup]);
    }
    Add(t, primitives, {kStepPlaneOrientation}, Revert::PlaneOrientation, kStepPlaneMove);
    // UV mapping.
    Add(t, primitives, {kStepUVCommand}, Revert::UVCommand);
    Add(t, primitives, {kStepUVMoveDrag, kStepUVPositionX, kStepUVPositionY, kStepUVPositionZ}, Revert::UVPosition,
        kStepUVMoveDrag);
    Add(t, primitives, {kStepUVRotateDrag, kStepUVRotationX, kStepUVRotationY, kStepUVRotationZ}, Revert::UVRotation,
        kStepUVRotateDrag);
    Add(t, primitives, {kStepUVSizeDrag, kStepUVSizeX, kStepUVSizeZ}, Revert::UVSize, kStepUVSizeDrag);
    // Face tools, painting, deletion and flipping.
    Add(t, faceTools, {kStepPolygonCommand}, Revert::QuadFaces, kStepQuadClick);
    Add(t, faceTools, {kStepLineCommand, kStepTriangleCommand, kStepQuadCommand}, Revert::FaceKind);
    Add(t, faceTools, {kStepLineClick, kStepTriangleClick, kStepQuadClick}, Revert::FaceClick);
    Add(t, lists, {kStepPaintCommand, kStepPaintClickedCommand}, Revert::CurrentMaterialP1, kStepPaintClick);
    Add(t, faceTools, {kStepPaintClick}, Revert::PaintFace);
    Add(t, faceTools, {kStepPaintSelectedFaces, kStepPaintSelectedModel}, Revert::PaintFaces);
    Add(t, faceTools, {kStepDeleteFaceClick}, Revert::ReviveFace);
    Add(t, faceTools, {kStepFlipClick}, Revert::FlipFace);
    Add(t, none, {kStepFlipClickedCommand}, Revert::None, kStepFlipClick);
    Add(t, faceTools, {kStepFlipSelected}, Revert::FlipSelected);
    Add(t, faceTools, {kStepFlipAll}, Revert::FlipAll);
    // Mesh edits.
    Add(t, meshEdits, {kStepDoubleSidedTool}, Revert::Normals, kStepDoubleSide);
    Add(t, meshEdits, {kStepDoubleSide}, Revert::DoubleSided);
    Add(t, meshEdits, {kStepSingleSide, kStepRemoveOverlapping}, Revert::RemovedFaces);
    Add(t, meshEdits, {kStepWeldSelected}, Revert::Weld);
    Add(t, meshEdits, {kStepWeldNear}, Revert::WeldNear);
    Add(t, meshEdits, {kStepSeparate}, Revert::Separate);
    Add(t, none, {kStepFaceFromLineCommand}, Revert::None, kStepFaceFromLineDrag);
    Add(t, meshEdits, {kStepFaceFromLineDrag}, Revert::FaceFromEdge, kStepFaceFromLineDrag);
    Add(t, none, {kStepExtrudeRegionCommand}, Revert::None, kStepExtrudeRegionDrag);
    Add(t, none, {kStepExtrudeEachCommand}, Revert::None, kStepExtrudeEachDrag);
    Add(t, none, {kStepBevelCommand}, Revert::None, kStepBevelDrag);
    Add(t, meshEdits, {kStepExtrudeRegionDrag}, Revert::ExtrudeRegion, kStepExtrudeRegionDrag);
    Add(t, meshEdits, {kStepExtrudeEachDrag}, Revert::ExtrudeEach, kStepExtrudeEachDrag);
    Add(t, meshEdits, {kStepBevelDrag}, Revert::ExtrudeEach, kStepBevelDrag);
    Add(t, meshEdits, {kStepMirrorXY, kStepMirrorYZ, kStepMirrorZX}, Revert::MirrorCopy);
    Add(t, meshEdits, {kStepFreezeCurrent}, Revert::FreezeCurrent);
    Add(t, meshEdits, {kStepFreezeAll}, Revert::FreezeAll);
    Add(t, meshEdits, {kStepUnfreeze}, Revert::Unfreeze);
    for (StepType type :
         {kStepTriangulateQuadClick, kStepSwapDiagonalClick, kStepDeleteDiagonalClick, kStepDiagonalVertexClick})
      Add(t, meshEdits, {type}, Revert::DiagonalClick, type);
    Add(t, meshEdits, {kStepTriangulateSelected}, Revert::Triangulate);
    Add(t, meshEdits, {kStepKnifeDrag}, Revert::Knife);
    Add(t, meshEdits, {kStepBeltCutClick}, Revert::BeltCut, kStepBeltCutClick);
    Add(t, meshEdits, {kStepBoundaryDeleteClick}, Revert::BeltCut, kStepBoundaryDeleteClick);
    return t;
  }();
  return table;
}

// ---------------------------------------------------------------------------------------
// The tool mode each step leaves, as data. A tool command's or a panel radio's step leaves the
// mode that command or radio sets (a command's step type is not a tool the view acts on); a
// press, drag or click in the view is recorded under its own mode; the primitive and UV fields
// set their group's tool. Steps not listed (lists, model and material panels, the edit menu,
// the select panel, the one-shot radios, typed moves and turns) leave the mode as it was.

struct ModeLeft {
  StepType type;
  ToolMode mode;
};

const std::map<StepType, ToolMode>& ModeLeftTable() {
  static const std::map<StepType, ToolMode> table = [] {
    std::map<StepType, ToolMode> t;
    auto own = [&](std::initializer_list<StepType> types) {
      for (StepType type : types) t[type] = type;
    };
    auto sets = [&](std::initializer_list<ModeLeft> pairs) {
      for (const ModeLeft& p : pairs) t[p.type] = p.mode;
    };
    sets({{kStepOpenDocument, kStepNone}});  // a new document starts without a tool
    own({kStepComplete, kStepModelSettings, kStepMaterialSettings});
    // Selection and transforms: the select and range tools' presses keep their tool's mode.
    own({kStepSelectTool, kStepRangeSelectTool, kStepMoveDrag, kStepRotateDrag, kStepScaleDrag});
    sets({{kStepSelectClick, kStepSelectTool},
          {kStepRangeSelectDrag, kStepRangeSelectTool},
          {kStepMoveCommand, kStepMoveDrag},
          {kStepRotateCommand, kStepRotateDrag},
          {kStepScaleCommand, kStepScaleDrag}});
    // Primitives: the command and the create leave the move tool; each group's command, drag
    // and fields leave that group's tool.
    for (const PrimitiveFamily& f : kPrimitiveFamilies) {
      const ToolMode moveTool = f.m_toolCodes[kPrimitiveMoveGroup];
      sets({{f.m_command, moveTool}, {f.m_createStep, moveTool}});
      for (int g = 0; g < 3; ++g) {
        t[f.m_buttonSteps[g]] = f.m_toolCodes[g];
        for (StepType type : GroupSteps(f, g)) t[type] = f.m_toolCodes[g];
      }
      // No step records the division tool, but a step of a tool's code leaves that tool.
      own({f.m_toolCodes[kPrimitiveDivisionGroup]});
    }
    sets({{kStepPlaneOrientation, kStepPlaneMove}});
    // Face tools, painting, deletion and flipping.
    own({kStepLineClick, kStepTriangleClick, kStepQuadClick, kStepPaintClick, kStepDeleteFaceClick, kStepFlipClick});
    sets({{kStepPolygonCommand, kStepQuadClick},
          {kStepLineCommand, kStepLineClick},
          {kStepTriangleCommand, kStepTriangleClick},
          {kStepQuadCommand, kStepQuadClick},
          {kStepPaintCommand, kStepPaintClick},
          {kStepPaintClickedCommand, kStepPaintClick},
          {kStepDeleteFaceCommand, kStepDeleteFaceClick},
          {kStepFlipCommand, kStepFlipClick}});
    // Mesh edits.
    own({kStepDoubleSidedTool, kStepWeldTool, kStepFaceFromLineDrag, kStepExtrudeRegionDrag, kStepExtrudeEachDrag,
         kStepBevelDrag, kStepMirrorTool, kStepFreezeTool, kStepTriangulateQuadClick, kStepSwapDiagonalClick,
         kStepDeleteDiagonalClick, kStepDiagonalVertexClick, kStepKnifeDrag, kStepBeltCutClick,
         kStepBoundaryDeleteClick});
    sets({{kStepFaceFromLineCommand, kStepFaceFromLineDrag},
          {kStepExtrudeCommand, kStepExtrudeRegionDrag},
          {kStepExtrudeRegionCommand, kStepExtrudeRegionDrag},
          {kStepExtrudeEachCommand, kStepExtrudeEachDrag},
          {kStepBevelCommand, kStepBevelDrag},
          {kStepDiagonalCommand, kStepTriangulateQuadClick},
          {kStepTriangulateQuadCommand, kStepTriangulateQuadClick},
          {kStepSwapDiagonalCommand, kStepSwapDiagonalClick},
          {kStepDeleteDiagonalCommand, kStepDeleteDiagonalClick},
          {kStepDiagonalVertexCommand, kStepDiagonalVertexClick},
          {kStepKnifeCommand, kStepKnifeDrag},
          {kStepKnifeCutCommand, kStepKnifeDrag},
          {kStepBeltCutCommand, kStepBeltCutClick},
          {kStepBoundaryDeleteCommand, kStepBoundaryDeleteClick}});
    // UV mapping: the command leaves the move tool; each radio, drag and field its group's.
    own({kStepUVMoveDrag, kStepUVRotateDrag, kStepUVSizeDrag});
    sets({{kStepUVCommand, kStepUVMoveDrag},
          {kStepUVMoveCommand, kStepUVMoveDrag},
          {kStepUVRotateCommand, kStepUVRotateDrag},
          {kStepUVSizeCommand, kStepUVSizeDrag},
          {kStepUVPositionX, kStepUVMoveDrag},
          {kStepUVPositionY, kStepUVMoveDrag},
          {kStepUVPositionZ, kStepUVMoveDrag},
          {kStepUVRotationX, kStepUVRotateDrag},
          {kStepUVRotationY, kStepUVRotateDrag},
          {kStepUVRotationZ, kStepUVRotateDrag},
          {kStepUVSizeX, kStepUVSizeDrag},
          {kStepUVSizeZ, kStepUVSizeDrag}});
    return t;
  }();
  return table;
}

// The steps whose own selection snapshot names what their undo gives back.
bool IsSelectionFirst(StepType type) {
  switch (type) {
    case kStepCut: case kStepShowHiddenFaces: case kStepTriangulateQuadClick: case kStepSwapDiagonalClick:
    case kStepDeleteDiagonalClick: case kStepDiagonalVertexClick: case kStepTriangulateSelected:
      return true;
    default:
      return false;
  }
}

// Steps that record the selection they act on and then clear it: what they leave selected is
// nothing, whatever their snapshot holds (for some of them it is their undo data).
bool LeavesNothingSelected(StepType type) {
  switch (type) {
    case kStepCut: case kStepFaceFromLineDrag: case kStepExtrudeRegionDrag: case kStepExtrudeEachDrag:
    case kStepBevelDrag: case kStepDiagonalVertexClick: case kStepTriangulateSelected: case kStepBeltCutClick:
    case kStepBoundaryDeleteClick:
      return true;
    default:
      return false;
  }
}

// Selection-first steps whose snapshot is not the selection the user had before them.
bool SelectsOnlyForItsUndo(StepType type) {
  return type == kStepShowHiddenFaces || type == kStepTriangulateQuadClick || type == kStepSwapDiagonalClick ||
         type == kStepDeleteDiagonalClick || type == kStepDiagonalVertexClick;
}

// The selection the current step left.
void RestoreSelectionLeftByCurrentStep(CCentigrade& s) {
  s.RestoreSelectionFromStep();
  if (IsIndex(s.m_steps, s.m_currentStep) && LeavesNothingSelected(s.m_steps[s.m_currentStep].m_type)) {
    s.ClearSelection();
    s.ClearMarks();
  }
}

bool IsSubdivisionLevel(int level) { return level == 0 || level == 2 || level == 4 || level == 8; }

Panel PanelOfCurrentStep(const CCentigrade& s) {
  if (!IsIndex(s.m_steps, s.m_currentStep)) return kPanelNone;
  const Panel panel = s.m_steps[s.m_currentStep].m_panel;
  return IsPanelNumber(PanelNumber(panel)) ? panel : kPanelNone;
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

// Returns whether the revert gave the centre back from the step's own data.
bool RevertStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule) {
  return rule.family && rule.family(s, u, rule);
}

// A click in the view that made the hit model current keeps the model that was current
// before it in its text (after the model, for a face from an edge); older steps keep none,
// and the model their revert chose stays current.
void RestoreModelCurrentBeforeClick(CCentigrade& s, const UndoneStep& u) {
  CString text;
  switch (u.type) {
    case kStepSelectClick: case kStepPaintClick: case kStepDeleteFaceClick: case kStepFlipClick:
    case kStepTriangulateQuadClick: case kStepSwapDiagonalClick: case kStepDeleteDiagonalClick:
    case kStepDiagonalVertexClick: case kStepBeltCutClick: case kStepBoundaryDeleteClick:
      text = u.text;
      break;
    case kStepFaceFromLineDrag: {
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
void ForgetDataKeptInStepBefore(CCentigrade& s, StepType type) {
  const bool extrude = type == kStepExtrudeRegionDrag || type == kStepExtrudeEachDrag || type == kStepBevelDrag;
  const bool belt = type == kStepBeltCutClick || type == kStepBoundaryDeleteClick;
  if ((!extrude && !belt) || !IsIndex(s.m_steps, s.m_currentStep)) return;
  COperation& before = s.m_steps[s.m_currentStep];
  if (before.m_type != type && before.m_type != CommandStepOfTool(type)) return;
  before.m_undoIndices.clear();
  before.m_undoIndexLists.clear();
  if (belt) before.m_param1 = 0;
}

// The paste, the weld and the mirror copies keep the centre from before them after the one
// they left (fields 3 to 5 of their second text).
bool CentreBeforeKeptInStep(const UndoneStep& u, CVector& out) {
  if (u.type != kStepPaste && u.type != kStepWeldSelected && !(u.type >= kStepMirrorXY && u.type <= kStepMirrorZX))
    return false;
  const std::vector<CString> fields = Fields(u.text2);
  if (fields.size() < 6) return false;
  out = CVector(kestrin::ParseFieldFloat(fields[3]), kestrin::ParseFieldFloat(fields[4]),
                kestrin::ParseFieldFloat(fields[5]));
  return true;
}

Panel UndoCurrentStep(CCentigrade& s) {
  const int count = static_cast<int>(s.m_steps.size());
  if (count < 2 || s.m_currentStep < 1 || s.m_currentStep >= count) return PanelOfCurrentStep(s);

  const COperation& step = s.m_steps[s.m_currentStep];
  const UndoneStep u{step.m_type, step.m_param1, step.m_param2, step.m_param3, step.m_text, step.m_text2,
                     step.m_undoIndices};
  // A step that never moved the centre leaves it as it is, and one that never changed the
  // marks leaves them too.
  const bool keepCentre = !MovesCentre(s.m_steps, s.m_currentStep);
  const CVector centreBefore = s.m_position;
  std::optional<SavedMarks> marksBefore;
  if (KeepsMarks(s.m_steps, s.m_currentStep)) marksBefore.emplace(s);

  if (IsSelectionFirst(u.type)) {
    s.RestoreSelectionFromStep();
    --s.m_currentStep;
  } else {
    --s.m_currentStep;
    RestoreSelectionLeftByCurrentStep(s);
  }
  // The tool in force before the undone step, so that its gizmo shows for the selection given
  // back and its drags and clicks act again.
  s.m_toolMode = ToolModeLeftBy(s.m_steps, s.m_currentStep);
  RefreshSelectionMarks(s);

  const auto& table = RevertTable();
  const auto it = table.find(u.type);
  bool centreGiven = false;
  if (it != table.end()) {
    if (it->second.toolMode != kNoRevertToolMode) s.m_toolMode = it->second.toolMode;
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

ToolMode RevertToolMode(StepType type) {
  const auto& table = RevertTable();
  const auto it = table.find(type);
  return it != table.end() ? it->second.toolMode : kNoRevertToolMode;
}

ToolMode ToolModeLeftBy(const std::vector<COperation>& steps, int last) {
  const std::map<StepType, ToolMode>& table = ModeLeftTable();
  for (int j = std::min(last, static_cast<int>(steps.size()) - 1); j >= 0; --j) {
    const auto it = table.find(steps[j].m_type);
    if (it != table.end()) return it->second;
  }
  return kStepNone;
}

}  // namespace undo

using namespace undo;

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

Panel CCentigrade::UndoStep() {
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
        if (model.IsVertexIndex(v)) model.m_vertices[v].m_isSelected = true;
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
