#pragma once
// The command ids of the menus, the toolbars and the keys, by the numbers of the resources
// (the framework's own commands keep the framework's numbers). Here rather than in app/
// because the view commands act on them headless; the lists' context menus name theirs in
// operations/ListActions.h.

enum CommandId : int {
  // The framework's commands.
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_MRU_FILE1 = 57616,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_UNDO = 57643,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
  ID_VIEW_STATUS_BAR = 59393,

  // The frame's and the document's own commands.
  ID_VIEW_WORKSTEP_LIST = 32772,
  ID_SELECTABLE_VERTEX = 32788,
  ID_SELECTABLE_EDGE = 32782,
  ID_SELECTABLE_FACE = 32785,
  ID_VIEW_YAW_MINUS90 = 32791,    // F1
  ID_VIEW_PITCH_PLUS90 = 32790,   // F2
  ID_VIEW_FRONT = 32789,          // F3
  ID_VIEW_YAW_PLUS90 = 32794,     // Shift+F1
  ID_VIEW_PITCH_MINUS90 = 32792,  // Shift+F2
  ID_VIEW_BACK = 32797,           // Shift+F3
  ID_BACKGROUND_COLOR = 32839,
  ID_HELP_CONTENTS = 32805,

  // The tool commands (toolbar 311, and the complete command on toolbar 128).
  ID_TOOL_SELECT = 32774,
  ID_TOOL_RANGE_SELECT = 32781,
  ID_TOOL_MOVE = 32777,
  ID_TOOL_ROTATE = 32779,
  ID_TOOL_SCALE = 32780,
  ID_TOOL_PLANE = 32806,
  ID_TOOL_BOX = 32807,
  ID_TOOL_SPHERE = 32808,
  ID_TOOL_CYLINDER = 32809,
  ID_TOOL_CONE = 32810,
  ID_TOOL_RING = 32811,
  ID_TOOL_POLYGON = 32813,
  ID_TOOL_PAINT = 32799,
  ID_TOOL_DELETE_FACE = 32800,
  ID_TOOL_FLIP = 32783,
  ID_TOOL_DOUBLE_SIDED = 32798,
  ID_TOOL_WELD_SEPARATE = 32815,
  ID_TOOL_FACE_FROM_LINE = 32816,
  ID_TOOL_EXTRUDE = 32817,
  ID_TOOL_MIRROR = 32826,
  ID_TOOL_COMPLETE = 32827,
  ID_TOOL_FREEZE = 32828,
  ID_TOOL_DIAGONAL = 32829,
  ID_TOOL_KNIFE = 32831,
  ID_TOOL_UV_MAPPING = 32832,
};
