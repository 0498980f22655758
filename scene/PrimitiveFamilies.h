#pragma once
// The six primitive families, in panel order (plane to ring), and everything the program tells
// them apart by: their codes and steps, their tool command's button, texts, start values and
// pressed ranges, their panel's captions and height, their division bounds and which size each
// drag handle drives. The tool commands, the panels and the frame, the view's drags and their
// drawing, the generators' bounds, the preview and undo read these from here, so none of them can
// differ from one place to the next. A family is named elsewhere only by what is its own: its
// command's id and icon, its panel's class name, its generator (in a switch the compiler checks
// for every kind), the plane's orientation radios and the ring's size pair.
#include "scene/Panels.h"
#include "scene/StepTypes.h"

enum class PrimitiveKind { None, Plane, Box, Sphere, Cylinder, Cone, Ring };

// One family. Its three groups are, in this order, moving, sizing and dividing.
struct PrimitiveFamily {
  PrimitiveKind m_kind;
  Panel m_panel;
  StepType m_command;         // the command that opens the family's panel
  ToolMode m_toolCodes[3];    // the tool mode each group sets: the move and size drags, the division tool
  StepType m_buttonSteps[3];  // the move, size and division buttons' steps
  StepType m_createStep;
  StepType m_fieldSteps[3][3];  // the typed steps, [group][axis]; kStepNone where the panel has no field

  // The tool command: its button on the tools bar (separators counted), its caption and its
  // prompt (status text, a line feed, the tooltip), UTF-8.
  int m_toolButton;
  const char* m_caption;
  const char* m_prompt;
  // The divisions and size the command starts the primitive with (x, y, z).
  float m_startDivisions[3];
  float m_startSize[3];
  // The tool modes for which the command's button shows pressed: one range, or two where a code
  // inside the family's span belongs to none of its steps ({kStepNone, kStepNone}: no second).
  ToolMode m_pressed[2][2];

  // The panel: its create button's caption, the labels of its size fields (null: no label) and
  // its height in dialog units.
  const char* m_createCaption;
  const char* m_sizeLabels[3];
  int m_panelHeight;

  // The least count of each division axis, and one largest count for every axis that keeps the
  // primitive under a million vertices: plane 999 x 999 vertices, box 998786 at 408 per side,
  // sphere 1000 x 999, cylinder 1000 x 999 + 2, cone 999 x 999 + 2, ring 999 x 999.
  int m_divisionMinimum[3];
  int m_divisionMaximum;
  // Which size axis each drag handle (X, Y, Z) drives in the size drag.
  int m_sizeAxesOfHandles[3];
};

inline constexpr int kPrimitiveMoveGroup = 0, kPrimitiveSizeGroup = 1, kPrimitiveDivisionGroup = 2;

inline constexpr PrimitiveFamily kPrimitiveFamilies[6] = {
    {PrimitiveKind::Plane,
     kPanelPlane,
     kStepPlaneCommand,
     {kStepPlaneMove, kStepPlaneSize, kStepPlaneDivide},
     {kStepPlaneMoveCommand, kStepPlaneSizeCommand, kStepPlaneDivisionCommand},
     kStepPlaneCreate,
     {{kStepPlaneMoveX, kStepPlaneMoveY, kStepPlaneMoveZ},
      {kStepPlaneSizeX, kStepPlaneSizeY, kStepNone},
      {kStepPlaneDivisionX, kStepPlaneDivisionY, kStepNone}},
     7, "平面", "平面を作成\n平面作成", {4, 4, 4}, {200, 200, 200},
     {{kStepPlaneCommand, kStepPlaneCreate}, {kStepNone, kStepNone}},
     "平面作成", {"X", "Y", "Z"}, 279,
     {1, 1, 1}, 998, {0, 1, 0}},
    {PrimitiveKind::Box,
     kPanelBox,
     kStepBoxCommand,
     {kStepBoxMove, kStepBoxSize, kStepBoxDivide},
     {kStepBoxMoveCommand, kStepBoxSizeCommand, kStepBoxDivisionCommand},
     kStepBoxCreate,
     {{kStepBoxMoveX, kStepBoxMoveY, kStepBoxMoveZ},
      {kStepBoxSizeX, kStepBoxSizeY, kStepBoxSizeZ},
      {kStepBoxDivisionX, kStepBoxDivisionY, kStepBoxDivisionZ}},
     8, "箱", "立方体の作成\n立方体作成", {1, 1, 1}, {200, 200, 200},
     {{kStepBoxCommand, kStepBoxSizeCommand}, {kStepBoxSize, kStepBoxCreate}},
     "直方体作成", {"X", "Y", "Z"}, 280,
     {1, 1, 1}, 408, {0, 1, 2}},
    {PrimitiveKind::Sphere,
     kPanelSphere,
     kStepSphereCommand,
     {kStepSphereMove, kStepSphereSize, kStepSphereDivide},
     {kStepSphereMoveCommand, kStepSphereSizeCommand, kStepSphereDivisionCommand},
     kStepSphereCreate,
     {{kStepSphereMoveX, kStepSphereMoveY, kStepSphereMoveZ},
      {kStepSphereSizeX, kStepNone, kStepNone},
      {kStepSphereDivisionX, kStepSphereDivisionY, kStepNone}},
     9, "球", "球の作成\n球作成", {8, 8, 0}, {200, 200, 200},
     {{kStepSphereCommand, kStepSphereCreate}, {kStepNone, kStepNone}},
     "球作成", {nullptr, nullptr, nullptr}, 280,
     {3, 2, 1}, 999, {0, 0, 0}},
    {PrimitiveKind::Cylinder,
     kPanelCylinder,
     kStepCylinderCommand,
     {kStepCylinderMove, kStepCylinderSize, kStepCylinderDivide},
     {kStepCylinderMoveCommand, kStepCylinderSizeCommand, kStepCylinderDivisionCommand},
     kStepCylinderCreate,
     {{kStepCylinderMoveX, kStepCylinderMoveY, kStepCylinderMoveZ},
      {kStepCylinderSizeX, kStepCylinderSizeY, kStepNone},
      {kStepCylinderDivisionX, kStepCylinderDivisionY, kStepNone}},
     10, "円柱", "円柱の作成\n円柱作成", {8, 1, 1}, {200, 200, 200},
     {{kStepCylinderCommand, kStepCylinderCreate}, {kStepNone, kStepNone}},
     "円柱作成", {"X", "Y", "Z"}, 248,
     {3, 1, 1}, 999, {0, 1, 0}},
    {PrimitiveKind::Cone,
     kPanelCone,
     kStepConeCommand,
     {kStepConeMove, kStepConeSize, kStepConeDivide},
     {kStepConeMoveCommand, kStepConeSizeCommand, kStepConeDivisionCommand},
     kStepConeCreate,
     {{kStepConeMoveX, kStepConeMoveY, kStepConeMoveZ},
      {kStepConeSizeX, kStepConeSizeY, kStepNone},
      {kStepConeDivisionX, kStepConeDivisionY, kStepNone}},
     11, "円錐", "円錐の作成\n円錐作成", {8, 1, 1}, {200, 200, 200},
     {{kStepConeCommand, kStepConeCreate}, {kStepNone, kStepNone}},
     "円錐作成", {"X", "Y", "Z"}, 253,
     {3, 1, 1}, 999, {0, 1, 0}},
    {PrimitiveKind::Ring,
     kPanelRing,
     kStepRingCommand,
     {kStepRingMove, kStepRingSize, kStepRingDivide},
     {kStepRingMoveCommand, kStepRingSizeCommand, kStepRingDivisionCommand},
     kStepRingCreate,
     {{kStepRingMoveX, kStepRingMoveY, kStepRingMoveZ},
      {kStepRingSizeX, kStepRingSizeY, kStepNone},
      {kStepRingDivisionX, kStepRingDivisionY, kStepNone}},
     12, "ﾘﾝｸﾞ", "リングの作成\nリング作成", {16, 8, 1}, {200, 100, 200},
     {{kStepRingCommand, kStepRingCreate}, {kStepNone, kStepNone}},
     "リング作成", {"大きさ", "太さ", nullptr}, 264,
     {3, 3, 1}, 999, {0, 1, 0}},
};

// The family whose panel this is; null for any other panel.
const PrimitiveFamily* PrimitiveFamilyOfPanel(Panel panel);
// The family of a kind; null for None.
const PrimitiveFamily* PrimitiveFamilyOfKind(PrimitiveKind kind);
// The family whose move, size or division tool this tool mode is, and that tool's group;
// null (and no group) for any other mode.
const PrimitiveFamily* PrimitiveFamilyOfTool(ToolMode toolMode, int* group = nullptr);
// The primitive whose preview the tool mode shows (any of a family's three tools), else None.
PrimitiveKind PrimitiveKindForTool(ToolMode toolMode);

// The tools whose drag moves or sizes a primitive; the division tools have no drag.
bool IsPrimitiveMoveTool(ToolMode toolMode);
bool IsPrimitiveSizeTool(ToolMode toolMode);
