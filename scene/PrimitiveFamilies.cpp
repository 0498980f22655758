/*
 * Looks up one of the six entries of kPrimitiveFamilies by panel, kind or tool mode, scanning them
 * in order and returning the first match, or null when none matches. The move and size tests are
 * built on the tool lookup's group index.
 */
#include "scene/PrimitiveFamilies.h"

const PrimitiveFamily* PrimitiveFamilyOfPanel(Panel panel) {
  for (const PrimitiveFamily& family : kPrimitiveFamilies)
    if (family.m_panel == panel) return &family;
  return nullptr;
}

const PrimitiveFamily* PrimitiveFamilyOfKind(PrimitiveKind kind) {
  for (const PrimitiveFamily& family : kPrimitiveFamilies)
    if (family.m_kind == kind) return &family;
  return nullptr;
}

// Checks each family's three tool codes; group is written only on a match, so on null the caller's
// value stays as it was.
const PrimitiveFamily* PrimitiveFamilyOfTool(ToolMode toolMode, int* group) {
  for (const PrimitiveFamily& family : kPrimitiveFamilies)
    for (int g = 0; g < 3; ++g)
      if (family.m_toolCodes[g] == toolMode) {
        if (group) *group = g;
        return &family;
      }
  return nullptr;
}

PrimitiveKind PrimitiveKindForTool(ToolMode toolMode) {
  const PrimitiveFamily* family = PrimitiveFamilyOfTool(toolMode);
  return family ? family->m_kind : PrimitiveKind::None;
}

namespace {
bool IsPrimitiveToolOfGroup(ToolMode toolMode, int group) {
  int g = -1;
  // The group is compared only after a match, because the && stops first on null.
  return PrimitiveFamilyOfTool(toolMode, &g) && g == group;
}
}  // namespace

bool IsPrimitiveMoveTool(ToolMode toolMode) { return IsPrimitiveToolOfGroup(toolMode, kPrimitiveMoveGroup); }

bool IsPrimitiveSizeTool(ToolMode toolMode) { return IsPrimitiveToolOfGroup(toolMode, kPrimitiveSizeGroup); }
