/*
 * Checks the scene class CCentigrade. It covers the state it has when built and after Reset, the
 * rules that keep model and material names unique, and the mapping between list rows and indices
 * that skips removed entries. It also covers removing the current model, and merging models or
 * materials with the undo data each merge writes into a COperation. Two helpers build a scene from
 * (name, removed) pairs and read its model names back, so the name tests compare whole vectors at
 * once. The random test checks MakeModelNamesUnique against a plain rescan, so both must rename
 * the same entries with the same counter.
 */
#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/Scene.h"
#include "support/Fixtures.h"

namespace {

// Builds a scene that holds only the given models. The model the constructor adds is cleared
// first, so index i of the result is pair i of the input.
CCentigrade SceneWithModels(std::vector<std::pair<const char*, bool>> models) {
  CCentigrade scene;
  scene.m_models.clear();
  for (auto& [name, removed] : models) {
    CModel m;
    m.m_name = name;
    m.m_isRemoved = removed;
    scene.m_models.push_back(m);
  }
  return scene;
}

// Gives model names in index order, removed models included, so one EXPECT_EQ can compare the
// whole list.
std::vector<CString> Names(const CCentigrade& scene) {
  std::vector<CString> names;
  for (const CModel& m : scene.m_models) names.push_back(m.m_name);
  return names;
}

}  // namespace

TEST(Scene, ConstructionAndResetState) {
  CCentigrade scene;
  ASSERT_EQ(scene.m_models.size(), 1u);
  ASSERT_EQ(scene.m_materials.size(), 1u);
  EXPECT_EQ(scene.m_models[0].m_name, "Model1");
  EXPECT_EQ(scene.m_materials[0].m_name, "Material1");
  EXPECT_EQ(scene.m_backgroundColor, (ColorRef{30, 65, 90}));
  EXPECT_EQ(scene.m_camera.m_translate.m_z, -1000);
  EXPECT_EQ(scene.m_camera.m_rotate.m_x, 20);
  EXPECT_EQ(scene.m_camera.m_rotate.m_y, -50);
  EXPECT_EQ(scene.m_knifeLine[3], -1);
  EXPECT_EQ(scene.m_pickedIndex, -1);
  EXPECT_EQ(scene.m_verticesPerFace, 4);

  // Dirty everything Reset must restore, and everything it must keep.
  scene.m_models.push_back(fixtures::Cube());
  // Each value set below differs from what Reset gives, so a field that Reset skips fails one of
  // the checks after it.
  scene.m_materials.emplace_back();
  scene.m_toolMode = kStepSphereCreate;
  scene.m_currentStep = 4;
  scene.m_selectMode = kSelectBelt;
  scene.m_showGrid = false;
  scene.m_facesSelectable = false;
  scene.m_gizmoVisible = true;
  scene.m_gizmoAxis = kGizmoZ;
  scene.m_scale = CVector(1, 2, 3);
  scene.m_divisions = CVector(8, 8, 8);
  scene.m_position = CVector(5, 5, 5);
  scene.m_clicks.emplace_back(0, 1, CVector());
  scene.m_verticesPerFace = 3;
  scene.m_knifeLine[0] = 10;
  scene.m_camera.m_translate = CVector(1, 1, 1);
  scene.m_camera.m_scale = CVector(3, 3, 3);
  scene.m_viewAngle = 60;
  scene.m_zoom = 50;
  scene.m_polygon = fixtures::Quad();
  scene.m_preview = fixtures::Quad();
  // Kept by Reset:
  scene.m_clipboard = fixtures::Quad();
  scene.m_selectionFixed = true;
  scene.m_backgroundColor = ColorRef{1, 2, 3};
  scene.m_rotation = CVector(0, 45, 0);
  scene.m_steps.emplace_back();
  scene.m_rubberBand[2] = 99;
  scene.m_pickedOldMaterial = 3;

  // Reset restores the first group and keeps the second group, and it also keeps the camera's
  // scale.
  scene.Reset();
  EXPECT_EQ(scene.m_models.size(), 1u);
  EXPECT_TRUE(scene.m_models[0].m_faces.empty());
  EXPECT_EQ(scene.m_materials.size(), 1u);
  EXPECT_EQ(scene.m_toolMode, kStepNone);
  EXPECT_EQ(scene.m_currentStep, 0);
  EXPECT_EQ(scene.m_selectMode, kSelectNormal);
  EXPECT_TRUE(scene.m_showGrid && scene.m_facesSelectable);
  EXPECT_FALSE(scene.m_gizmoVisible);
  EXPECT_EQ(scene.m_gizmoAxis, kGizmoNone);
  // After Reset the tool scale is 200 on y and the divisions are 1 on x. The dirty values were 2
  // and 8, so both checks can only pass if the field was reset.
  EXPECT_EQ(scene.m_scale.m_y, 200);
  EXPECT_EQ(scene.m_divisions.m_x, 1);
  EXPECT_EQ(scene.m_position.m_x, 0);
  EXPECT_TRUE(scene.m_clicks.empty());
  EXPECT_EQ(scene.m_verticesPerFace, 4);
  EXPECT_EQ(scene.m_knifeLine[0], -1);
  EXPECT_EQ(scene.m_camera.m_translate.m_z, -1000);
  EXPECT_EQ(scene.m_camera.m_scale.m_x, 3);  // the camera's scale is kept
  EXPECT_EQ(scene.m_viewAngle, 30);
  EXPECT_EQ(scene.m_zoom, 100);
  EXPECT_TRUE(scene.m_polygon.m_faces.empty());
  EXPECT_TRUE(scene.m_preview.m_faces.empty());
  EXPECT_EQ(scene.m_clipboard.m_faces.size(), 1u);
  EXPECT_TRUE(scene.m_selectionFixed);
  EXPECT_EQ(scene.m_backgroundColor, (ColorRef{1, 2, 3}));
  EXPECT_EQ(scene.m_rotation.m_y, 45);
  EXPECT_EQ(scene.m_steps.size(), 1u);
  EXPECT_EQ(scene.m_rubberBand[2], 99);
  EXPECT_EQ(scene.m_pickedOldMaterial, 3);
}

// Reads the program-wide scene without setting it up, so it must already hold one model with model
// 0 current when any test runs.
TEST(Scene, TheGlobalSceneExistsResetBeforeUse) {
  EXPECT_EQ(theScene.m_models.size(), 1u);
  EXPECT_EQ(theScene.m_currentModel, 0);
}

TEST(Scene, RemoveCurrentModelMovesForwardThenBackward) {
  struct Case {
    const char* name;
    std::vector<bool> removed;
    int current;
    int expected;
  } cases[] = {
      {"next live model after it", {false, false, true, false}, 1, 3},
      {"nearest before when none after", {false, true, false, true}, 2, 0},
      {"last live model leaves none", {true, false, true}, 1, -1},
      {"out of range does nothing", {false}, 5, 5},
      {"negative does nothing", {false}, -1, -1},
  };
  // The current model is marked removed. The search then takes the first live model after it, and
  // failing that the nearest live one before it. With removed {F,T,F,T} and current 2, index 3 is
  // removed, so the search looks back past removed 1 and lands on 0. An index outside the list
  // leaves the current index as it was.
  for (const Case& c : cases) {
    CCentigrade scene;
    scene.m_models.assign(c.removed.size(), CModel());
    for (size_t i = 0; i < c.removed.size(); ++i) scene.m_models[i].m_isRemoved = c.removed[i];
    scene.m_currentModel = c.current;
    scene.RemoveCurrentModel();
    EXPECT_EQ(scene.m_currentModel, c.expected) << c.name;
    // Only an index inside the list can be marked removed, so the out-of-range and negative cases
    // skip this check.
    if (c.current >= 0 && c.current < static_cast<int>(c.removed.size())) {
      EXPECT_TRUE(scene.m_models[c.current].m_isRemoved) << c.name;
    }
  }
}

TEST(Scene, MakeNamesUnique) {
  const std::string a("\x83\x41", 2);  // ア: its trail byte is the letter A
  const std::string aLower("\x83\x61", 2);  // ャ: trail byte a, a different character
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, bool>> in;
    std::vector<CString> out;
  } cases[] = {
      {"two of one name", {{"Model1", false}, {"Model1", false}}, {"Model1", "Model2"}},
      {"three with a repeat", {{"Model1", false}, {"Model2", false}, {"Model1", false}}, {"Model1", "Model2", "Model3"}},
      {"case folds; removed entries take part",
       {{"Box", false}, {"box", true}, {"Box", false}},
       {"Box", "Model1", "Model2"}},
      {"already unique", {{"A", false}, {"B", false}}, {"A", "B"}},
  };
  // Clashes compare lower-cased names and rename the later entry from one counter that starts at
  // 1. Each new name is checked again, so in {Model1, Model2, Model1} the third entry tries
  // Model1, then Model2, and settles on Model3. In the case-folding case, removed "box" clashes
  // with "Box" and becomes Model1, then the third entry becomes Model2.
  for (const Case& c : cases) {
    CCentigrade scene = SceneWithModels(c.in);
    scene.MakeModelNamesUnique();
    EXPECT_EQ(Names(scene), c.out) << c.name;
  }

  // CP932: a trail byte that is a letter is not folded, so ア and ャ stay distinct.
  CCentigrade scene = SceneWithModels({{"x", false}, {"y", false}});
  scene.m_models[0].m_name = a;
  scene.m_models[1].m_name = aLower;
  scene.MakeModelNamesUnique();
  EXPECT_EQ(scene.m_models[1].m_name, aLower);
  // When both names are the same character, the later entry is renamed and gets Model1.
  scene.m_models[1].m_name = a;
  scene.MakeModelNamesUnique();
  EXPECT_EQ(scene.m_models[1].m_name, "Model1");

  // Materials use their own pattern.
  scene.m_materials.assign(2, CMaterial());
  // The second of two identical materials ends as Material2, so materials are renamed with the
  // Material pattern and not the Model one.
  scene.MakeMaterialNamesUnique();
  EXPECT_EQ(scene.m_materials[1].m_name, "Material2");
}

// A name clashes when it equals, ignoring case, the name of a live entry other than the current
// one. Each clash posts one message through the host, and the RecordingHost installed by
// ScopedHost collects those messages.
TEST(Scene, DuplicateNameChecksTellTheUser) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scope(&host);
  CCentigrade scene = SceneWithModels({{"Model1", false}, {"Cube", false}, {"Old", true}});
  scene.m_currentModel = 1;
  EXPECT_FALSE(scene.IsDuplicateModelName("Old"));     // removed entries never clash
  EXPECT_FALSE(scene.IsDuplicateModelName("CUBE"));    // its own name in another case
  EXPECT_TRUE(host.messages.empty());
  // Model1 at index 0 clashes despite its case, and this is the only model call here that posts a
  // message.
  EXPECT_TRUE(scene.IsDuplicateModelName("model1"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], kestrin::Cp932("名前が重複しています！"));

  scene.m_materials.assign(2, CMaterial());
  scene.m_materials[1].m_name = "Red";
  scene.m_currentMaterial = 1;
  // The default material at index 0 matches MATERIAL1 when lower-cased. "red" is the current
  // material's own name, so it does not clash. The messages total two: one from the model check
  // and one from this check.
  EXPECT_TRUE(scene.IsDuplicateMaterialName("MATERIAL1"));
  EXPECT_FALSE(scene.IsDuplicateMaterialName("red"));
  EXPECT_EQ(host.messages.size(), 2u);
}

TEST(Scene, RowsAndIndices) {
  CCentigrade scene = SceneWithModels({{"a", true}, {"b", false}, {"c", false}});
  // Row r maps to the index of the r-th live model. With a removed, row 0 is b at index 1 and row
  // 1 is c at index 2.
  EXPECT_EQ(scene.ModelIndexFromRow(0), 1);
  EXPECT_EQ(scene.ModelIndexFromRow(1), 2);
  EXPECT_EQ(scene.ModelIndexFromRow(2), 2);    // past the last live entry: the row itself
  EXPECT_EQ(scene.ModelIndexFromRow(-1), -1);
  // GetCurrentModelRow counts the live models before the current one, so c at index 2 is row 1.
  scene.m_currentModel = 2;
  EXPECT_EQ(scene.GetCurrentModelRow(), 1);
  scene.m_currentModel = 0;
  EXPECT_EQ(scene.GetCurrentModelRow(), 0);  // removed: its own index
  // An index past the end comes back as its own row, while the getters return null and an empty
  // name.
  scene.m_currentModel = 7;
  EXPECT_EQ(scene.GetCurrentModelRow(), 7);
  EXPECT_EQ(scene.GetCurrentModel(), nullptr);
  EXPECT_EQ(scene.GetCurrentModelName(), "");
  scene.m_currentModel = 0;
  ASSERT_NE(scene.GetCurrentModel(), nullptr);  // a removed current model is still returned
  EXPECT_EQ(scene.GetCurrentModelName(), "a");

  // Materials follow the same rule: with material 1 removed, index 2 is row 1 and row 1 is index
  // 2.
  scene.m_materials.assign(3, CMaterial());
  scene.m_materials[1].m_isRemoved = true;
  scene.m_currentMaterial = 2;
  EXPECT_EQ(scene.GetCurrentMaterialRow(), 1);
  EXPECT_EQ(scene.MaterialIndexFromRow(1), 2);
  scene.m_currentMaterial = -1;
  EXPECT_EQ(scene.GetCurrentMaterialName(), "");
}

TEST(Scene, MergeModelsAppendsAndRecordsTheOldCounts) {
  CCentigrade scene;
  scene.m_models = {fixtures::Cube(), fixtures::Quad()};
  COperation step(kStepModelMerge, 0, 0, 0, "", kPanelNone, "");
  // Model 1's vertices and faces are appended to model 0. Face corners are offset by model 0's old
  // vertex count, which is 8 for the cube, so the quad's 0..3 become 8..11. Model 1 is marked
  // removed. The step stores the old vertex and face counts as "8,6" along with both indices.
  scene.MergeModels(0, 1, &step);
  EXPECT_EQ(step.m_text, "8,6");
  EXPECT_EQ(step.m_param1, 0);
  EXPECT_EQ(step.m_param2, 1);
  EXPECT_EQ(scene.m_models[0].m_vertices.size(), 12u);
  ASSERT_EQ(scene.m_models[0].m_faces.size(), 7u);
  EXPECT_EQ(scene.m_models[0].m_faces[6].m_vertices, (std::vector<int>{8, 9, 10, 11}));
  EXPECT_TRUE(scene.m_models[1].m_isRemoved);

  // Merging a model with itself, with a negative index or with an index past the end leaves the
  // step's text empty and model 0 at 7 faces.
  for (auto [a, b] : {std::pair{0, 0}, {-1, 0}, {0, 2}}) {
    COperation untouched;
    scene.MergeModels(a, b, &untouched);
    EXPECT_EQ(untouched.m_text, "");
  }
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 7u);
}

TEST(Scene, MergeMaterialsRepaintsFacesAndRecordsWhatTheyHad) {
  CCentigrade scene;
  scene.m_materials.assign(3, CMaterial());
  scene.m_models = {fixtures::Cube(), fixtures::Quad(), CModel()};
  scene.m_models[0].m_faces[2].m_material = 2;
  scene.m_models[0].m_faces[3].m_material = 1;
  scene.m_models[1].m_faces[0].m_material = 2;
  scene.m_models[1].m_faces[0].m_isRemoved = true;  // removed faces take part
  scene.m_models[2].m_isRemoved = true;
  COperation step;
  // Faces that used material 2 take material 0. Each model's undo list holds one entry per face:
  // the old material where it changed, else -1. The cube's face 2 had 2; face 3 had 1 and is
  // untouched. The empty removed model gets an empty list.
  scene.MergeMaterials(0, 2, &step);
  EXPECT_TRUE(scene.m_materials[2].m_isRemoved);
  ASSERT_EQ(step.m_undoIndices.size(), 3u);
  EXPECT_EQ(step.m_undoIndices[0], (std::vector<int>{-1, -1, 2, -1, -1, -1}));
  EXPECT_EQ(step.m_undoIndices[1], (std::vector<int>{2}));
  EXPECT_TRUE(step.m_undoIndices[2].empty());
  EXPECT_EQ(scene.m_models[0].m_faces[2].m_material, 0);
  EXPECT_EQ(scene.m_models[0].m_faces[3].m_material, 1);

  // Merging a material into itself records nothing and does not remove it.
  COperation self;
  scene.MergeMaterials(1, 1, &self);
  EXPECT_TRUE(self.m_undoIndices.empty());
  EXPECT_FALSE(scene.m_materials[1].m_isRemoved);

  // Without a recorded step the merge still happens and writes nowhere else.
  scene.MergeMaterials(0, 1, nullptr);
  EXPECT_EQ(scene.m_models[0].m_faces[3].m_material, 0);
}

TEST(Scene, MakeNamesUniqueMatchesTheRescanOnRandomNamesAndHandlesThousands) {
  // The plain rule, scanning from the start after every rename.
  auto rescan = [](std::vector<CString> names) {
    int counter = 1;
    for (bool clash = true; clash;) {
      clash = false;
      for (size_t a = 0; a < names.size() && !clash; ++a)
        for (size_t b = 0; b < names.size(); ++b) {
          // Names clash when their lower-cased CP932 forms match. The later index of the pair is
          // renamed, and the scan restarts from the start so the new name is checked as well.
          if (a == b || kestrin::Cp932ToLower(names[a]) != kestrin::Cp932ToLower(names[b])) continue;
          names[std::max(a, b)] = "Model" + std::to_string(counter++);
          clash = true;
          break;
        }
    }
    return names;
  };
  // The pool mixes case variants with names in the Model pattern, so a new name can itself collide
  // with a name further on.
  const char* pool[] = {"Model1", "model2", "MODEL3", "Box", "box", "Model4", "a", "A", "Model10"};
  unsigned seed = 7;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::pair<const char*, bool>> in;
    // n cycles through 1 to 12.
    const int n = 1 + round % 12;
    for (int i = 0; i < n; ++i) {
      // A fixed linear congruential step makes all 200 rounds the same on every run. The high bits
      // pick a name, and two middle bits mark about one model in four as removed.
      seed = seed * 1103515245u + 12345u;
      in.emplace_back(pool[(seed >> 16) % 9], ((seed >> 8) & 3) == 0);
    }
    CCentigrade scene = SceneWithModels(in);
    std::vector<CString> before = Names(scene);
    scene.MakeModelNamesUnique();
    EXPECT_EQ(Names(scene), rescan(before)) << round;
  }
  CCentigrade many;
  // All 33000 entries are default models, and the last must end as Model33000, so renaming has to
  // reach that count.
  many.m_models.assign(33000, CModel());
  many.MakeModelNamesUnique();
  EXPECT_EQ(many.m_models[32999].m_name, "Model33000");
}
