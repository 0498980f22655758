#pragma once
// The radio panels of the face tools (polygon, paint, flip, double-sided, weld/separate,
// extrude, mirror, diagonal, knife) and of the subdivision freeze, without widgets. Every
// control is one row of a table: the radio's index, the tool mode it sets, what it does and
// the step it records. A radio acts on every click while it is the chosen one, also when it
// was chosen already. Recording goes through the log (which adds the current panel); every
// recorded step marks the document modified.
#include <vector>

#include "scene/StepLog.h"

namespace panels {

// What a radio does, in the order its row gives.
enum class RadioAct {
  PolygonKind,      // commit pending corners if the kind asks for it; tool mode; corners per face; record; render
  SubTool,          // tool mode; record
  RecordOnly,       // record (the tool mode stays)
  PaintSelected,    // record; keep the materials; paint the selection
  PaintModel,       // valid model and material only: record; keep the materials; paint the model; render
  FlipSelected,     // flip the selection; record
  FlipModel,        // valid model only: flip it; render; record
  DoubleSide,       // record; double-side the selection
  SingleSide,       // record; remove back-facing twins
  RemoveOverlaps,   // record; remove overlapping faces
  WeldSelected,     // record; weld; normals; render
  WeldNear,
  Separate,
  MirrorXY,         // record; mirror copy
  MirrorYZ,
  MirrorZX,
  TriangulateAll,   // record; triangulate the selected quads
  FreezeCurrent,    // valid model only: record; freeze the current model; render
  FreezeAll,        // record; freeze every model; render
  UnfreezeAll,      // record; subdivision off for the editable models; render
};

// The three numbers of a radio's step.
enum class StepNumbers {
  Zero,              // 0, 0, 0
  ModelAndCorners,   // current model, corners per face before the click, 0
  Material,          // current material, 0, 0
  Model,             // current model, 0, 0
};

struct RadioControl {
  Panel m_panel;
  int m_control;  // the dialog's control id
  const char* m_text;
  int m_index;     // the value of m_nRadio the radio stands for
  ToolMode m_toolMode;  // kStepNone: the radio sets none
  RadioAct m_act;
  StepType m_step;
  StepNumbers m_numbers;
  // PolygonKind: the click counts at which pending corners become a face first.
  int m_commitMin = 0, m_commitMax = -1;
};

// How a panel chooses its radio each time it is shown.
enum class InitialChoice { First, None, FromDiagonalTool, FromCornersPerFace };

struct RadioPanelSpec {
  Panel m_panel;
  const char* m_className;
  int m_dialog;
  const char* m_caption;  // the group box
  InitialChoice m_initial;
};

// The nine face-tool panels and the freeze panel, in panel order.
const std::vector<RadioPanelSpec>& RadioPanels();
const RadioPanelSpec* RadioPanelSpecFor(Panel panel);
// Every control of those panels, panel by panel in dialog order.
const std::vector<RadioControl>& RadioControls();
std::vector<const RadioControl*> RadioControlsOf(Panel panel);
const RadioControl* RadioControlFor(Panel panel, int index);

// The polygon panel's button that the dialog creates disabled and that never acts.
constexpr int kPolygonBackButton = 1100;
extern const char* const kPolygonBackText;

class RadioPanelActions {
 public:
  explicit RadioPanelActions(CCentigrade& scene = theScene, StepLog& log = theStepLog)
      : m_scene(scene), m_log(log) {}

  // The radio `index` of `panel` was clicked and is the chosen one. Returns the step it
  // recorded (null when none: an invalid model or material, or no such radio).
  COperation* OnRadio(Panel panel, int index);
  // The radio a panel chooses when it is shown; `previous` is the one it had (-1 none).
  int InitialRadio(Panel panel, int previous) const;
  // After an undo: the radio of the sub-tool the tool mode now is, so that the panel shows
  // what the next click or drag does; none where the tool mode is none of the panel's tools.
  // Panels whose radios only act (weld, mirror, ...) and the polygon panel (which follows the
  // corners per face, which undo gives back) choose as when shown.
  int RadioForToolMode(Panel panel, int previous) const;

 private:
  COperation* Record(const RadioControl& control, int cornersBefore);
  void CommitPendingCorners(const RadioControl& control);

  CCentigrade& m_scene;
  StepLog& m_log;
};

}  // namespace panels
