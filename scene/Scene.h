#pragma once
// The one scene object: everything a document holds, and the view and tool state the
// viewport and the tools share. Reached everywhere through `theScene`.
#include <string>
#include <vector>

#include "scene/Records.h"

class StepLog;

// Red, green, blue bytes of a colour.
struct ColorRef {
  unsigned char red = 0, green = 0, blue = 0;
  bool operator==(const ColorRef&) const = default;
};

// The select panel's modes, the numbers select-mode steps keep in their first value. The
// type is scoped so a bare number does not pass for a mode; the names stay unqualified.
enum class SelectMode : int {
  kSelectNormal = 0,
  kSelectConnected = 1,  // the faces connected to the clicked one
  kSelectBelt = 2,       // a belt of quads
  kSelectObject = 3,     // every face of the clicked model
  kSelectNoRadio = 4,    // no radio of the panel shows it; a click in it selects nothing
};
using enum SelectMode;

// The modes the panel's radios choose, in radio order (the last mode has none).
constexpr bool IsRadioSelectMode(SelectMode mode) { return mode >= kSelectNormal && mode <= kSelectObject; }
// The stored number of a mode, and back; a number outside the modes has none.
constexpr int SelectModeNumber(SelectMode mode) { return static_cast<int>(mode); }
constexpr bool IsSelectModeNumber(int number) {
  return number >= SelectModeNumber(kSelectNormal) && number <= SelectModeNumber(kSelectNoRadio);
}
constexpr SelectMode SelectModeFromNumber(int number) { return static_cast<SelectMode>(number); }

// The gizmo handle a press took: an axis or the free handle (the centre box). The numbers are
// the handles' pick names; an axis's number is also its vector component.
enum class GizmoAxis : int {
  kGizmoNone = -1,
  kGizmoX = 0,
  kGizmoY = 1,
  kGizmoZ = 2,
  kGizmoFree = 3,
};
using enum GizmoAxis;

inline constexpr GizmoAxis kGizmoAxes[3] = {kGizmoX, kGizmoY, kGizmoZ};
constexpr bool IsAxisHandle(GizmoAxis axis) { return axis >= kGizmoX && axis <= kGizmoZ; }
// The component of an axis handle (X 0, Y 1, Z 2), and the pick name of any handle.
constexpr int GizmoAxisNumber(GizmoAxis axis) { return static_cast<int>(axis); }
// The handle a pick name names; none for a name that is no handle's.
constexpr GizmoAxis GizmoAxisFromPickName(unsigned int name) {
  return name <= static_cast<unsigned int>(kGizmoFree) ? static_cast<GizmoAxis>(name) : kGizmoNone;
}

class CCentigrade {
 public:
  CCentigrade();
  CCentigrade(const CCentigrade&) = default;
  CCentigrade& operator=(const CCentigrade&) = default;

  void Reset();
  void ResetCamera();

  // ---- models and materials ----
  void AddModel(const CModel& model) { m_models.push_back(model); }
  void RemoveCurrentModel();
  void UpdateAllNormals();
  void MakeModelNamesUnique();
  void MakeMaterialNamesUnique();
  bool IsDuplicateModelName(const CString& name);
  bool IsDuplicateMaterialName(const CString& name);
  int ModelIndexFromRow(int row) const;
  int MaterialIndexFromRow(int row) const;
  int GetCurrentModelRow() const;
  int GetCurrentMaterialRow() const;
  CModel* GetCurrentModel();
  CString GetCurrentModelName() const;
  CString GetCurrentMaterialName() const;
  // Both write their undo data into the last work step, which the caller has just recorded.
  // `step` is the merge step just recorded (none when nothing was recorded: the merge then
  // keeps no undo data rather than writing into an unrelated step).
  void MergeMaterials(int target, int source, COperation* step);
  void MergeModels(int target, int source, COperation* step);
  // UpdateGLColors for every material, removed ones included (scene/MaterialTexture.cpp).
  void UpdateMaterialColors();

  // ---- primitives and subdivision (operations/Primitives.cpp, operations/Subdivision.cpp) ----
  // Regenerates m_preview from the primitive parameters when the tool mode is a primitive
  // tool; returns whether it did (the renderer then draws the preview's wireframe).
  bool UpdatePrimitivePreview();
  // Freeze the subdivided surface of the current model, or of every live model, into plain
  // quads. `step` is the freeze step just recorded; its undo lists are sized to the model
  // count and filled, and its text keeps the levels before ("%d" of the current model's;
  // every model's, comma-separated, for all models). None: the freeze still happens, without
  // undo data.
  void FreezeCurrentModel(COperation* step);
  void FreezeAllModels(COperation* step);
  // Switches subdivision off for every live model in state 0; `step` (none: no undo data)
  // keeps each such model's old level.
  void UnfreezeAllModels(COperation* step);

  // ---- selection (operations/Selection.cpp) ----
  void ClearSelection();
  void ClearMarks();
  bool IsPrimitiveOrUVTool() const;
  void UpdateGizmoCenter();
  void SelectAll();
  void SelectCurrentModel();
  void SelectCurrentMaterial();

  // ---- transforms (operations/Transforms.cpp) ----
  // Each returns the number of vertices it moved (0 also for the primitive and UV tools).
  int MoveSelection(float dx, float dy, float dz);
  int MoveSelection(const CVector& delta) { return MoveSelection(delta.m_x, delta.m_y, delta.m_z); }
  // `step` is the absolute-move step just recorded; it receives the old positions. None:
  // the vertices still move, without undo data.
  int SetSelectionX(float value, COperation* step);
  int SetSelectionY(float value, COperation* step);
  int SetSelectionZ(float value, COperation* step);
  // Angles in degrees about m_position, or about the pivot a rotation step recorded.
  int RotateSelectionX(float degrees);
  int RotateSelectionY(float degrees);
  int RotateSelectionZ(float degrees);
  int RotateSelectionX(float degrees, const CVector& pivot);
  int RotateSelectionY(float degrees, const CVector& pivot);
  int RotateSelectionZ(float degrees, const CVector& pivot);
  int ScaleSelectionByDrag(float dx, float dy, float dz);
  int ScaleSelectionX(float k);
  int ScaleSelectionY(float k);
  int ScaleSelectionZ(float k);
  CVector ScreenDeltaToWorld(float dx, float dy) const;

  // ---- mesh edits (operations/MeshEdits.cpp) ----
  // `step` is the step just recorded for the edit; its undo lists are sized to the model
  // count and filled per model. None: the edit still happens, without undo data.
  void WeldSelectedVertices(COperation* step);
  void WeldNearVertices(COperation* step);
  void SeparateSelectedVertices(COperation* step);
  void DoubleSideSelected(COperation* step);
  void RemoveBackFacingDuplicates(COperation* step);
  void RemoveOverlappingFaces(COperation* step);
  void HideSelectedFaces();
  void UnhideSelectedFaces();
  void ShowHiddenFaces();
  void FlipSelectedFaces();
  void AddFaceFromEdge(int model, int face, int edge);
  void EndFaceFromEdgeDrag();

  // ---- clipboard and painting (operations/Clipboard.cpp) ----
  // Widens the selection to whole faces and rebuilds m_clipboard from the selected faces of
  // every editable model. Nothing when no kind is selectable. Records nothing, no render.
  void Copy();
  // Copy, then the copied faces are removed (they stay selected); render. Nothing when no
  // kind is selectable.
  void Cut();
  // Appends a new model holding the clipboard (names made unique); the pasted geometry keeps
  // the selection it was copied with. The current model does not change.
  void Paste();
  // The current material on every live, visible, selected face of the visible models; render.
  // Nothing (no render) for an invalid current material.
  void PaintSelectedFaces();
  // Keeps every face's material (0 for a removed face) in `step`, per model; then normals.
  // None: only the normals.
  void SaveFaceMaterialsInStep(COperation* step);

  // ---- mirror copy and diagonals (operations/MirrorDiagonal.cpp) ----
  // Each model gets a mirrored copy of its own selected faces (XY negates z, YZ x, ZX y).
  // `step` (none: no undo data) keeps per model [[face count before]] and [vertex count before].
  void MirrorCopyXY(COperation* step);
  void MirrorCopyYZ(COperation* step);
  void MirrorCopyZX(COperation* step);
  // Splits every selected quad of the editable models into two triangles; `step` keeps the
  // corner list of every face before. Clears the selection and marks; render.
  void TriangulateSelected(COperation* step);

  // ---- polygon tool and knife (operations/PolygonTool.cpp, operations/Knife.cpp) ----
  // The window point (view pixels) on the pointer plane shifted by `offset`; the offset itself
  // when the eye ray is parallel to the plane.
  CVector UnprojectToPointerPlane(const CVector& offset, int x, int y) const;
  // One button-up click of the line, triangle or quad tool: "-1" when refused (nothing
  // changes), else the number "1".."4" of the corner placed. Out: the corner's model (-1 for
  // a free point), its vertex (for a free point the index it gets in the current model) and
  // its position, what the click's step records.
  CString ClickFaceTool(float x, float y, int& model, int& vertex, CVector& position);
  // Adds the last corner to the face under construction and copies the face into `target`.
  void CommitPolygon(const CVector& p, CModel& target, int corner);
  // Copies the face under construction with the corners placed so far into the current model
  // and empties it. Returns the corner count committed (0: nothing was committed); the caller
  // keeps that count in the last click's step for its undo.
  int CommitPartialPolygon();
  // The camera position in model coordinates.
  CVector GetEyePosition() const;
  // The knife's cut along the surface through A, B (on the pointer plane) and E, F (the same
  // window points on the plane through the eye). `step` is the knife's "end" step just
  // recorded; it receives the undo data (none: the cut happens without them).
  void KnifeCut(const CVector& a, const CVector& b, const CVector& e, const CVector& f, COperation* step);

  // ---- extrude and bevel (operations/Extrude.cpp) ----
  // Build the new geometry of every model that takes part and write the undo data into
  // `step`, the step before the tool's own. None: nothing is built.
  void ExtrudeSelectedRegions(COperation* step);
  void ExtrudeEachFace(COperation* step);
  void MoveSelectedFacesAlongNormals(float amount);
  // Some model, whatever its state, has a selected live visible face of at least three corners.
  bool HasSelectedPolygon() const;

  // ---- view (operations/ViewState.cpp, no GL; the drawing in viewport/SceneGL.cpp) ----
  // Brings the view state up to date (the camera's modelview, the tool preview, the pointer
  // plane) and asks the view to draw. Works without a view or GL context.
  void Render();
  // GL: set up a new context (its fixed state and display lists); 0 on success, -1 after a
  // message. `firstContext` resets the scene, as the view's first context does.
  int CreateGLContext(bool firstContext);
  void ReleaseGLContext();
  void ClearBackground();
  // Draws the frame into the current context.
  void DrawScene();
  void DrawRubberBand(int left, int top, int right, int bottom);
  void DrawRubberLine(int x0, int y0, int x1, int y1);

  // ---- picking (viewport/Picking.cpp; the hit rules in operations/PickHits.cpp) ----
  // Finds what the tool can hit at (x, y) (view pixels, y downwards; the rubber band for the
  // range tool) in GL selection mode and applies the click. Needs a current GL context.
  // `log` records this scene's steps: without one, the tools that keep undo data in the step
  // before their own (extrude, bevel, belt cut, boundary delete) change nothing.
  bool Pick(int x, int y, StepLog* log = nullptr);
  // Applies the `count` hit records held in the first `words` words of `buffer` for the
  // tool mode. Records that do not fit or carry other than three names are ignored.
  bool ProcessHits(int count, const unsigned int* buffer, size_t words, StepLog* log = nullptr);

  // ---- document ----
  void Serialize(CArchive& ar);

  // Every model and material, removed ones included.
  void GetModelAndMaterialCounts(int& models, int& materials) const;

  // ---- undo (operations/Undo.cpp and the families' Undo*.cpp) ----
  // Reverts and removes the last step (with the rest of its face or knife drag) and returns
  // the panel of the step that is current afterwards. Nothing with fewer than two steps.
  Panel UndoStep();
  // Every model's selection := the snapshot of the current step.
  void RestoreSelectionFromStep();
  // Takes back one click of the line, triangle or quad tool (and the earlier clicks of its face).
  void UndoFaceToolClick(const CString& text, const CString& text2, int cornerCount);
  // The restores below read the undo data of the last step (the step before it where said).
  void RestoreCutElements();
  void RestoreFaceMaterials();
  void RestoreVertexPositions();
  void RestoreFaceCounts();
  void RestoreWeld();
  void RestoreWeldNear();
  void RestoreSeparate();
  void UndoAddedFaces(int count);
  void RestoreModelsFromStep();
  // Reads the step before the last.
  void RestoreCurrentModelFromStep();

  // ---- work steps ----
  // Fills the selection lists of the last step with every model's current selection.
  void StoreSelectionInStep();
  // Removes step i (0 < i < count), moving the later steps down.
  void EraseStep(int i);

  // ---- fields (in the order the scene declares them) ----
  void* m_hWnd = nullptr;   // the 3D view that owns the GL context
  void* m_hGLRC = nullptr;  // GL rendering context
  std::vector<CModel> m_models;
  std::vector<CMaterial> m_materials;
  float m_viewWidth = 0, m_viewHeight = 0;
  // Device pixels per logical pixel of the 3D view (2 on a 2x screen). The view's size, its
  // clicks and its drawing are in device pixels; drags, dot sizes, line widths and the click
  // tolerance are logical pixels scaled by this, so a 2x screen looks and behaves like a 1x one.
  float m_pixelRatio = 1.0f;
  int m_currentModel = 0;
  int m_currentMaterial = 0;
  CModel m_clipboard;
  int m_reserved1 = 0;
  bool m_reserved2 = false;
  ColorRef m_backgroundColor{30, 65, 90};
  bool m_hasHiddenFaces = false;
  float m_viewAngle = 30;
  float m_zoom = 100;
  int m_currentStep = 0;
  std::vector<COperation> m_steps;
  int m_planeOrientation = 0;  // 0 XZ, 1 YX, 2 ZY
  std::vector<FaceToolClick> m_clicks;
  int m_verticesPerFace = 4;
  float m_modelview[16] = {};
  CAnimation m_camera;
  CVector m_divisions{1, 1, 1};
  CVector m_scale{200, 200, 200};
  CVector m_rotation;
  CModel m_preview;
  CModel m_polygon;
  CModel m_pointerPlane;
  bool m_smoothShading = true;
  int m_reserved3 = 0;
  ToolMode m_toolMode = kStepNone;
  SelectMode m_selectMode = kSelectNormal;
  bool m_showVertices = true, m_showEdges = true, m_showFaces = true, m_showAxis = true, m_showGrid = true;
  CVector m_position;
  bool m_gizmoVisible = false;
  GizmoAxis m_gizmoAxis = kGizmoNone;
  bool m_verticesSelectable = true, m_edgesSelectable = true, m_facesSelectable = true;
  int m_rubberBand[4] = {0, 0, 0, 0};
  bool m_shiftDown = false;
  bool m_selectionFixed = false;
  int m_pickedIndex = -1;
  int m_pickedOldMaterial = 0;
  int m_knifeLine[4] = {-1, -1, -1, -1};
};

extern CCentigrade theScene;

// The message shown when a name is already taken (UTF-8; shown as CP932 through the host).
extern const char* const kDuplicateNameMessage;
