/*
 * Drives the model and material list actions, the row builders, list text cutting, swatch colours,
 * renaming and the display bar against a logged scene. Each action is checked by the step it
 * records, the host's modified flag and what it asked of the frame. ListTest builds four models
 * and four materials with the second of each removed, so the live rows 0, 1 and 2 stand for
 * indices 0, 2 and 3, and most cases turn on that mapping. FakeShell plays the frame: it reports
 * one shown panel, records every panel switch and counts view updates. hostScope installs the
 * recording host before the list actions are built and removes it only after they are destroyed,
 * since members are built in declaration order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "operations/ListActions.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "support/FakeStepList.h"
#include "support/Fixtures.h"

using lists::ListRow;

namespace {

// The frame as the lists see it: which panel is shown, and what they asked of it.
class FakeShell : public lists::ListShell {
 public:
  // A panel counts as shown only if the test set it or it was the last one switched to; the click
  // tests rely on this to see a panel refreshed only while it is shown.
  bool IsPanelShown(Panel panel) const override { return panel == shownPanel; }
  // Records each switch in order and then makes that panel the shown one, so a later IsPanelShown
  // call sees the switch.
  void SwitchPropertyView(Panel panel) override {
    switches.push_back(panel);
    shownPanel = panel;
  }
  // Counts refreshes only; tests reset it and expect one per click or command.
  void UpdateAllViews() override { ++updates; }

  // No panel is shown at first, so clicks switch nothing unless a test picks a panel.
  Panel shownPanel = kPanelNone;
  std::vector<Panel> switches;
  int updates = 0;
};

// Takes the model by value so that a fixture shape such as Quad or Cube can be named in one
// expression. The default is an empty model, which the merge tests use as a model with no
// vertices.
CModel Named(const char* name, CModel model = CModel()) {
  model.m_name = name;
  return model;
}

// Only the name and red are set and every other field keeps CMaterial's defaults; red can be given
// so that a copy can be told from its source.
CMaterial NamedMaterial(const char* name, float red = 0.8f) {
  CMaterial material;
  material.m_name = name;
  material.m_red = red;
  return material;
}

// Inherits scene and log from LoggedScene; both list action objects work on that same scene and
// log, so any click can be checked through the scene and its steps.
class ListTest : public ::testing::Test, protected fixtures::LoggedScene {
 protected:
  ListTest() : hostScope(&host), models(shell, scene, log), materials(shell, scene, log) {
    // Models A, B (removed), C, D: rows 0 A, 1 C, 2 D.
    scene.m_models = {Named("A", fixtures::Quad()), Named("B"), Named("C", fixtures::Cube()), Named("D")};
    scene.m_models[1].m_isRemoved = true;
    // Row 0 is current at the start, so a click on any other row changes the current model.
    scene.m_currentModel = 0;
    // Materials M0, M1 (removed), M2, M3: rows 0 M0, 1 M2, 2 M3.
    scene.m_materials = {NamedMaterial("M0"), NamedMaterial("M1"), NamedMaterial("M2"), NamedMaterial("M3")};
    scene.m_materials[1].m_isRemoved = true;
    scene.m_currentMaterial = 0;
  }

  // A fresh scene already holds one step (a test with nothing recorded expects 1), so counts are
  // compared before and after an action.
  size_t StepCount() const { return scene.m_steps.size(); }
  const COperation& Last() const { return scene.m_steps.back(); }
  // Requiring more than that first step makes it fail when the action recorded nothing; the ASSERT
  // returns only from this helper, and the test goes on.
  void ExpectLast(StepType type, float p1, float p2, float p3, const CString& text, const CString& text2) const {
    ASSERT_GT(StepCount(), 1u);
    fixtures::ExpectStep(Last(), type, p1, p2, p3, text, text2);
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope;
  FakeShell shell;
  lists::ModelListActions models;
  lists::MaterialListActions materials;
};

}  // namespace

// ---- rows ----

TEST_F(ListTest, RowsSkipRemovedEntriesAndSelectOnlyALiveCurrentOne) {
  // ModelRows lists live models only: three rows, the second being model 2, "C".
  const std::vector<ListRow> rows = lists::ModelRows(scene);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].index, 2);
  EXPECT_EQ(rows[1].text, "C");
  EXPECT_EQ(lists::MaterialRows(scene)[2].text, "M3");

  // Model 3 is live and sits in row 2 because model 1 has no row.
  scene.m_currentModel = 3;
  EXPECT_EQ(lists::ModelRowToSelect(scene), 2);
  // A removed or missing current entry highlights no row (not the row its index names).
  for (int current : {1, -1, 4}) {
    scene.m_currentModel = current;
    scene.m_currentMaterial = current;
    EXPECT_EQ(lists::ModelRowToSelect(scene), -1) << current;
    EXPECT_EQ(lists::MaterialRowToSelect(scene), -1) << current;
  }
}

// A name no longer than kMaxListText is shown whole; a longer one is cut at a character boundary,
// never inside a two-byte CP932 character.
TEST(ListText, CutsLongNamesAtWholeCharacters) {
  EXPECT_EQ(lists::ListText("Model1"), "Model1");
  const CString exact(lists::kMaxListText, 'a');
  EXPECT_EQ(lists::ListText(exact), exact);
  // 510 single bytes, then a two-byte character that would end at byte 512: it is left out.
  const CString kanji = kestrin::Cp932("球");
  ASSERT_EQ(kanji.size(), 2u);
  const CString name = CString(510, 'a') + kanji + "tail";
  EXPECT_EQ(lists::ListText(name), CString(510, 'a'));
  // 509 single bytes plus the two-byte character fit, so the cut falls right after it and only
  // "tail" is dropped.
  const CString fits = CString(509, 'a') + kanji + "tail";
  EXPECT_EQ(lists::ListText(fits), CString(509, 'a') + kanji);
}

// ---- model list clicks ----

TEST_F(ListTest, ModelClicksByRowAndCell) {
  // As the cases show, p1 is the clicked row (the current model's row for a click below the list)
  // and p2 is the cell hit (0 eye, 1 key, 2 neither). p3 is the state before a toggle, or 0 for a
  // plain select, text is the model's name and text2 the previous current index.
  struct Case {
    const char* what;
    int startCurrent, startState;  // state of the model at the clicked row
    int hitRow, x;
    int current, state;
    float p1, p2, p3;
    const char* text;
    const char* text2;
  };
  // The eye cell flips state 0 with 3 and 1 with 2, and the key cell flips 0 with 1 and 2 with 3.
  // x from 0 to 23 is the eye, 24 to 46 the key, and 47 onwards only selects.
  const Case cases[] = {
      {"row 2 behind a removed model is model 3", 0, 0, 2, 100, 3, 0, 2, 2, 0, "D", "0"},
      {"eye cell edge x=23 hides", 0, 0, 1, 23, 2, 3, 1, 0, 0, "C", "0"},
      {"key cell x=24 locks", 0, 0, 1, 24, 2, 1, 1, 1, 0, "C", "0"},
      {"key cell edge x=46 unlocks", 0, 1, 1, 46, 2, 0, 1, 1, 1, "C", "0"},
      {"x=47 only selects", 0, 2, 1, 47, 2, 2, 1, 2, 0, "C", "0"},
      {"eye of a locked visible model: hidden, still locked", 3, 1, 1, 5, 2, 2, 1, 0, 1, "C", "3"},
      {"eye of hidden locked shows it", 0, 2, 0, 0, 0, 1, 0, 0, 2, "A", "0"},
      {"key of hidden unlocked locks it", 0, 3, 2, 30, 3, 2, 2, 1, 3, "D", "0"},
      {"below the last row keeps the current model", 3, 0, -1, 100, 3, 0, 2, 2, 0, "D", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.m_currentModel = c.startCurrent;
    // A click below the last row acts on the current model, so that model's state is the one set
    // and checked.
    const int target = c.hitRow >= 0 ? scene.ModelIndexFromRow(c.hitRow) : c.startCurrent;
    // Each case sets the state it starts from, since earlier cases toggled states of the same
    // models.
    scene.m_models[static_cast<size_t>(target)].m_state = c.startState;
    host.modified = false;
    const size_t before = StepCount();
    shell.updates = 0;

    models.OnLButtonDown(c.hitRow, c.x, false);

    EXPECT_EQ(scene.m_currentModel, c.current);
    EXPECT_EQ(scene.m_models[static_cast<size_t>(target)].m_state, c.state);
    // Every click records exactly one step, toggle or not, and updates the views once.
    EXPECT_EQ(StepCount(), before + 1);
    ExpectLast(kStepModelListClick, c.p1, c.p2, c.p3, c.text, c.text2);
    EXPECT_TRUE(host.modified);
    EXPECT_EQ(shell.updates, 1);
  }
}

TEST_F(ListTest, ModelClickRefreshesTheModelPanelOnlyWhenItIsShown) {
  // With the select panel shown the model panel is not, so a click switches nothing.
  shell.shownPanel = kPanelSelect;
  models.OnLButtonDown(1, 100, false);
  EXPECT_TRUE(shell.switches.empty());
  // With the model panel shown, a plain select switches to it again to refresh it.
  shell.shownPanel = kPanelModel;
  models.OnLButtonDown(0, 100, false);
  EXPECT_EQ(shell.switches, std::vector<Panel>{kPanelModel});
  // A toggle refreshes nothing.
  models.OnLButtonDown(0, 10, false);
  EXPECT_EQ(shell.switches, std::vector<Panel>{kPanelModel});
}

// Row 1 is model 2 and x=10 lies in the eye cell: the press flips 0 to 3 and the double-click
// flips 3 back to 0, each recording one step after the scene's first.
TEST_F(ListTest, ModelDoubleClickOnACellTogglesTwice) {
  // The press toggles, then the double-click toggles again: two steps, state as before.
  models.OnLButtonDown(1, 10, false);
  host.modified = false;
  models.OnLButtonDblClk(1, 10);
  EXPECT_TRUE(host.modified);
  EXPECT_EQ(scene.m_models[2].m_state, kModelEditable);
  ASSERT_EQ(StepCount(), 3u);
  // p3 of 3 is the state before the second toggle, and text2 "2" is the current index the press
  // had already set.
  ExpectLast(kStepModelListClick, 1, 0, 3, "C", "2");
  // Beside the cells a double-click only selects.
  models.OnLButtonDblClk(2, 80);
  EXPECT_EQ(scene.m_currentModel, 3);
  // Still three steps: the select-only double-click recorded none, unlike a press.
  EXPECT_EQ(StepCount(), 3u);
}

// Row 1 is model 2, which is already current: a merge step is recorded with the clicked and
// current index both 2, and the rows stay three.
TEST_F(ListTest, CtrlClickOnTheCurrentModelRecordsAndMergesNothing) {
  scene.m_currentModel = 2;
  models.OnLButtonDown(1, 100, true);
  ExpectLast(kStepModelMerge, 1, 2, 2, "", "");
  EXPECT_EQ(lists::ModelRows(scene).size(), 3u);
  EXPECT_EQ(scene.m_currentModel, 2);
  EXPECT_TRUE(host.modified);
}

// Each case rebuilds the models because the previous merge removed one. D is an empty model, so
// absorbing it adds no vertices, while absorbing A adds the Quad's.
TEST_F(ListTest, CtrlClickMakesTheClickedModelAbsorbThePreviousOne) {
  struct Case {
    int oldCurrent, hitRow, clicked;
  };
  for (const Case c : {Case{0, 1, 2}, Case{3, 1, 2}, Case{0, 2, 3}}) {
    SCOPED_TRACE(c.oldCurrent);
    scene.m_models = {Named("A", fixtures::Quad()), Named("B"), Named("C", fixtures::Cube()), Named("D")};
    scene.m_models[1].m_isRemoved = true;
    scene.m_currentModel = c.oldCurrent;
    // Counts are taken before the click because the step's text must carry the clicked model's
    // counts from before the merge.
    const size_t clickedVertices = scene.m_models[static_cast<size_t>(c.clicked)].m_vertices.size();
    const size_t clickedFaces = scene.m_models[static_cast<size_t>(c.clicked)].m_faces.size();
    const size_t absorbed = scene.m_models[static_cast<size_t>(c.oldCurrent)].m_vertices.size();

    models.OnLButtonDown(c.hitRow, 100, true);

    EXPECT_TRUE(scene.m_models[static_cast<size_t>(c.oldCurrent)].m_isRemoved);
    EXPECT_EQ(scene.m_currentModel, c.clicked);
    // The clicked model's vertices grow by exactly the absorbed model's count.
    EXPECT_EQ(scene.m_models[static_cast<size_t>(c.clicked)].m_vertices.size(), clickedVertices + absorbed);
    // The merge wrote its undo data over the list's numbers.
    ExpectLast(kStepModelMerge, static_cast<float>(c.clicked), static_cast<float>(c.oldCurrent), 0,
               std::to_string(clickedVertices) + "," + std::to_string(clickedFaces), "");
    EXPECT_EQ(lists::ModelRows(scene).size(), 2u);
  }
}

TEST_F(ListTest, CtrlClickWithoutAValidCurrentModelKeepsTheClickedOneCurrent) {
  // Nothing can be absorbed (no current model, or a removed one whose geometry must stay
  // gone), so the clicked model must not give way to the row above it either.
  scene.m_models[1] = Named("B", fixtures::Quad());
  scene.m_models[1].m_isRemoved = true;
  // -1 means no current model and 1 is a removed one; row 2 is model 3.
  for (int old : {-1, 1}) {
    SCOPED_TRACE(old);
    scene.m_currentModel = old;
    models.OnLButtonDown(2, 100, true);
    EXPECT_EQ(scene.m_currentModel, 3);
    EXPECT_EQ(lists::ModelRows(scene).size(), 3u);
    EXPECT_EQ(Last().m_type, kStepModelMerge);
  }
  // Model 3 began as the empty D, so any absorbed vertex would show here.
  EXPECT_TRUE(scene.m_models[3].m_vertices.empty());
}

// ---- model list commands ----

TEST_F(ListTest, ModelCommandsAddDuplicateDeleteAndSettings) {
  scene.m_currentModel = 2;  // row 1, "C"
  // Row 1 is model 2: settings puts the tool in settings mode, switches to the model panel and
  // records the row, the index and the name.
  models.OnModelCommand(lists::kModelSettings);
  EXPECT_EQ(scene.m_toolMode, kStepModelSettings);
  EXPECT_EQ(shell.switches, std::vector<Panel>{kPanelModel});
  ExpectLast(kStepModelSettings, 1, 2, 0, "C", "");

  // The duplicate is a copy of the Cube, appended at index 4 and made current.
  models.OnModelCommand(lists::kModelDuplicate);
  ASSERT_EQ(scene.m_models.size(), 5u);
  EXPECT_EQ(scene.m_currentModel, 4);
  EXPECT_EQ(scene.m_models[4].m_vertices.size(), 8u);
  EXPECT_EQ(scene.m_models[4].m_name, "Model1");  // "C" was taken, so the unique-name rule names it
  ExpectLast(kStepModelDuplicate, 1, 2, 2, "C", "");

  models.OnModelCommand(lists::kModelAdd);
  ASSERT_EQ(scene.m_models.size(), 6u);
  EXPECT_EQ(scene.m_currentModel, 5);
  EXPECT_EQ(scene.m_models[5].m_name, "Model2");
  // p1 of 4 is the current index before the add.
  ExpectLast(kStepModelAdd, 4, 0, 0, "", "");

  models.OnModelCommand(lists::kModelDelete);
  EXPECT_TRUE(scene.m_models[5].m_isRemoved);
  EXPECT_EQ(scene.m_currentModel, 4);  // no live model after it: the one before
  ExpectLast(kStepModelDelete, 4, 2, 5, "Model2", "");
  // One view update for each of the four commands.
  EXPECT_EQ(shell.updates, 4);
}

TEST_F(ListTest, ModelCommandsWithoutACurrentModel) {
  // With no current model, settings, duplicate and delete record nothing and add nothing, yet each
  // marks the document modified and updates the views once.
  scene.m_currentModel = -1;
  for (int command : {lists::kModelSettings, lists::kModelDuplicate, lists::kModelDelete}) {
    host.modified = false;
    models.OnModelCommand(command);
    EXPECT_TRUE(host.modified) << command;
  }
  // Only the scene's first step remains.
  EXPECT_EQ(StepCount(), 1u);
  EXPECT_EQ(scene.m_models.size(), 4u);
  EXPECT_EQ(shell.updates, 3);
  models.OnModelCommand(lists::kModelAdd);
  EXPECT_EQ(scene.m_currentModel, 4);
  // Add still works and records -1 as the previous current index.
  ExpectLast(kStepModelAdd, -1, 0, 0, "", "");
}

// ---- material list ----

TEST_F(ListTest, MaterialClicks) {
  // A plain click: the material behind the removed one.
  materials.OnLButtonDown(1, false);
  EXPECT_EQ(scene.m_currentMaterial, 2);
  // p1 is the clicked row and p2 the previous current index.
  ExpectLast(kStepMaterialListClick, 1, 0, 0, "M2", "");
  // Below the last row: unchanged, still recorded.
  materials.OnLButtonDown(-1, false);
  EXPECT_EQ(scene.m_currentMaterial, 2);
  ExpectLast(kStepMaterialListClick, 1, 2, 0, "M2", "");
  // With Ctrl below the last row, or on the current material: step 63, nothing merged.
  materials.OnLButtonDown(-1, true);
  ExpectLast(kStepMaterialMerge, 1, 2, 0, "", "");
  materials.OnLButtonDown(1, true);
  ExpectLast(kStepMaterialMerge, 1, 2, 0, "", "");
  // Nothing was merged, and each of the four clicks updated the views once.
  EXPECT_EQ(lists::MaterialRows(scene).size(), 3u);
  EXPECT_EQ(shell.updates, 4);
  EXPECT_TRUE(host.modified);
}

// A click switches to the material panel only while that panel is shown; with the model panel
// shown, nothing is switched.
TEST_F(ListTest, MaterialClickRefreshesTheMaterialPanelOnlyWhenItIsShown) {
  shell.shownPanel = kPanelMaterial;
  materials.OnLButtonDown(2, false);
  EXPECT_EQ(shell.switches, std::vector<Panel>{kPanelMaterial});
  shell.shownPanel = kPanelModel;
  materials.OnLButtonDown(0, false);
  EXPECT_EQ(shell.switches, std::vector<Panel>{kPanelMaterial});
}

TEST_F(ListTest, CtrlClickMergesMaterialsIntoTheClickedOne) {
  // A cube whose first three faces use materials 0, 3 and 2, so each merge moves exactly one face.
  CModel model = fixtures::Cube();
  model.m_faces[0].m_material = 0;
  model.m_faces[1].m_material = 3;
  model.m_faces[2].m_material = 2;
  scene.m_models = {model};
  scene.m_currentModel = 0;

  // The earlier material absorbs the later: faces of 3 now use 2.
  scene.m_currentMaterial = 3;
  materials.OnLButtonDown(1, true);
  EXPECT_TRUE(scene.m_materials[3].m_isRemoved);
  EXPECT_EQ(scene.m_currentMaterial, 2);
  EXPECT_EQ(scene.m_models[0].m_faces[1].m_material, 2);
  ExpectLast(kStepMaterialMerge, 1, 3, 0, "", "");
  // One undo entry for the one face moved, its second slot holding the material that face used
  // before.
  ASSERT_EQ(Last().m_undoIndices.size(), 1u);
  EXPECT_EQ(Last().m_undoIndices[0][1], 3);

  // The later absorbs the earlier: its row moves up, and it stays current.
  scene.m_currentMaterial = 0;
  materials.OnLButtonDown(1, true);
  EXPECT_TRUE(scene.m_materials[0].m_isRemoved);
  EXPECT_EQ(scene.m_currentMaterial, 2);
  EXPECT_EQ(scene.m_models[0].m_faces[0].m_material, 2);
  // Materials 0 and 1 are now removed, so material 2 takes the first row.
  EXPECT_EQ(lists::MaterialRowToSelect(scene), 0);
}

// With no current material, the clicked row 2 (material 3) becomes current and no material is
// removed.
TEST_F(ListTest, CtrlClickWithoutAValidCurrentMaterialKeepsTheClickedOneCurrent) {
  scene.m_currentMaterial = -1;
  materials.OnLButtonDown(2, true);
  EXPECT_EQ(scene.m_currentMaterial, 3);
  EXPECT_EQ(lists::MaterialRows(scene).size(), 3u);
}

TEST_F(ListTest, MaterialCommands) {
  scene.m_currentMaterial = 2;
  // Row 1 is material 2: settings sets the tool mode, switches to the material panel and records
  // the row, the index and the name.
  materials.OnMaterialCommand(lists::kMaterialSettings);
  EXPECT_EQ(scene.m_toolMode, kStepMaterialSettings);
  EXPECT_EQ(shell.switches, std::vector<Panel>{kPanelMaterial});
  ExpectLast(kStepMaterialSettings, 1, 2, 0, "M2", "");

  materials.OnMaterialCommand(lists::kMaterialAdd);
  ASSERT_EQ(scene.m_materials.size(), 5u);
  EXPECT_EQ(scene.m_currentMaterial, 4);
  EXPECT_EQ(scene.m_materials[4].m_name, "Material1");
  // p1 of 2 is the current index before the add; the new material takes row 3, after M0, M2 and
  // M3.
  ExpectLast(kStepMaterialAdd, 2, 0, 0, "", "");
  EXPECT_EQ(lists::MaterialRowToSelect(scene), 3);

  // A second add: the default name is taken, so the unique-name rule renames it.
  materials.OnMaterialCommand(lists::kMaterialAdd);
  EXPECT_EQ(scene.m_materials[5].m_name, "Material2");

  scene.m_currentMaterial = 2;
  scene.m_materials[2].m_red = 0.25f;
  // The copy keeps the source's red of 0.25 but not its name.
  materials.OnMaterialCommand(lists::kMaterialDuplicate);
  ASSERT_EQ(scene.m_materials.size(), 7u);
  EXPECT_EQ(scene.m_currentMaterial, 6);
  EXPECT_FLOAT_EQ(scene.m_materials[6].m_red, 0.25f);
  EXPECT_NE(scene.m_materials[6].m_name, "M2");
  ExpectLast(kStepMaterialDuplicate, 1, 2, 0, "M2", "");

  // Without a current material only add acts; every command marks the document modified.
  scene.m_currentMaterial = 99;
  const size_t steps = StepCount();
  host.modified = false;
  materials.OnMaterialCommand(lists::kMaterialSettings);
  materials.OnMaterialCommand(lists::kMaterialDuplicate);
  EXPECT_EQ(StepCount(), steps);
  EXPECT_TRUE(host.modified);
}

TEST(Swatch, ColourBytesKeepTheLowEightBits) {
  struct Case {
    float component;
    int byte;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {{1.0f, 255},   {0.8f, 204},   {0.5f, 127},  {0.0f, 0},
                        {1.5f, 126},   {2.0f, 254},   {-0.5f, 129}, {nan, 0},
                        {1e30f, 0x00}, {-1e30f, 0x00}};
  for (const Case& c : cases) {
    CMaterial material;
    material.m_red = material.m_green = material.m_blue = c.component;
    const ColorRef colour = lists::SwatchColor(material);
    EXPECT_EQ(colour.red, c.byte) << c.component;
    EXPECT_EQ(colour.blue, c.byte) << c.component;
  }
}

// ---- renaming ----

TEST_F(ListTest, RenamingRefusesDuplicatesAndTextTheCodePageCannotHold) {
  struct Case {
    const char* typed;
    const char* shownUtf8;
    bool message;
  };
  const Case cases[] = {
      {"d", "C", true},          // another live model, ignoring case
      {"B", "B", false},         // a removed model's name is free
      {"球体", "球体", false},    // typed UTF-8, kept as CP932
      {"emoji 😀", "球体", true},  // not in the code page: refused like a duplicate
  };
  // Each case renames model 2 and records a name step with the shown name and the old one, whether
  // refused or not. A refusal keeps the previous name and shows one duplicate message.
  scene.m_currentModel = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    host.messages.clear();
    const CString old = scene.m_models[2].m_name;
    const CString shown = lists::RenameCurrentModel(c.typed, shell, scene, log);
    EXPECT_EQ(kestrin::Cp932ToUtf8(shown), c.shownUtf8);
    EXPECT_EQ(scene.m_models[2].m_name, shown);
    EXPECT_EQ(host.messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(host.messages[0], kestrin::Cp932("名前が重複しています！"));
    }
    ExpectLast(kStepModelName, 2, 0, 0, shown, old);
  }

  scene.m_currentMaterial = 0;
  // "m3" matches M3 when case is ignored, so M0 keeps its name; the step still records M0 as both
  // new and old.
  EXPECT_EQ(lists::RenameCurrentMaterial("m3", shell, scene, log), "M0");
  ExpectLast(kStepMaterialName, 0, 0, 0, "M0", "M0");
  EXPECT_EQ(lists::RenameCurrentMaterial("Skin", shell, scene, log), "Skin");

  // No current entry: nothing happens.
  scene.m_currentModel = -1;
  const size_t steps = StepCount();
  // Empty text comes back and no step is added.
  EXPECT_EQ(lists::RenameCurrentModel("X", shell, scene, log), "");
  EXPECT_EQ(StepCount(), steps);
}

// ---- display bar ----

TEST_F(ListTest, DisplaySwitchesRenderAndRecordNothing) {
  host.modified = false;
  host.repaints = 0;
  // The axis starts shown: the first toggle hides it and returns false, the second shows it again,
  // and each toggle repaints once.
  EXPECT_FALSE(display::ToggleSwitch(scene, display::Switch::Axis));
  EXPECT_FALSE(scene.m_showAxis);
  EXPECT_TRUE(display::ToggleSwitch(scene, display::Switch::Axis));
  EXPECT_EQ(host.repaints, 2);
  // Each of these starts shown, so one toggle turns it off.
  for (auto which : {display::Switch::Vertices, display::Switch::Edges, display::Switch::Faces, display::Switch::Grid}) {
    display::ToggleSwitch(scene, which);
  }
  EXPECT_FALSE(scene.m_showVertices || scene.m_showEdges || scene.m_showFaces || scene.m_showGrid);
  EXPECT_TRUE(scene.m_showAxis);

  scene.m_viewAngle = 80;
  scene.m_camera.m_translate = CVector(5, 5, 5);
  // ResetCamera restores the 30-degree view angle and the default camera whatever was set before.
  scene.ResetCamera();
  EXPECT_FLOAT_EQ(scene.m_viewAngle, 30);
  fixtures::ExpectVector(scene.m_camera.m_translate, 0, 0, -1000, "translate");
  fixtures::ExpectVector(scene.m_camera.m_rotate, 20, -50, 0, "rotate");

  display::SetViewAngle(scene, 45);
  EXPECT_FLOAT_EQ(scene.m_viewAngle, 45);
  // None of the display changes recorded a step or marked the document modified.
  EXPECT_EQ(StepCount(), 1u);
  EXPECT_FALSE(host.modified);
}

// The angle is cut to an integer and kept within 1 to 179. So 45.9 gives 45, 0.5 and -20 give 1,
// and 500 gives 179; NaN gives 1 and 1e30 gives 179.
TEST(DisplayBar, TrackBarPositionOfAViewAngle) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, int> cases[] = {{30, 30},   {45.9f, 45}, {179.9f, 179}, {1, 1},   {0.5f, 1},
                                         {-20, 1},   {500, 179},  {nan, 1},      {1e30f, 179}};
  for (const auto& [angle, position] : cases) EXPECT_EQ(display::TrackBarPosition(angle), position) << angle;
}
