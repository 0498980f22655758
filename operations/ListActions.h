#pragma once
// What the display bar, the model list and the material list do, without widgets. Each call
// is one event of a control (a switch pressed, a click on a row at an x, a menu command); the
// widgets only hit-test, call these and show the scene again, so the lists' rules are tested
// headless. Calls record their steps through the log (which adds the current panel) and mark
// the document modified as the lists do; the display bar records nothing.
#include <string>
#include <vector>

#include "scene/StepLog.h"

namespace lists {

// What the lists need of the frame.
class ListShell {
 public:
  virtual ~ListShell() = default;
  // Whether this tool panel is the one shown.
  virtual bool IsPanelShown(Panel panel) const = 0;
  virtual void SwitchPropertyView(Panel panel) = 0;
  // Every view shows the scene again (the lists refill).
  virtual void UpdateAllViews() = 0;
};

// Context menu commands of the model list.
constexpr int kModelSettings = 32820;
constexpr int kModelDuplicate = 32821;
constexpr int kModelAdd = 32822;
constexpr int kModelDelete = 32823;
// Context menu commands of the material list; add and duplicate have ids of their own, apart
// from the tool commands ID_TOOL_KNIFE and ID_TOOL_UV_MAPPING (operations/CommandIds.h).
constexpr int kMaterialSettings = 32830;
constexpr int kMaterialAdd = 32833;
constexpr int kMaterialDuplicate = 32834;

// The model list's state picture: the eye cell ends at x = 23, the key cell at x = 46.
constexpr int kEyeCellRight = 23;
constexpr int kKeyCellRight = 46;

// The longest text (in bytes) a list row shows.
constexpr size_t kMaxListText = 511;

// One row of a list: the entry's index in the scene's list and what the row shows.
struct ListRow {
  int index = 0;
  int state = 0;  // models only: 0..3
  CString text;   // CP932, at most kMaxListText bytes
};

// The rows of the live models and materials, in list order.
std::vector<ListRow> ModelRows(const CCentigrade& scene);
std::vector<ListRow> MaterialRows(const CCentigrade& scene);
// The row that shows the current model or material, -1 when it is not a live entry.
int ModelRowToSelect(const CCentigrade& scene);
int MaterialRowToSelect(const CCentigrade& scene);
// A name as a row shows it: cut to kMaxListText bytes, never inside a two-byte character.
CString ListText(const CString& name);

// The state a click on the eye (visibility) or the key (lock) cell gives.
int StateAfterEyeClick(int state);
int StateAfterKeyClick(int state);

// A material's swatch colour: each component times 255, truncated, its low 8 bits.
ColorRef SwatchColor(const CMaterial& material);

class ModelListActions {
 public:
  explicit ModelListActions(ListShell& shell, CCentigrade& scene = theScene, StepLog& log = theStepLog)
      : m_shell(shell), m_scene(scene), m_log(log) {}

  // `hitRow` is the row under the point (-1 for none), `x` the point's x in the list.
  void OnLButtonDown(int hitRow, int x, bool ctrl);
  void OnLButtonDblClk(int hitRow, int x);
  // The row under a right click becomes current; the widget then shows the menu.
  void OnRButtonDown(int hitRow);
  // Toggles visibility (eye cell) or lock (key cell) of the model at `row`; `oldCurrent` is
  // the current model before the click. Returns whether it toggled.
  bool ToggleStateIcon(int row, int x, int oldCurrent);
  void OnModelCommand(int command);

 private:
  void SelectRow(int hitRow);

  ListShell& m_shell;
  CCentigrade& m_scene;
  StepLog& m_log;
};

class MaterialListActions {
 public:
  explicit MaterialListActions(ListShell& shell, CCentigrade& scene = theScene, StepLog& log = theStepLog)
      : m_shell(shell), m_scene(scene), m_log(log) {}

  // The material at `hitRow` (-1 for none) becomes current; returns the current material's row.
  int SelectFromPoint(int hitRow);
  void OnLButtonDown(int hitRow, bool ctrl);
  void OnMaterialCommand(int command);

 private:
  ListShell& m_shell;
  CCentigrade& m_scene;
  StepLog& m_log;
};

// Renaming the current model or material from a typed name (UTF-8), as the model and material
// panels do when their name field loses focus: a name another live entry has (ignoring case),
// or one the scene's code page cannot hold, is refused with the duplicate-name message. The
// step (43 for a model, 74 for a material) is recorded either way. Returns the name the field
// shows afterwards (CP932); nothing happens without a current entry.
CString RenameCurrentModel(const std::string& utf8Name, ListShell& shell, CCentigrade& scene = theScene,
                           StepLog& log = theStepLog);
CString RenameCurrentMaterial(const std::string& utf8Name, ListShell& shell, CCentigrade& scene = theScene,
                              StepLog& log = theStepLog);

}  // namespace lists

// The display bar: viewing switches only, so nothing is recorded or marked modified.
namespace display {

enum class Switch { Vertices, Edges, Faces, Axis, Grid };

bool& SwitchFlag(CCentigrade& scene, Switch which);
// Inverts the switch and renders; returns the new value.
bool ToggleSwitch(CCentigrade& scene, Switch which);
// The view-angle trackbar runs from 1 to 179 degrees.
constexpr int kMinViewAngle = 1;
constexpr int kMaxViewAngle = 179;
// The trackbar position of a view angle: truncated toward zero, kept within the range.
int TrackBarPosition(float viewAngle);
// The trackbar released: its position becomes the view angle; renders.
void SetViewAngle(CCentigrade& scene, int position);

}  // namespace display
