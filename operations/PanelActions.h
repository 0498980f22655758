#pragma once
// What the primitive, move/rotate/scale and select panels do, without widgets: each call is
// one panel event (a field left with a text, a button or radio clicked). The widgets only read
// their texts, call these and show what comes back, so the panels' rules are tested headless.
// Calls render as the panels do, record their steps through the log (which adds the current
// panel) and mark the document modified whenever they record a step or change the scene.
#include <functional>
#include <string>

#include "operations/Primitives.h"
#include "scene/StepLog.h"

namespace panels {

// What a field shows after its event: `rewrite` says whether the widget replaces its text.
struct FieldResult {
  bool rewrite = false;
  std::string text;
  COperation* step = nullptr;  // the step recorded, if any
};

// ---------------------------------------------------------------------------------------
// The six primitive panels.

// A panel's groups, in the order of the families' columns (scene/PrimitiveFamilies.h).
enum class PrimitiveGroup {
  Position = kPrimitiveMoveGroup,
  Size = kPrimitiveSizeGroup,
  Divisions = kPrimitiveDivisionGroup,
};

class PrimitivePanelActions {
 public:
  explicit PrimitivePanelActions(const PrimitiveFamily& spec, CCentigrade& scene = theScene,
                                 StepLog& log = theStepLog);

  const PrimitiveFamily& Spec() const { return m_spec; }

  // The move, scale and division buttons (group 0, 1, 2): the tool mode and the button's step.
  COperation* OnToolButton(PrimitiveGroup group);
  // Leaving a field of `group` on `axis` with `text`.
  FieldResult OnFieldEdit(PrimitiveGroup group, int axis, const std::string& text);
  // The create button; `modelListChanged` refreshes the model list (may be empty).
  COperation* OnCreate(const std::function<void()>& modelListChanged = {});
  // The plane's orientation radios (0 XZ, 1 YX, 2 ZY), on every click.
  COperation* OnOrientation(int orientation);

  // The texts the fill operations write: "%f" of a position or size component, "%d" of a
  // division count truncated toward zero.
  std::string FieldText(PrimitiveGroup group, int axis) const;
  // The minimum of a size or division field (0 for positions, which have none).
  int Minimum(PrimitiveGroup group, int axis) const;

  // The group's value texts taken before the last edit (and the position by create).
  std::string m_oldPosition, m_oldScale, m_oldDivisions;

 private:
  CVector& GroupVector(PrimitiveGroup group) const;

  const PrimitiveFamily& m_spec;
  CCentigrade& m_scene;
  StepLog& m_log;
};

// ---------------------------------------------------------------------------------------
// Move, rotate and scale panels (no state of their own).

class TransformPanelActions {
 public:
  explicit TransformPanelActions(CCentigrade& scene = theScene, StepLog& log = theStepLog)
      : m_scene(scene), m_log(log) {}

  // Relative move by the field's value on `axis`; the field shows "0" afterwards. Records
  // 143..145 only when a vertex moved.
  FieldResult OnRelativeMove(int axis, const std::string& text);
  // Sets that coordinate of every selected vertex; an empty text does nothing. The field is
  // emptied afterwards. Records 146..148 first and keeps the old positions in it.
  FieldResult OnAbsoluteMove(int axis, const std::string& text);
  // Rotation by the field's degrees about the centre; the field shows "0". Records 161..163
  // with the centre as its text, so that undo turns back about the same point.
  FieldResult OnRotate(int axis, const std::string& text);
  // Scaling by the field's factor (not above 0 counts as 1) about the centre; the field shows
  // "1". Records 178 first (the factor on its axis, 1 on the others, the centre as its text,
  // the old positions as its undo data) when it scales anything by a factor other than 1.
  // Under a primitive or UV tool the factor is added to the size, recorded as that tool's
  // size drag (the new size, the old size as its text).
  FieldResult OnScale(int axis, const std::string& text);
  // A centre field of the rotate or scale panel: that component of the centre. No step, no
  // rewrite.
  FieldResult OnCenter(int axis, const std::string& text);

  // "%f" of a centre component, as the centre fields show it.
  std::string CenterText(int axis) const;

 private:
  CCentigrade& m_scene;
  StepLog& m_log;
};

// ---------------------------------------------------------------------------------------
// Select panel.

enum class SelectCommand { SelectAll, DeselectAll, CurrentModel, CurrentMaterial, Hide, Show, Fix, Unfix };

class SelectPanelActions {
 public:
  explicit SelectPanelActions(CCentigrade& scene = theScene, StepLog& log = theStepLog)
      : m_scene(scene), m_log(log) {}

  // A mode radio (0 normal, 1 connected, 2 belt, 3 by object) clicked while it is the chosen
  // one: records 107..110 with the old mode, then sets the new one. No render.
  COperation* OnSelectMode(SelectMode mode);
  // The eight buttons; each step holds the select mode as its first number.
  COperation* OnCommand(SelectCommand command);

  // The radio index the panel holds for the scene's select mode: the mode for 0..4 (4 has no
  // radio, so none shows chosen), `previous` for any other value.
  int RadioForMode(int previous) const;

 private:
  CCentigrade& m_scene;
  StepLog& m_log;
};

}  // namespace panels
