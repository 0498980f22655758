#pragma once
// The six primitive families' codes, in panel order (plane to ring). The panels, the view's
// drags and their drawing, the preview and undo all read this one table, so a family's codes
// cannot differ from one place to the next.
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
      {kStepPlaneDivisionX, kStepPlaneDivisionY, kStepNone}}},
    {PrimitiveKind::Box,
     kPanelBox,
     kStepBoxCommand,
     {kStepBoxMove, kStepBoxSize, kStepBoxDivide},
     {kStepBoxMoveCommand, kStepBoxSizeCommand, kStepBoxDivisionCommand},
     kStepBoxCreate,
     {{kStepBoxMoveX, kStepBoxMoveY, kStepBoxMoveZ},
      {kStepBoxSizeX, kStepBoxSizeY, kStepBoxSizeZ},
      {kStepBoxDivisionX, kStepBoxDivisionY, kStepBoxDivisionZ}}},
    {PrimitiveKind::Sphere,
     kPanelSphere,
     kStepSphereCommand,
     {kStepSphereMove, kStepSphereSize, kStepSphereDivide},
     {kStepSphereMoveCommand, kStepSphereSizeCommand, kStepSphereDivisionCommand},
     kStepSphereCreate,
     {{kStepSphereMoveX, kStepSphereMoveY, kStepSphereMoveZ},
      {kStepSphereSizeX, kStepNone, kStepNone},
      {kStepSphereDivisionX, kStepSphereDivisionY, kStepNone}}},
    {PrimitiveKind::Cylinder,
     kPanelCylinder,
     kStepCylinderCommand,
     {kStepCylinderMove, kStepCylinderSize, kStepCylinderDivide},
     {kStepCylinderMoveCommand, kStepCylinderSizeCommand, kStepCylinderDivisionCommand},
     kStepCylinderCreate,
     {{kStepCylinderMoveX, kStepCylinderMoveY, kStepCylinderMoveZ},
      {kStepCylinderSizeX, kStepCylinderSizeY, kStepNone},
      {kStepCylinderDivisionX, kStepCylinderDivisionY, kStepNone}}},
    {PrimitiveKind::Cone,
     kPanelCone,
     kStepConeCommand,
     {kStepConeMove, kStepConeSize, kStepConeDivide},
     {kStepConeMoveCommand, kStepConeSizeCommand, kStepConeDivisionCommand},
     kStepConeCreate,
     {{kStepConeMoveX, kStepConeMoveY, kStepConeMoveZ},
      {kStepConeSizeX, kStepConeSizeY, kStepNone},
      {kStepConeDivisionX, kStepConeDivisionY, kStepNone}}},
    {PrimitiveKind::Ring,
     kPanelRing,
     kStepRingCommand,
     {kStepRingMove, kStepRingSize, kStepRingDivide},
     {kStepRingMoveCommand, kStepRingSizeCommand, kStepRingDivisionCommand},
     kStepRingCreate,
     {{kStepRingMoveX, kStepRingMoveY, kStepRingMoveZ},
      {kStepRingSizeX, kStepRingSizeY, kStepNone},
      {kStepRingDivisionX, kStepRingDivisionY, kStepNone}}},
};

// The family whose panel this is; null for any other panel.
const PrimitiveFamily* PrimitiveFamilyOfPanel(Panel panel);
// The family whose move, size or division tool this tool mode is, and that tool's group;
// null (and no group) for any other mode.
const PrimitiveFamily* PrimitiveFamilyOfTool(ToolMode toolMode, int* group = nullptr);
// The primitive whose preview the tool mode shows (any of a family's three tools), else None.
PrimitiveKind PrimitiveKindForTool(ToolMode toolMode);

// The tools whose drag moves or sizes a primitive; the division tools have no drag.
bool IsPrimitiveMoveTool(ToolMode toolMode);
bool IsPrimitiveSizeTool(ToolMode toolMode);
