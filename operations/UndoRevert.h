#pragma once
// Inside undo: what the reverts of the step families share. Undo.cpp holds the table that says
// which family reverts which step type, and the walk around a revert (selection, centre, marks);
// each family's reverts are in a file of their own:
//   UndoLists.cpp       document, clipboard, models and materials
//   UndoTransforms.cpp  selection and transforms
//   UndoPrimitives.cpp  primitive parameters and the UV plane
//   UndoFaceTools.cpp   face tools, painting, deletion and flipping
//   UndoMeshEdits.cpp   mesh edits
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "operations/Undo.h"

namespace undo {

using IndexLists = std::vector<std::vector<int>>;

// ---- reading step numbers and texts (Undo.cpp) ----

int ToInt(float value);
// Splits at every ',' and keeps empty fields ("1,,2," has four).
std::vector<CString> Fields(const CString& text);
// A "%d" text: optional blanks and sign, then at least one digit. False for a text that holds
// no number.
bool ParseIntText(const CString& text, int& out);

template <typename T>
const T* EntryOf(const std::vector<T>& lists, size_t i) {
  return i < lists.size() ? &lists[i] : nullptr;
}

bool IsLive(const CModel& model);
// The current model or material index may be -1 (none) or an existing entry; other values
// from a step are left out.
void SetCurrentModel(CCentigrade& s, int index);
void SetCurrentMaterial(CCentigrade& s, int index);
// After a list was cut, the current indices stay inside it.
void KeepCurrentIndicesInLists(CCentigrade& s);
bool IsSubdivisionLevel(int level);

// ---- cutting a model back (Undo.cpp) ----

void CutFaces(CModel& model, size_t count);
void CutVertices(CModel& model, size_t count);
bool IsValidCornerList(const CModel& model, const std::vector<int>& corners);
void PutCornersBack(CFace& face, const std::vector<int>& corners);
bool SameCorners(const CFace& face, std::initializer_list<int> corners);
void UpdateEveryModelNormals(CCentigrade& s);

// Marks and gizmo visibility for the selection in force, without moving the centre.
void RefreshSelectionMarks(CCentigrade& s);
// Undoes the current step (the chains of face-tool clicks and the knife's begin step).
Panel UndoCurrentStep(CCentigrade& s);
// The tool mode in force once step `last` was done: the one that the last step setting a mode
// left (a new document's 0 when none did).
ToolMode ToolModeLeftBy(const std::vector<COperation>& steps, int last);
// The tool mode the revert of a step type sets whatever the steps before left;
// kNoRevertToolMode for none.
ToolMode RevertToolMode(StepType type);

// ---- the revert of each step type, as data ----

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

// What the revert needs of the undone step once the step list starts to change.
struct UndoneStep {
  StepType type;
  float param1, param2, param3;
  CString text, text2;
  IndexLists undoIndices;
  int p1() const { return ToInt(param1); }
  int p2() const { return ToInt(param2); }
  int p3() const { return ToInt(param3); }
};

// A revert rule without a tool mode of its own: the tool is the one the steps before left.
inline constexpr ToolMode kNoRevertToolMode = StepFromNumber(-1);

struct RevertRule;
// A family's revert of one step; returns whether it gave the centre back from the step's own
// data.
using RevertFamily = bool (*)(CCentigrade& s, const UndoneStep& u, const RevertRule& rule);

struct RevertRule {
  Revert revert = Revert::None;
  ToolMode toolMode = kNoRevertToolMode;
  RevertFamily family = nullptr;
};

bool RevertListStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule);
bool RevertTransformStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule);
bool RevertPrimitiveStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule);
bool RevertFaceToolStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule);
bool RevertMeshEditStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule);

}  // namespace undo
