/*
 * Holds the table of toolbar tool commands and runs one of them. Each row comes from Tool, or from
 * Primitive for the primitive shapes, whose values come from the family's row. ToolCommands builds
 * the table once, and IsToolPressed checks a tool mode against a row's inclusive step ranges.
 * RunToolCommand reads the numbers and text the work step keeps before it changes anything. It
 * then sets the tool mode, resets the scene state the row names, shows the panel and adds the work
 * step to the step log. For the UV tool, that step also gets the plane and UVs that the projection
 * is about to overwrite.
 */
#include "operations/ToolCommands.h"

#include "operations/UvProjection.h"
#include "platform/Numbers.h"
#include "scene/PrimitiveFamilies.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"

namespace {

constexpr ToolReset kNone = ToolReset::None;
constexpr ToolStepNumbers kZero = ToolStepNumbers::Zero;
const CVector kNoVector;

// A plain tool's divisions and size are kNoVector, because RunToolCommand reads them only for
// ToolReset::Primitive rows.
ToolCommand Tool(int command, int toolbar, int button, const char* caption, const char* prompt, ToolMode toolMode,
                 ToolReset reset, Panel panel, StepType stepType, ToolStepNumbers numbers,
                 std::vector<ToolModeRange> pressed) {
  return ToolCommand{command, toolbar, button, caption, prompt, toolMode, reset, kNoVector, kNoVector,
                     panel,   stepType, numbers, std::move(pressed)};
}

// A primitive's command opens its family's panel under the family's move tool; everything else
// it needs is in the family's row.
ToolCommand Primitive(int command, Panel panel) {
  const PrimitiveFamily& f = *PrimitiveFamilyOfPanel(panel);
  std::vector<ToolModeRange> pressed;
  // A family range that starts with kStepNone is skipped, so the pressed list holds only the
  // ranges that are filled in.
  for (const auto& range : f.m_pressed)
    if (range[0] != kStepNone) pressed.push_back({range[0], range[1]});
  // The tool mode is the family's move-group code, and the start divisions and size become the
  // row's values, which the Primitive reset copies into the scene.
  return ToolCommand{command,
                     311,
                     f.m_toolButton,
                     f.m_caption,
                     f.m_prompt,
                     f.m_toolCodes[kPrimitiveMoveGroup],
                     ToolReset::Primitive,
                     CVector(f.m_startDivisions[0], f.m_startDivisions[1], f.m_startDivisions[2]),
                     CVector(f.m_startSize[0], f.m_startSize[1], f.m_startSize[2]),
                     panel,
                     f.m_command,
                     ToolStepNumbers::OldDivisions,
                     std::move(pressed)};
}

// Each pressed entry is an inclusive first..last pair of tool modes. The knife and UV rows have
// several entries, and a single-step pair such as the delete-face row matches one mode only.
// Completion sits on toolbar 128, and every other row here is on 311.
std::vector<ToolCommand> BuildTable() {
  return {
      Tool(ID_TOOL_SELECT, 311, 0, "選択", "選択\n選択", kStepSelectTool, ToolReset::SelectMode, kPanelSelect,
           kStepSelectTool, kZero, {{kStepSelectTool, kStepUnfixFaces}}),
      Tool(ID_TOOL_RANGE_SELECT, 311, 1, "範囲", "範囲選択\n範囲選択", kStepRangeSelectTool, kNone, kPanelRangeSelect,
           kStepRangeSelectTool, kZero, {{kStepRangeSelectTool, kStepRangeSelectDrag}}),
      Tool(ID_TOOL_MOVE, 311, 3, "移動", "選択部を平行移動する\n平行移動", kStepMoveDrag, ToolReset::Gizmo, kPanelMove,
           kStepMoveCommand, kZero, {{kStepMoveCommand, kStepMoveAbsoluteZ}}),
      Tool(ID_TOOL_ROTATE, 311, 4, "回転", "選択部を回転する\n回転", kStepRotateDrag, ToolReset::Gizmo, kPanelRotate,
           kStepRotateCommand, kZero, {{kStepRotateCommand, kStepRotateReserved3}}),
      Tool(ID_TOOL_SCALE, 311, 5, "拡縮", "選択部を拡大・縮小する\nスケーリング", kStepScaleDrag, ToolReset::Gizmo, kPanelScale,
           kStepScaleCommand, kZero, {{kStepScaleCommand, kStepScaleReserved6}}),
      Primitive(ID_TOOL_PLANE, kPanelPlane),
      Primitive(ID_TOOL_BOX, kPanelBox),
      Primitive(ID_TOOL_SPHERE, kPanelSphere),
      Primitive(ID_TOOL_CYLINDER, kPanelCylinder),
      Primitive(ID_TOOL_CONE, kPanelCone),
      Primitive(ID_TOOL_RING, kPanelRing),
      Tool(ID_TOOL_POLYGON, 311, 14, "作成", "ポリゴンの作成\nポリゴン作成", kStepQuadClick, kNone, kPanelPolygon,
           kStepPolygonCommand, ToolStepNumbers::CurrentModel, {{kStepPolygonCommand, kStepPolygonBack}}),
      Tool(ID_TOOL_PAINT, 311, 16, "塗り", "現在の材質で面を塗る\n材質塗り", kStepPaintClick, kNone, kPanelPaint,
           kStepPaintCommand, ToolStepNumbers::CurrentMaterial, {{kStepPaintCommand, kStepPaintSelectedModel}}),
      Tool(ID_TOOL_DELETE_FACE, 311, 17, "削除", "クリックした面を削除する\n面削除", kStepDeleteFaceClick, kNone, kPanelNone,
           kStepDeleteFaceCommand, kZero, {{kStepDeleteFaceClick, kStepDeleteFaceClick}}),
      Tool(ID_TOOL_FLIP, 311, 18, "反転", "面を反転\n反転", kStepFlipClick, kNone, kPanelFlip, kStepFlipCommand, kZero,
           {{kStepFlipCommand, kStepFlipAll}}),
      Tool(ID_TOOL_DOUBLE_SIDED, 311, 19, "両面", "ポリゴンを両面化・片面化\n両面化・片面化", kStepDoubleSidedTool,
           kNone, kPanelDoubleSided, kStepDoubleSidedTool, kZero, {{kStepDoubleSidedTool, kStepRemoveOverlapping}}),
      Tool(ID_TOOL_WELD_SEPARATE, 311, 20, "離合", "頂点を分離・結合\n分離・結合", kStepWeldTool, kNone, kPanelWeldSeparate,
           kStepWeldTool, kZero, {{kStepWeldTool, kStepSeparate}}),
      Tool(ID_TOOL_FACE_FROM_LINE, 311, 21, "面貼", "ラインから面を貼る\n面貼り", kStepFaceFromLineDrag, kNone, kPanelNone,
           kStepFaceFromLineCommand, kZero, {{kStepFaceFromLineDrag, kStepFaceFromLineDrag}}),
      Tool(ID_TOOL_EXTRUDE, 311, 22, "押出", "選択面を押し出し\n押し出し", kStepExtrudeRegionDrag, kNone, kPanelExtrude,
           kStepExtrudeCommand, kZero, {{kStepExtrudeCommand, kStepBevelDrag}}),
      Tool(ID_TOOL_MIRROR, 311, 23, "鏡像", "鏡面で複製\n鏡像", kStepMirrorTool, kNone, kPanelMirror, kStepMirrorTool, kZero,
           {{kStepMirrorTool, kStepMirrorZX}}),
      Tool(ID_TOOL_COMPLETE, 128, 16, "完成", "完成したら最後にクリック\n完成", kStepComplete, kNone, kPanelNone, kStepComplete,
           kZero, {{kStepComplete, kStepComplete}}),
      Tool(ID_TOOL_FREEZE, 311, 24, "凍結", "OpenSubdiv曲面をフリーズ\n曲面フリーズ", kStepFreezeTool, kNone, kPanelFreeze,
           kStepFreezeTool, kZero, {{kStepFreezeTool, kStepUnfreeze}}),
      Tool(ID_TOOL_DIAGONAL, 311, 25, "対角", "対角線を引いて三角形化\n対角線", kStepTriangulateQuadClick, kNone, kPanelDiagonal,
           kStepDiagonalCommand, kZero, {{kStepDiagonalCommand, kStepTriangulateSelected}}),
      Tool(ID_TOOL_KNIFE, 311, 26, "ﾅｲﾌ", "ナイフで分割\nナイフ", kStepKnifeDrag, kNone, kPanelKnife, kStepKnifeCommand, kZero,
           {{kStepKnifeDrag, kStepKnifeDrag},
            {kStepBeltCutClick, kStepBeltCutClick},
            {kStepBoundaryDeleteClick, kStepBoundaryDeleteClick}}),
      Tool(ID_TOOL_UV_MAPPING, 311, 28, "UV", "テクスチャマッピング\nマッピング", kStepUVMoveDrag, ToolReset::UVPlane,
           kPanelUVMapping, kStepUVCommand, kZero,
           {{kStepUVCommand, kStepUVCommand}, {kStepUVMoveCommand, kStepUVSizeDrag}, {kStepUVPositionX, kStepUVSizeZ}}),
  };
}

CString FormatVector(const CVector& v) { return kestrin::FormatF3(v.m_x, v.m_y, v.m_z); }

// The UV tool projects onto the selected faces as soon as it renders, so the command keeps
// what it is about to replace: the plane (position, rotation, size as nine numbers in the
// text) and, per model, the UVs of the selected faces as (face * 4 + corner, u, v, 0) records,
// with the faces that had no UVs listed in the model's undo indices.
struct UVPlaneBefore {
  CString plane;
  std::vector<std::vector<VertexPosition>> uvs;
  std::vector<std::vector<int>> bareFaces;
};

// The uvs and bareFaces lists are sized to m_models, so index m always means model m. A model that
// is not editable keeps two empty lists.
UVPlaneBefore TakeUVPlaneBefore(const CCentigrade& scene) {
  UVPlaneBefore before;
  before.plane = FormatVector(scene.m_position) + "," + FormatVector(scene.m_rotation) + "," +
                 FormatVector(scene.m_scale);
  before.uvs.resize(scene.m_models.size());
  before.bareFaces.resize(scene.m_models.size());
  for (size_t m = 0; m < scene.m_models.size(); ++m) {
    const CModel& model = scene.m_models[m];
    if (!model.IsEditable()) continue;
    for (size_t f = 0; f < model.m_faces.size(); ++f) {
      const CFace& face = model.m_faces[f];
      // Only live, visible, selected faces are kept, because those are the faces the projection
      // rewrites.
      if (!face.IsLiveAndVisible() || !face.m_isSelected) continue;
      if (face.m_uvs.empty()) {
        before.bareFaces[m].push_back(static_cast<int>(f));
        continue;
      }
      // Each face takes four record slots, whatever its corner count. Face 7, corner 2 gives index
      // 30, and a triangle leaves slot f * 4 + 3 unused.
      for (size_t c = 0; c < face.m_uvs.size(); ++c)
        before.uvs[m].push_back(VertexPosition{static_cast<int>(f * 4 + c), face.m_uvs[c].m_u, face.m_uvs[c].m_v, 0});
    }
  }
  return before;
}

}  // namespace

const std::vector<ToolCommand>& ToolCommands() {
  // The table is built on the first call and shared by every later one, so references into it stay
  // valid.
  static const std::vector<ToolCommand> table = BuildTable();
  return table;
}

bool IsToolPressed(const ToolCommand& tool, ToolMode toolMode) {
  // Both ends of a range count: a mode equal to range.first or range.last is pressed.
  for (const ToolModeRange& range : tool.pressed)
    if (toolMode >= range.first && toolMode <= range.last) return true;
  return false;
}

COperation* RunToolCommand(const ToolCommand& tool, const std::function<void(Panel)>& showPanel) {
  CCentigrade& scene = theScene;
  float numbers[3] = {0, 0, 0};
  CString text;
  // These numbers are read before the reset below, so for a primitive the step keeps the divisions
  // and scale that the Primitive reset then overwrites.
  if (tool.numbers == ToolStepNumbers::OldDivisions) {
    numbers[0] = scene.m_divisions.m_x;
    numbers[1] = scene.m_divisions.m_y;
    numbers[2] = scene.m_divisions.m_z;
    // The scale goes into the text as three formatted numbers, beside the divisions in the
    // numbers.
    text = FormatVector(scene.m_scale);
  } else if (tool.numbers == ToolStepNumbers::CurrentModel) {
    // The current model and the current material are each recorded as a float in the first number,
    // and the other two numbers stay 0.
    numbers[0] = static_cast<float>(scene.m_currentModel);
  } else if (tool.numbers == ToolStepNumbers::CurrentMaterial) {
    numbers[0] = static_cast<float>(scene.m_currentMaterial);
  }

  UVPlaneBefore uvBefore;
  // The plane and UVs are taken before the start plane is set. Done after it, the text would
  // record the start plane and not the plane the user had.
  if (tool.reset == ToolReset::UVPlane) {
    uvBefore = TakeUVPlaneBefore(scene);
    // This text replaces any text set above, and it holds nine numbers: position, rotation and
    // size.
    text = uvBefore.plane;
    scene.m_position = kUVPlaneStartPosition;
    scene.m_rotation = kUVPlaneStartRotation;
    scene.m_scale = kUVPlaneStartSize;
  }
  // The tool mode is set before the reset and the panel, so a Gizmo reset and the shown panel
  // already see the new tool.
  scene.m_toolMode = tool.toolMode;
  switch (tool.reset) {
    case ToolReset::SelectMode: scene.m_selectMode = kSelectNormal; break;
    case ToolReset::Gizmo: scene.UpdateGizmoCenter(); break;
    case ToolReset::Primitive:
      scene.m_divisions = tool.divisions;
      scene.m_scale = tool.size;
      break;
    default: break;
  }

  showPanel(tool.panel);
  // The numbers and text are what the step keeps. The step may be null, and then the UV data taken
  // above are dropped with uvBefore.
  COperation* step = theStepLog.AddWorkStep(tool.stepType, numbers[0], numbers[1], numbers[2], text, CString());
  if (step && tool.reset == ToolReset::UVPlane) {
    // The moved lists keep their per-model order, so the undo for model m reads slot m of both
    // lists.
    step->m_undoPositions = std::move(uvBefore.uvs);
    step->m_undoIndices = std::move(uvBefore.bareFaces);
  }
  return step;
}
