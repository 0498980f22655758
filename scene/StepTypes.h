#pragma once
// The work-step types, which are also the tool modes: a tool command, a panel choice or a view
// press sets CCentigrade::m_toolMode to a code and records a step (a command's or a radio's
// step has a code of its own next to the mode it sets), and undo sets the tool mode back to the
// one the step now current left. Documents store these numbers, and each has its instruction
// text (StepTextTable.inc). The type is scoped so a bare number does not pass for a code; the
// names stay unqualified through the using-declaration below.

#include <iosfwd>

enum class StepType : int {
  // Document, clipboard, models and materials.
  kStepNone = 0,          // no step; a new document's tool mode
  kStepOpenDocument = 1,  // the first step of every document
  kStepImport = 2,        // an MQO or FBX file added
  kStepComplete = 3,      // the complete command
  kStepCut = 14,
  kStepCopy = 15,
  kStepPaste = 16,
  kStepModelSettings = 27,
  kStepModelListClick = 28,  // a row, the eye or the key
  kStepModelAdd = 29,
  kStepModelDuplicate = 30,
  kStepModelDelete = 31,
  kStepModelMerge = 32,
  kStepModelName = 43,
  kStepSmoothingAngle = 44,
  kStepSubdivisionNone = 45,  // 45..48: levels 0, 2, 4, 8
  kStepSubdivision2 = 46,
  kStepSubdivision4 = 47,
  kStepSubdivision8 = 48,
  kStepMaterialSettings = 59,
  kStepMaterialListClick = 60,
  kStepMaterialAdd = 61,
  kStepMaterialDuplicate = 62,
  kStepMaterialMerge = 63,
  kStepMaterialName = 74,
  kStepMaterialRedSlider = 75,  // 75..83: a slider moved
  kStepMaterialGreenSlider = 76,
  kStepMaterialBlueSlider = 77,
  kStepMaterialOpacitySlider = 78,
  kStepMaterialDiffuseSlider = 79,
  kStepMaterialEmissionSlider = 80,
  kStepMaterialSpecularSlider = 81,
  kStepMaterialPowerSlider = 82,
  kStepMaterialAmbientSlider = 83,
  kStepMaterialRedField = 84,  // 84..92: the same values typed
  kStepMaterialGreenField = 85,
  kStepMaterialBlueField = 86,
  kStepMaterialOpacityField = 87,
  kStepMaterialDiffuseField = 88,
  kStepMaterialEmissionField = 89,
  kStepMaterialSpecularField = 90,
  kStepMaterialPowerField = 91,
  kStepMaterialAmbientField = 92,
  kStepTextureFile = 93,
  kStepTextureName = 94,

  // Selection and transforms.
  kStepSelectTool = 105,
  kStepSelectClick = 106,
  kStepSelectNormal = 107,  // 107..110: the select modes 0..3
  kStepSelectConnected = 108,
  kStepSelectBelt = 109,
  kStepSelectObject = 110,
  kStepSelectAll = 111,
  kStepSelectNone = 112,
  kStepSelectModel = 113,
  kStepSelectMaterial = 114,
  kStepHideFaces = 115,
  kStepShowHiddenFaces = 116,
  kStepFixFaces = 117,
  kStepUnfixFaces = 118,
  kStepRangeSelectTool = 129,
  kStepRangeSelectDrag = 130,
  kStepMoveCommand = 141,
  kStepMoveDrag = 142,
  kStepMoveRelativeX = 143,
  kStepMoveRelativeY = 144,
  kStepMoveRelativeZ = 145,
  kStepMoveAbsoluteX = 146,
  kStepMoveAbsoluteY = 147,
  kStepMoveAbsoluteZ = 148,
  kStepRotateCommand = 159,
  kStepRotateDrag = 160,
  kStepRotateX = 161,
  kStepRotateY = 162,
  kStepRotateZ = 163,
  kStepRotateReserved1 = 164,  // 164..166: rotate-tool codes no action sets or records; the
  kStepRotateReserved2 = 165,  // rotate button shows pressed for them
  kStepRotateReserved3 = 166,
  kStepScaleCommand = 177,
  kStepScaleDrag = 178,  // also the scale panel's typed factors
  kStepScaleReserved1 = 179,  // 179..184: scale-tool codes no action sets or records; the scale
  kStepScaleReserved2 = 180,  // button shows pressed for them
  kStepScaleReserved3 = 181,
  kStepScaleReserved4 = 182,
  kStepScaleReserved5 = 183,
  kStepScaleReserved6 = 184,

  // Primitives, family by family: the command; moving, sizing and dividing (a command, the
  // drag or whole-vector entry, then one step per typed field); creating.
  kStepPlaneCommand = 195,
  kStepPlaneMoveCommand = 196,
  kStepPlaneMove = 198,
  kStepPlaneMoveX = 199,
  kStepPlaneMoveY = 200,
  kStepPlaneMoveZ = 201,
  kStepPlaneSizeCommand = 202,
  kStepPlaneSize = 203,
  kStepPlaneSizeX = 204,
  kStepPlaneSizeY = 205,
  kStepPlaneDivisionCommand = 206,
  kStepPlaneDivide = 207,
  kStepPlaneDivisionX = 208,
  kStepPlaneDivisionY = 209,
  kStepPlaneOrientation = 210,
  kStepPlaneCreate = 211,
  kStepBoxCommand = 222,
  kStepBoxMoveCommand = 223,
  kStepBoxMove = 225,
  kStepBoxMoveX = 226,
  kStepBoxMoveY = 227,
  kStepBoxMoveZ = 228,
  kStepBoxSizeCommand = 229,
  kStepBoxSize = 231,
  kStepBoxSizeX = 232,
  kStepBoxSizeY = 233,
  kStepBoxSizeZ = 234,
  kStepBoxDivisionCommand = 235,
  kStepBoxDivide = 236,
  kStepBoxDivisionX = 237,
  kStepBoxDivisionY = 238,
  kStepBoxDivisionZ = 239,
  kStepBoxCreate = 240,
  kStepSphereCommand = 251,
  kStepSphereMoveCommand = 252,
  kStepSphereMove = 254,
  kStepSphereMoveX = 255,
  kStepSphereMoveY = 256,
  kStepSphereMoveZ = 257,
  kStepSphereSizeCommand = 258,
  kStepSphereSize = 260,
  kStepSphereSizeX = 261,
  kStepSphereDivisionCommand = 262,
  kStepSphereDivide = 263,
  kStepSphereDivisionX = 264,
  kStepSphereDivisionY = 265,
  kStepSphereCreate = 266,
  kStepCylinderCommand = 277,
  kStepCylinderMoveCommand = 278,
  kStepCylinderMove = 280,
  kStepCylinderMoveX = 281,
  kStepCylinderMoveY = 282,
  kStepCylinderMoveZ = 283,
  kStepCylinderSizeCommand = 284,
  kStepCylinderSize = 286,
  kStepCylinderSizeX = 287,
  kStepCylinderSizeY = 288,
  kStepCylinderDivisionCommand = 289,
  kStepCylinderDivide = 290,
  kStepCylinderDivisionX = 291,
  kStepCylinderDivisionY = 292,
  kStepCylinderCreate = 293,
  kStepConeCommand = 304,
  kStepConeMoveCommand = 305,
  kStepConeMove = 307,
  kStepConeMoveX = 308,
  kStepConeMoveY = 309,
  kStepConeMoveZ = 310,
  kStepConeSizeCommand = 311,
  kStepConeSize = 313,
  kStepConeSizeX = 314,
  kStepConeSizeY = 315,
  kStepConeDivisionCommand = 316,
  kStepConeDivide = 317,
  kStepConeDivisionX = 318,
  kStepConeDivisionY = 319,
  kStepConeCreate = 320,
  kStepRingCommand = 331,
  kStepRingMoveCommand = 332,
  kStepRingMove = 334,
  kStepRingMoveX = 335,
  kStepRingMoveY = 336,
  kStepRingMoveZ = 337,
  kStepRingSizeCommand = 338,
  kStepRingSize = 340,
  kStepRingSizeX = 341,
  kStepRingSizeY = 342,
  kStepRingDivisionCommand = 343,
  kStepRingDivide = 344,
  kStepRingDivisionX = 345,
  kStepRingDivisionY = 346,
  kStepRingCreate = 347,

  // Face tools, painting, deletion and flipping.
  kStepPolygonCommand = 358,
  kStepLineCommand = 359,
  kStepLineClick = 360,
  kStepTriangleCommand = 361,
  kStepTriangleClick = 362,
  kStepQuadCommand = 363,
  kStepQuadClick = 364,
  kStepPolygonBack = 365,
  kStepPaintCommand = 376,
  kStepPaintClickedCommand = 377,
  kStepPaintClick = 378,
  kStepPaintSelectedFaces = 379,
  kStepPaintSelectedModel = 380,
  kStepDeleteFaceCommand = 391,
  kStepDeleteFaceClick = 392,
  kStepFlipCommand = 403,
  kStepFlipClick = 404,
  kStepFlipClickedCommand = 405,
  kStepFlipSelected = 406,
  kStepFlipAll = 407,

  // Mesh edits.
  kStepDoubleSidedTool = 418,
  kStepDoubleSide = 419,
  kStepSingleSide = 420,
  kStepRemoveOverlapping = 421,
  kStepWeldTool = 432,
  kStepWeldSelected = 433,
  kStepWeldNear = 434,
  kStepSeparate = 435,
  kStepFaceFromLineCommand = 446,
  kStepFaceFromLineDrag = 447,
  kStepExtrudeCommand = 458,
  kStepExtrudeRegionCommand = 459,
  kStepExtrudeRegionDrag = 460,
  kStepExtrudeEachCommand = 461,
  kStepExtrudeEachDrag = 462,
  kStepBevelCommand = 463,
  kStepBevelDrag = 464,
  kStepMirrorTool = 475,
  kStepMirrorXY = 476,
  kStepMirrorYZ = 477,
  kStepMirrorZX = 478,
  kStepFreezeTool = 489,
  kStepFreezeCurrent = 490,
  kStepFreezeAll = 491,
  kStepUnfreeze = 492,
  kStepDiagonalCommand = 503,
  kStepTriangulateQuadCommand = 504,
  kStepTriangulateQuadClick = 505,
  kStepSwapDiagonalCommand = 506,
  kStepSwapDiagonalClick = 507,
  kStepDeleteDiagonalCommand = 508,
  kStepDeleteDiagonalClick = 509,
  kStepDiagonalVertexCommand = 510,
  kStepDiagonalVertexClick = 511,
  kStepTriangulateSelected = 512,
  kStepKnifeCommand = 523,
  kStepKnifeCutCommand = 524,
  kStepKnifeDrag = 525,  // a begin step and an end step (second text "end")
  kStepBeltCutCommand = 526,
  kStepBeltCutClick = 527,
  kStepBoundaryDeleteCommand = 528,
  kStepBoundaryDeleteClick = 529,

  // UV mapping.
  kStepUVCommand = 540,
  kStepUVMoveCommand = 542,
  kStepUVMoveDrag = 543,
  kStepUVRotateCommand = 544,
  kStepUVRotateDrag = 545,
  kStepUVSizeCommand = 546,
  kStepUVSizeDrag = 547,
  kStepUVPositionX = 549,
  kStepUVPositionY = 550,
  kStepUVPositionZ = 551,
  kStepUVRotationX = 552,
  kStepUVRotationY = 553,
  kStepUVRotationZ = 554,
  kStepUVSizeX = 555,
  kStepUVSizeZ = 556,

  kLastStepType = kStepUVSizeZ,
};
using enum StepType;

// Tool modes share the step types' codes.
using ToolMode = StepType;

// The stored number of a code, for documents and the instruction-text table.
constexpr int StepNumber(StepType type) { return static_cast<int>(type); }
// A code from its stored number (a document's step, a test's damaged step); the number is kept as
// it stands, known or not.
constexpr StepType StepFromNumber(int number) { return static_cast<StepType>(number); }
// The code after this one, for walks over a range of codes.
constexpr StepType NextStep(StepType type) { return StepFromNumber(StepNumber(type) + 1); }
// Writes the stored number (logs, test messages).
std::ostream& operator<<(std::ostream& out, StepType type);

// The command step recorded before the tools that keep their undo data in the step before
// their own (the extrusions, the bevel and the belt tools); kStepNone for any other tool.
constexpr StepType CommandStepOfTool(StepType tool) {
  switch (tool) {
    case kStepExtrudeRegionDrag: return kStepExtrudeRegionCommand;
    case kStepExtrudeEachDrag: return kStepExtrudeEachCommand;
    case kStepBevelDrag: return kStepBevelCommand;
    case kStepBeltCutClick: return kStepBeltCutCommand;
    case kStepBoundaryDeleteClick: return kStepBoundaryDeleteCommand;
    default: return kStepNone;
  }
}

// The face tools' clicks, which are also their tool modes: each places one corner of a line,
// triangle or quad, and undoing one walks back through the clicks before it.
constexpr bool IsFaceToolClick(StepType type) {
  return type == kStepLineClick || type == kStepTriangleClick || type == kStepQuadClick;
}

// The steps of the select panel's four select modes, in mode order.
inline constexpr StepType kSelectModeSteps[4] = {kStepSelectNormal, kStepSelectConnected, kStepSelectBelt,
                                                 kStepSelectObject};
// The steps of the model panel's subdivision radios, in radio order (levels 0, 2, 4, 8).
inline constexpr StepType kSubdivisionSteps[4] = {kStepSubdivisionNone, kStepSubdivision2, kStepSubdivision4,
                                                  kStepSubdivision8};
// The move and rotate panels' typed steps, per axis X, Y, Z.
inline constexpr StepType kMoveRelativeSteps[3] = {kStepMoveRelativeX, kStepMoveRelativeY, kStepMoveRelativeZ};
inline constexpr StepType kMoveAbsoluteSteps[3] = {kStepMoveAbsoluteX, kStepMoveAbsoluteY, kStepMoveAbsoluteZ};
inline constexpr StepType kRotateAxisSteps[3] = {kStepRotateX, kStepRotateY, kStepRotateZ};
