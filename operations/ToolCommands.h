#pragma once
// The 25 tool commands as one table: what each sets, which panel it shows, the step it
// records and the tool modes for which its button shows pressed. Here rather than in app/, so
// that a command runs headless as the frame runs it.
#include <functional>
#include <vector>

#include "operations/CommandIds.h"
#include "scene/Records.h"

enum class ToolReset {
  None,
  SelectMode,  // select mode 0
  Gizmo,       // the gizmo centre, after the tool mode
  Primitive,   // divisions, then size
  UVPlane,     // position, rotation and size of the projection plane, before the tool mode
};

enum class ToolStepNumbers {
  Zero,
  OldDivisions,     // the divisions before the command; the text is the size before it
  CurrentModel,     // (current model, 0, 0)
  CurrentMaterial,  // (current material, 0, 0)
};

struct ToolModeRange {
  ToolMode first, last;
};

struct ToolCommand {
  int command;
  int toolbar;          // 128 or 311
  int button;           // index on that toolbar, separators counted
  const char* caption;  // UTF-8
  const char* prompt;   // status-bar text, a line feed, the tooltip (UTF-8)
  ToolMode toolMode;
  ToolReset reset;
  CVector divisions;  // primitives: the divisions and size they start with
  CVector size;
  Panel panel;
  StepType stepType;
  ToolStepNumbers numbers;
  std::vector<ToolModeRange> pressed;
};

const std::vector<ToolCommand>& ToolCommands();
// Whether the tool's button shows pressed for `toolMode`.
bool IsToolPressed(const ToolCommand& tool, ToolMode toolMode);

// Runs a tool command on theScene: sets the tool mode and what the tool resets, has the frame
// show its panel (`showPanel`, which makes it the current panel and renders) and records its
// step through theStepLog. Returns the recorded step.
COperation* RunToolCommand(const ToolCommand& tool, const std::function<void(Panel)>& showPanel);
