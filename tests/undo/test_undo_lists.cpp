// Do, undo, compare through the model and material lists and the name fields: the steps whose
// numbers are list rows come back on the entry that row showed.
#include <functional>

#include "UndoFixture.h"
#include "operations/ListActions.h"

using namespace undo;

namespace {

// A list shell with no window: every panel reports hidden, redraws do nothing, and a panel switch
// only lands in the step log's current panel.
class NoFrame : public lists::ListShell {
 public:
  bool IsPanelShown(Panel) const override { return false; }
  void SwitchPropertyView(Panel panel) override { theStepLog.m_currentPanel = panel; }
  void UpdateAllViews() override {}
};

// One list action to check: a name for the failure trace, an optional change to the scene before
// it runs, the action itself, and the step number it must record.
struct ListCase {
  const char* name;
  std::function<void(CCentigrade&)> setUp;
  std::function<void(lists::ListShell&)> action;
  // Turned into a step type by StepFromNumber and compared with the type of the step the action
  // appends.
  int recordedType;
};

// The cases pick the cell by x: 10 for the eye, 30 for the key and 100 for the name; ctrl with a
// name click is the merge, which must record step 32.
void Click(lists::ListShell& shell, int row, int x, bool ctrl = false) {
  lists::ModelListActions(shell).OnLButtonDown(row, x, ctrl);
}
void ModelCommand(lists::ListShell& shell, int command) { lists::ModelListActions(shell).OnModelCommand(command); }
void MaterialClick(lists::ListShell& shell, int row, bool ctrl = false) {
  lists::MaterialListActions(shell).OnLButtonDown(row, ctrl);
}
void MaterialCommand(lists::ListShell& shell, int command) {
  lists::MaterialListActions(shell).OnMaterialCommand(command);
}

// With model 1 removed, the list skips it, so row 1 shows model 2 and every later row moves up by
// one.
void ModelOneRemoved(CCentigrade& s) { s.m_models[1].m_isRemoved = true; }

class UndoLists : public UndoTest {};

TEST_F(UndoLists, EveryListActionComesBackAsItWas) {
  const ListCase cases[] = {
      {"eye cell of another model", nullptr, [](lists::ListShell& sh) { Click(sh, 2, 10); }, 28},
      {"key cell of another model", nullptr, [](lists::ListShell& sh) { Click(sh, 3, 30); }, 28},
      {"name of another model", nullptr, [](lists::ListShell& sh) { Click(sh, 3, 100); }, 28},
      {"eye cell after a removed model", ModelOneRemoved, [](lists::ListShell& sh) { Click(sh, 1, 10); }, 28},
      {"merge into a later model", [](CCentigrade& s) { s.m_currentModel = 1; },
       [](lists::ListShell& sh) { Click(sh, 2, 100, true); }, 32},
      {"merge into an earlier model", [](CCentigrade& s) { s.m_currentModel = 3; },
       [](lists::ListShell& sh) { Click(sh, 0, 100, true); }, 32},
      {"merge with itself", nullptr, [](lists::ListShell& sh) { Click(sh, 0, 100, true); }, 32},
      {"settings", ModelOneRemoved, [](lists::ListShell& sh) { ModelCommand(sh, lists::kModelSettings); }, 27},
      {"add", nullptr, [](lists::ListShell& sh) { ModelCommand(sh, lists::kModelAdd); }, 29},
      {"duplicate", [](CCentigrade& s) { s.m_currentModel = 2; },
       [](lists::ListShell& sh) { ModelCommand(sh, lists::kModelDuplicate); }, 30},
      {"delete after a removed model", [](CCentigrade& s) { ModelOneRemoved(s); s.m_currentModel = 2; },
       [](lists::ListShell& sh) { ModelCommand(sh, lists::kModelDelete); }, 31},
      {"rename a model", [](CCentigrade& s) { s.m_currentModel = 2; },
       [](lists::ListShell& sh) { lists::RenameCurrentModel("Renamed", sh); }, 43},
      {"material click", nullptr, [](lists::ListShell& sh) { MaterialClick(sh, 2); }, 60},
      {"material merge", [](CCentigrade& s) { s.m_currentMaterial = 1; s.m_models[0].m_faces[3].m_material = 1; },
       [](lists::ListShell& sh) { MaterialClick(sh, 2, true); }, 63},
      {"material merge with itself", nullptr, [](lists::ListShell& sh) { MaterialClick(sh, 0, true); }, 63},
      {"material settings", [](CCentigrade& s) { s.m_materials[0].m_isRemoved = true; s.m_currentMaterial = 2; },
       [](lists::ListShell& sh) { MaterialCommand(sh, lists::kMaterialSettings); }, 59},
      {"material add", nullptr, [](lists::ListShell& sh) { MaterialCommand(sh, lists::kMaterialAdd); }, 61},
      {"material duplicate", [](CCentigrade& s) { s.m_currentMaterial = 1; },
       [](lists::ListShell& sh) { MaterialCommand(sh, lists::kMaterialDuplicate); }, 62},
      {"rename a material", [](CCentigrade& s) { s.m_currentMaterial = 1; },
       [](lists::ListShell& sh) { lists::RenameCurrentMaterial("Paint", sh); }, 74},
  };
  // One shell serves every case, since it keeps no state of its own.
  NoFrame shell;
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs again for each case, so steps and the scene from the case before are gone before
    // the same four models and three materials are rebuilt.
    SetUp();
    theScene.m_models = {Cube("A"), Cube("B"), TwoQuads("C"), Cube("D")};
    theScene.m_materials.resize(3);
    theScene.m_materials[1].m_name = "M2";
    theScene.m_materials[2].m_name = "M3";
    if (c.setUp) c.setUp(theScene);
    // A select-tool step goes in first, so the action's step is not the document's first step.
    RecordTool(kStepSelectTool, kPanelSelect);
    // A full copy of the scene, taken before the action, for the comparison after its undo.
    const CCentigrade before = theScene;
    c.action(shell);
    // The action must add exactly one step; any other count stops this case before its undo.
    ASSERT_EQ(theScene.m_steps.size(), before.m_steps.size() + 1);
    ASSERT_EQ(theScene.m_steps.back().m_type, StepFromNumber(c.recordedType));
    // The undo must find its model or material again from the recorded row, including rows moved
    // up by removed entries, for the scene to match the copy exactly.
    theScene.UndoStep();
    ExpectSameScene(theScene, before);
  }
}

}  // namespace
