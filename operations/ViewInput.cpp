/*
 * Turns mouse, wheel and Shift events into camera moves, tool edits and logged work steps. A press
 * resets the drag state. For most tools it also picks, and on a hit it keeps the position, scale
 * and rotation as text. Each move converts the pointer delta to logical pixels and either moves
 * the camera, zooms, or passes it to LeftDrag, which edits the scene by tool and gizmo axis and
 * adds to m_dragTotal. The release records the finished action through RecordAnyPanel and, when a
 * panel is current, RecordToolPanel. The press must come first, because the release records the
 * totals, start texts and m_pickHit that it sets.
 */
#include "operations/ViewInput.h"

#include <algorithm>
#include <cstdint>

#include "operations/Knife.h"
#include "operations/PolygonTool.h"
#include "operations/Extrude.h"
#include "operations/Transforms.h"
#include "operations/Undo.h"
#include "operations/UvProjection.h"
#include "platform/Host.h"
#include "platform/Numbers.h"
#include "scene/PrimitiveFamilies.h"
#include "scene/StepLog.h"

namespace {

// Drag edits call this on every move, and so does each recorded step, so the document counts as
// changed before the release logs anything.
void MarkModified() { kestrin::CurrentHost().SetModified(true); }

CString Format(const CVector& v) { return kestrin::FormatF3(v.m_x, v.m_y, v.m_z); }

void Add(CVector& to, const CVector& d) {
  to.m_x += d.m_x;
  to.m_y += d.m_y;
  to.m_z += d.m_z;
}

// Axis 0 gives x, 1 gives y, and any other number gives z.
float& Component(CVector& v, int axis) { return axis == 0 ? v.m_x : (axis == 1 ? v.m_y : v.m_z); }

// The tools whose drag changes what their panel's fields show: a primitive's move and size
// drags and the UV plane's three (dividing has no drag).
bool DragChangesToolFields(ToolMode tool) {
  return IsPrimitiveMoveTool(tool) || IsPrimitiveSizeTool(tool) || IsUVTool(tool);
}

// The scale tool's handles drive their own axes (a primitive's size drag reads its family's row).
const int kEachAxis[3] = {0, 1, 2};

}  // namespace

ViewInput::ViewInput(CCentigrade& scene, StepLog& log, ViewInputShell& shell)
    : m_scene(scene), m_log(log), m_shell(shell) {}

// ---- buttons ----

void ViewInput::LButtonDown(int x, int y) {
  m_leftDown = true;
  m_currentModelAtPress = m_scene.m_currentModel;
  m_lastPoint[0] = x;
  m_lastPoint[1] = y;
  m_pickHit = false;
  m_extrudeDeltas.clear();
  // Every press starts the totals from zero; the cases below overwrite them where a tool counts
  // from another base.
  m_dragTotal = CVector();
  CCentigrade& s = m_scene;
  switch (s.m_toolMode) {
    case kStepRangeSelectTool:
      // The band starts as a zero-size rectangle at the press point; drags move only its second
      // corner.
      s.m_rubberBand[0] = s.m_rubberBand[2] = x;
      s.m_rubberBand[1] = s.m_rubberBand[3] = y;
      break;
    case kStepKnifeDrag:
      // The knife starts its line here and keeps its start on the pointer plane (A) in the totals.
      s.m_knifeLine[0] = s.m_knifeLine[2] = x;
      s.m_knifeLine[1] = s.m_knifeLine[3] = y;
      m_dragTotal = s.UnprojectToPointerPlane(CVector(), x, y);
      // The begin step holds the start point; the release records the matching end step.
      Record(kStepKnifeDrag, m_dragTotal.m_x, m_dragTotal.m_y, m_dragTotal.m_z, CString(), "begin");
      break;
    default:
      // A miss leaves m_pickHit false, which makes the pick-based drags and releases do nothing,
      // and it skips MarkModified.
      if (!m_shell.Pick(x, y)) break;
      m_pickHit = true;
      // The release of the UV and primitive drags stores these texts as the values before the
      // drag.
      m_startPosition = Format(s.m_position);
      m_startScale = Format(s.m_scale);
      m_startRotation = Format(s.m_rotation);
      if (s.m_toolMode == kStepSelectTool && s.m_selectMode == kSelectObject) {
        const int row = s.GetCurrentModelRow();
        if (row >= 0) m_shell.ShowCurrentModelRow(row);
      }
      // A scale drag totals the product of its factors, so it starts from 1 on each axis; size
      // tools total the absolute scale, so they start from the current one.
      if (s.m_toolMode == kStepScaleDrag)
        m_dragTotal = CVector(1, 1, 1);
      else if (IsPrimitiveSizeTool(s.m_toolMode) || s.m_toolMode == kStepUVSizeDrag)
        m_dragTotal = CVector(s.m_scale.m_x, s.m_scale.m_y, s.m_scale.m_z);
      MarkModified();
      break;
  }
  s.Render();
}

void ViewInput::RButtonDown(int x, int y) {
  m_lastPoint[0] = x;
  m_lastPoint[1] = y;
  m_rightDown = true;
  m_scene.Render();
}

void ViewInput::RButtonUp() { m_rightDown = false; }

void ViewInput::MButtonDown(int x, int y) {
  m_lastPoint[0] = x;
  m_lastPoint[1] = y;
}

// ---- moves ----

void ViewInput::MouseMove(int x, int y, unsigned int buttons) {
  // A release that went elsewhere (a message box opened by the click) ends the drag here.
  if (!(buttons & kLeftButton)) m_leftDown = false;
  if (!(buttons & kRightButton)) m_rightDown = false;
  // Positions come in device pixels; a drag counts logical pixels, as far as the hand moved.
  const float ratio = m_scene.m_pixelRatio > 0 ? m_scene.m_pixelRatio : 1.0f;
  // Example: with a pixel ratio of 2, a move of 10 device pixels counts as 5; a ratio of zero or
  // less counts as 1.
  const float dx = static_cast<float>(x - m_lastPoint[0]) / ratio;
  const float dy = static_cast<float>(y - m_lastPoint[1]) / ratio;
  CCentigrade& s = m_scene;
  if (!m_leftDown) {
    if (m_rightDown) {
      // A right drag alone orbits: vertical motion feeds the first rotation argument, horizontal
      // motion the second.
      s.m_camera.Rotate(dy, dx, 0);
    } else if (buttons & kMiddleButton) {
      s.m_camera.Translate(dx, -dy, 0);
    } else {
      // With no button held the point still follows the pointer, so a later drag starts from here
      // without a jump, and nothing is rendered.
      m_lastPoint[0] = x;
      m_lastPoint[1] = y;
      return;
    }
  } else if (m_rightDown) {
    // Left and right together zoom by (dx + dy) / 10: dx 20 and dy 10 add 3, and zoom never falls
    // below 1.
    s.m_zoom = std::max(s.m_zoom + (dx + dy) / 10, 1.0f);
  } else {
    LeftDrag(x, y, dx, dy);
    // The panel's fields are refreshed on every move so they show the values the drag is changing.
    if (DragChangesToolFields(s.m_toolMode)) m_shell.RefreshToolFields(s.m_toolMode);
  }
  s.Render();
  m_lastPoint[0] = x;
  m_lastPoint[1] = y;
}

void ViewInput::MoveDrag(float dx, float dy) {
  CCentigrade& s = m_scene;
  // b and c are opposite, and b grows when moving right or up. Example: dx 5 and dy 2 give b 3, so
  // an X handle moves +3 and a Z handle -3.
  const float b = dx - dy, c = dy - dx;
  CVector d;
  switch (s.m_gizmoAxis) {
    case kGizmoX: d = CVector(b, 0, 0); break;
    case kGizmoY: d = CVector(0, b, 0); break;
    case kGizmoZ: d = CVector(0, 0, c); break;
    // dy is negated because the view's y runs downwards.
    case kGizmoFree: d = s.ScreenDeltaToWorld(dx, -dy); break;
    // No handle is grabbed, so nothing moves and no totals change.
    case kGizmoNone: return;
  }
  s.MoveSelection(d);
  // The gizmo centre follows the selection so that the release can store where it ended.
  Add(s.m_position, d);
  Add(m_dragTotal, d);
}

void ViewInput::ScaleDrag(float amount, const int axisOfHandle[3]) {
  const GizmoAxis a = m_scene.m_gizmoAxis;
  if (IsAxisHandle(a)) {
    // axisOfHandle maps the grabbed handle to the component it scales; kEachAxis maps each to
    // itself, while a primitive family's row may map differently.
    const int component = axisOfHandle[GizmoAxisNumber(a)];
    CVector k;
    Component(k, component) = amount;
    m_scene.ScaleSelectionByDrag(k.m_x, k.m_y, k.m_z);
    // The total is a product of factors: two moves of 0.1 on one axis give 1.1 × 1.1 = 1.21.
    Component(m_dragTotal, component) *= 1 + amount;
  } else if (a == kGizmoFree) {
    m_scene.ScaleSelectionByDrag(amount, amount, amount);
    m_dragTotal = m_dragTotal * (1 + amount);
  }
}

void ViewInput::LeftDrag(int x, int y, float dx, float dy) {
  CCentigrade& s = m_scene;
  const float b = dx - dy, c = dy - dx;
  const GizmoAxis a = s.m_gizmoAxis;
  switch (s.m_toolMode) {
    case kStepRangeSelectTool:
      // Only the band's second corner follows; returning here skips MarkModified because the scene
      // itself is unchanged.
      s.m_rubberBand[2] = x;
      s.m_rubberBand[3] = y;
      return;
    case kStepMoveDrag:
      MoveDrag(dx, dy);
      break;
    case kStepRotateDrag:
      if (a == kGizmoX) {
        s.RotateSelectionX(b);
        m_dragTotal.m_x += b;
      } else if (a == kGizmoY) {
        s.RotateSelectionY(b);
        m_dragTotal.m_y += b;
      } else if (a == kGizmoZ) {
        s.RotateSelectionZ(c);
        m_dragTotal.m_z += c;
      } else if (a == kGizmoFree) {
        // The free handle turns about y by the horizontal motion alone.
        s.RotateSelectionY(dx);
        m_dragTotal.m_y += dx;
      }
      break;
    // The amount is b / 100, held at no less than kMinScaleDragFactor - 1 = -0.99. A b of 10
    // scales by 1.1, and a b of -200 gives -2, which is held so the factor stays 0.01.
    case kStepScaleDrag:
      // A fast drag to the left must not flatten or mirror the selection in one move.
      ScaleDrag(std::max(b / 100, kMinScaleDragFactor - 1), kEachAxis);
      break;
    case kStepFaceFromLineDrag:
      // Moves the selection in the screen plane only after a press that hit, then returns before
      // MarkModified.
      if (m_pickHit) {
        const CVector d = s.ScreenDeltaToWorld(dx, -dy);
        s.MoveSelection(d);
        Add(m_dragTotal, d);
      }
      return;
    case kStepExtrudeRegionDrag: case kStepExtrudeEachDrag:
      // Only a press that built the extrusion drags it (a selection of lines alone moves nothing).
      if (!m_pickHit) return;
      // c grows when dragging down or left. Each move's c is also kept in m_extrudeDeltas, which
      // the release stores as the step's text.
      s.MoveSelectedFacesAlongNormals(c);
      m_dragTotal.m_x += c;
      m_extrudeDeltas.push_back(c);
      break;
    case kStepBevelDrag:
      if (!m_pickHit) return;
      // Bevelling acts on the selected faces of every model, then renders at once.
      for (CModel& model : s.m_models) model.BevelSelectedFaces(c);
      s.Render();
      m_dragTotal.m_x += c;
      m_extrudeDeltas.push_back(c);
      break;
    case kStepKnifeDrag:
      // Only the line's end follows the pointer; the cut happens on release.
      s.m_knifeLine[2] = x;
      s.m_knifeLine[3] = y;
      return;
    case kStepUVMoveDrag:
      // UV drags change only the plane's vectors; the render after the move re-projects the UVs.
      if (a == kGizmoX) s.m_position.m_x += b;
      else if (a == kGizmoY) s.m_position.m_y += b;
      else if (a == kGizmoZ) s.m_position.m_z += c;
      else if (a == kGizmoFree) Add(s.m_position, s.ScreenDeltaToWorld(dx, -dy));
      break;
    case kStepUVRotateDrag:
      if (a == kGizmoX) s.m_rotation.m_x += b;
      else if (a == kGizmoY) s.m_rotation.m_y += b;
      else if (a == kGizmoZ) s.m_rotation.m_z += c;
      else if (a == kGizmoFree) s.m_rotation.m_y += dx;
      break;
    case kStepUVSizeDrag:
      if (a == kGizmoX) {
        s.m_scale.m_x += b;
      } else if (a == kGizmoY || a == kGizmoZ) {
        s.m_scale.m_z += b;  // the projection plane's size is x by z
      } else if (a == kGizmoFree) {
        s.m_scale.m_x += b;
        s.m_scale.m_y += b;
        s.m_scale.m_z += b;
      }
      break;
    default:
      // Primitive tools reuse the generic move and scale drags, and the size drag reads its
      // family's handle-to-axis row. Any other tool returns without marking the document modified.
      if (IsPrimitiveMoveTool(s.m_toolMode))
        MoveDrag(dx, dy);
      else if (IsPrimitiveSizeTool(s.m_toolMode))
        ScaleDrag(b, PrimitiveFamilyOfTool(s.m_toolMode)->m_sizeAxesOfHandles);
      else
        return;
      break;
  }
  MarkModified();
}

void ViewInput::MouseWheel(int delta) {
  // Clamping to the 16-bit range bounds a huge delta. One notch of 120 adds 12 to the zoom, and
  // zoom never goes below 1.
  const int notch = std::clamp(delta, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX));
  m_scene.m_zoom = std::max(m_scene.m_zoom + notch / 10.0f, 1.0f);
  m_scene.Render();
}

void ViewInput::ShiftKey(bool down) { m_scene.m_shiftDown = down; }

void ViewInput::FocusLost() { m_scene.m_shiftDown = false; }

// ---- button-up: the step of the finished action ----

CString ViewInput::ModelBeforePress() const { return kestrin::FormatD(m_currentModelAtPress); }

COperation* ViewInput::Record(StepType type, float p1, float p2, float p3, const CString& text, const CString& text2) {
  // The knife's release tests the returned step for null before cutting; the document is marked
  // modified in either case.
  COperation* step = m_log.AddWorkStep(type, p1, p2, p3, text, text2);
  MarkModified();
  return step;
}

COperation* ViewInput::Record(StepType type, const CVector& v, const CString& text) {
  return Record(type, v.m_x, v.m_y, v.m_z, text);
}

void ViewInput::LButtonUp(int x, int y) {
  m_leftDown = false;
  // RecordAnyPanel runs on every release; RecordToolPanel runs only while a tool panel is current.
  RecordAnyPanel(x, y);
  if (m_log.m_currentPanel != kPanelNone) RecordToolPanel(x, y);
  const ToolMode tool = m_scene.m_toolMode;
  if (tool == kStepPaintClick || tool == kStepDeleteFaceClick || tool == kStepFlipClick) m_shell.UpdateAllViews();
  // Normals are recomputed for every model after any release, whatever the tool.
  for (CModel& model : m_scene.m_models) model.UpdateNormals();
  m_scene.Render();
}

// The steps of presses that ran the gizmo update keep the centre they left in their second
// text, so that undoing a later step gives it back exactly.
void ViewInput::RecordAnyPanel(int x, int y) {
  CCentigrade& s = m_scene;
  const float model = static_cast<float>(s.m_currentModel);
  const float picked = static_cast<float>(s.m_pickedIndex);
  switch (s.m_toolMode) {
    case kStepSelectTool:
      // Only a press that hit records. The first number is the select mode, and the texts are the
      // model before the press and the gizmo centre.
      if (m_pickHit)
        Record(kStepSelectClick, static_cast<float>(SelectModeNumber(s.m_selectMode)), 0, 0, ModelBeforePress(),
               Format(s.m_position));
      break;
    case kStepRangeSelectTool:
      // The pick runs again at the release point and only a hit records; the band then collapses
      // to a zero-size rectangle there.
      if (m_shell.Pick(x, y)) Record(kStepRangeSelectDrag, 0, 0, 0, CString(), Format(s.m_position));
      s.m_rubberBand[0] = s.m_rubberBand[2] = x;
      s.m_rubberBand[1] = s.m_rubberBand[3] = y;
      break;
    case kStepDeleteFaceClick:
      if (m_pickHit) Record(kStepDeleteFaceClick, model, picked, 0, ModelBeforePress(), Format(s.m_position));
      break;
    case kStepFaceFromLineDrag:
      if (m_pickHit) {
        // The picked face, then the centre the press gave the gizmo, which the drag left behind.
        Record(kStepFaceFromLineDrag, m_dragTotal.m_x, m_dragTotal.m_y, m_dragTotal.m_z,
               kestrin::FormatD(s.m_currentModel) + "," + ModelBeforePress(),
               kestrin::FormatD(s.m_pickedIndex) + "," + m_startPosition);
        // The drag is ended only after its step holds the totals and texts.
        s.EndFaceFromEdgeDrag();
      }
      break;
    default:
      break;
  }
}

void ViewInput::RecordToolPanel(int x, int y) {
  CCentigrade& s = m_scene;
  const ToolMode tool = s.m_toolMode;
  const float model = static_cast<float>(s.m_currentModel);
  const float picked = static_cast<float>(s.m_pickedIndex);
  switch (tool) {
    case kStepMoveDrag: case kStepScaleDrag:
      // For a scale drag the numbers are the accumulated factors; for a move drag they are the
      // summed offset.
      Record(tool, m_dragTotal.m_x, m_dragTotal.m_y, m_dragTotal.m_z, CString(), Format(s.m_position));
      break;
    case kStepRotateDrag:
      // The pivot goes with the step, so undo turns back about the same point.
      Record(tool, m_dragTotal, FormatPivot(s.m_position));
      break;
    case kStepPaintClick:
      if (m_pickHit)
        Record(kStepPaintClick, model, picked, static_cast<float>(s.m_pickedOldMaterial), ModelBeforePress(),
               Format(s.m_position));
      break;
    case kStepFlipClick:
      if (m_pickHit) Record(kStepFlipClick, model, picked, 0, ModelBeforePress(), Format(s.m_position));
      break;
    case kStepTriangulateQuadClick:
      // Only a pick with a positive index records and refreshes the views.
      if (m_pickHit && s.m_pickedIndex > 0) {
        Record(kStepTriangulateQuadClick, model, 0, 0, ModelBeforePress(), Format(s.m_position));
        m_shell.UpdateAllViews();
      }
      break;
    case kStepSwapDiagonalClick: case kStepDeleteDiagonalClick:
      if (m_pickHit) {
        Record(tool, model, 0, 0, ModelBeforePress(), Format(s.m_position));
        m_shell.UpdateAllViews();
      }
      break;
    case kStepDiagonalVertexClick:
      if (m_pickHit && s.m_pickedIndex > 0) {
        Record(kStepDiagonalVertexClick, model, picked, 0, ModelBeforePress(), Format(s.m_position));
        s.ClearSelection();
        s.ClearMarks();
        m_shell.UpdateAllViews();
      }
      break;
    case kStepLineClick: case kStepTriangleClick: case kStepQuadClick: {
      int clickModel = -1, clickVertex = 0;
      CVector corner;
      const CString number =
          s.ClickFaceTool(static_cast<float>(x), static_cast<float>(y), clickModel, clickVertex, corner);
      if (number != "-1") {
        const CString text = kestrin::FormatD(clickModel) + "," + kestrin::FormatD(clickVertex) + "," +
                             kestrin::FormatD(s.m_verticesPerFace) + "," + kestrin::FormatD(s.m_currentModel);
        Record(tool, corner.m_x, corner.m_y, corner.m_z, text, number);
      }
      break;
    }
    case kStepKnifeDrag: {
      // b is the end point unprojected with a default vector; e and f are the start and end
      // unprojected with the eye position as the first argument.
      const CVector b = s.UnprojectToPointerPlane(CVector(), s.m_knifeLine[2], s.m_knifeLine[3]);
      const CVector eye = s.GetEyePosition();
      const CVector e = s.UnprojectToPointerPlane(eye, s.m_knifeLine[0], s.m_knifeLine[1]);
      const CVector f = s.UnprojectToPointerPlane(eye, s.m_knifeLine[2], s.m_knifeLine[3]);
      // No geometry changes without the step that takes them back.
      if (COperation* step = Record(kStepKnifeDrag, b.m_x, b.m_y, b.m_z, FormatKnifeEyePoints(e, f), "end")) {
        s.KnifeCut(m_dragTotal, b, e, f, step);
        KeepSelectionLeftByAction(s, step);
      }
      // The line collapses to its end whether or not the cut ran.
      s.m_knifeLine[0] = s.m_knifeLine[2];
      s.m_knifeLine[1] = s.m_knifeLine[3];
      m_shell.UpdateAllViews();
      break;
    }
    case kStepExtrudeRegionDrag: case kStepExtrudeEachDrag: case kStepBevelDrag:
      // Records only when the press built the extrusion and a polygon is still selected; the
      // selection and marks are then cleared.
      if (m_pickHit && s.HasSelectedPolygon()) {
        // The drag moved the faces away from where the press centred the gizmo: that centre
        // goes with the step (second text) for undo to give back.
        Record(tool, m_dragTotal.m_x, m_dragTotal.m_y, m_dragTotal.m_z, FormatExtrudeDeltas(m_extrudeDeltas),
               m_startPosition);
        s.ClearSelection();
        s.ClearMarks();
      }
      break;
    case kStepBeltCutClick: case kStepBoundaryDeleteClick:
      if (m_pickHit) {
        Record(tool, 0, 0, 0, ModelBeforePress(), Format(s.m_position));
        s.ClearSelection();
        s.ClearMarks();
        m_shell.UpdateAllViews();
      }
      break;
    case kStepUVMoveDrag:
      // The UV steps store the plane's new vector, with the text kept at the press as the old
      // value.
      Record(kStepUVMoveDrag, s.m_position, m_startPosition);
      break;
    case kStepUVRotateDrag:
      Record(kStepUVRotateDrag, s.m_rotation, m_startRotation);
      break;
    case kStepUVSizeDrag:
      Record(kStepUVSizeDrag, s.m_scale, m_startScale);
      break;
    default:
      // A primitive's move and size drags keep the new vector, and the one before as their text.
      if (IsPrimitiveMoveTool(tool))
        Record(tool, s.m_position, m_startPosition);
      else if (IsPrimitiveSizeTool(tool))
        Record(tool, s.m_scale, m_startScale);
      break;
  }
}
