/*
 * Exercises the model and material property panels: what they fill the controls with, how they
 * take an edited field, a trackbar release, a subdivision radio or a texture choice, and the one
 * undoable step each change records. MPanelTest gives each test its own logged scene with a
 * RecordingHost installed. The panel actions are built with callbacks that count panel refreshes
 * and colour redraws. Each action returns the text for its edit and whether to rewrite it, a
 * trackbar position for material values, and a pointer to the step it recorded, which is null when
 * it recorded none. The texture tests make a test-data folder current for the lookup and restore
 * the previous one afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "operations/ModelMaterialPanels.h"
#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Host.h"
#include "support/FakeStepList.h"
#include "support/Fixtures.h"
#include "support/ImageFixtures.h"
#include "support/TestData.h"
#include "image/DibStream.h"

using panels::MaterialValue;

namespace {

// A scene of its own with a recording log and host, as the panels see them.
class MPanelTest : public ::testing::Test, protected fixtures::LoggedScene {
 protected:
  // host is declared before hostScope, so the host exists when the scope installs it. Steps take
  // the panel set in the log, which the rename test checks.
  MPanelTest() : hostScope(&host) {
    log.m_currentPanel = kPanelModel;
  }

  size_t StepCount() const { return scene.m_steps.size(); }
  // The texts default to empty because most panel steps carry none.
  void ExpectLast(StepType type, float p1, float p2, float p3, const CString& text = "", const CString& text2 = "") {
    ASSERT_FALSE(scene.m_steps.empty());
    fixtures::ExpectStep(scene.m_steps.back(), type, p1, p2, p3, text, text2);
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope;
  // Counted by the refresh callback each actions object is built with.
  int refreshes = 0;
  // Counted by the material panel's colour redraw callback.
  int colourRedraws = 0;
};

// Two live models and a removed one between them; the first is current.
class ModelPanelTest : public MPanelTest {
 protected:
  // Three cubes, so face and vertex counts are known; index 1 is removed, and index 2 ("Body") is
  // the live name the rename test collides with.
  ModelPanelTest() {
    scene.m_models.clear();
    for (const char* name : {"Model1", "Gone", "Body"}) {
      CModel m = fixtures::Cube();
      m.m_name = name;
      scene.m_models.push_back(m);
    }
    scene.m_models[1].m_isRemoved = true;
    scene.m_currentModel = 0;
  }
  // The refresh callback adds to the fixture's counter, so tests see each panel refresh.
  panels::ModelPanelActions actions{[this] { ++refreshes; }, scene, log};
};

// Two materials, the second current.
class MaterialPanelTest : public MPanelTest {
 protected:
  // Two default materials: index 1 ("Metal") is current and index 0 ("Skin") gives a name to
  // collide with.
  MaterialPanelTest() {
    log.m_currentPanel = kPanelMaterial;
    scene.m_materials.resize(2);
    scene.m_materials[0].m_name = "Skin";
    scene.m_materials[1].m_name = "Metal";
    scene.m_currentMaterial = 1;
  }
  // The material at index 1, even when a test moves m_currentMaterial elsewhere.
  CMaterial& Current() { return scene.m_materials[1]; }
  panels::MaterialPanelActions actions{[this] { ++refreshes; }, [this] { ++colourRedraws; }, scene, log};
};

}  // namespace

// ---- model panel ----

TEST_F(ModelPanelTest, FillCountsWithoutChangingVertexFlags) {
  CModel& m = scene.m_models[0];
  // Two extra vertices that no face uses, one of them flagged removed already; a face that
  // uses vertex 0 is removed, so only five quads, a hidden triangle and a line remain.
  m.m_vertices.emplace_back(5, 5, 5);
  m.m_vertices.emplace_back(6, 6, 6);
  // Vertex 9 is already removed and vertex 8 is used by no face, so neither counts.
  m.m_vertices[9].m_isRemoved = true;
  m.m_vertices[1].m_isRemoved = true;  // used by a live face: counted, and stays as it is
  m.m_faces[0].m_isRemoved = true;
  CFace tri = fixtures::Face({0, 1, 2});
  tri.m_isHidden = true;
  m.m_faces.push_back(tri);
  m.m_faces.push_back(fixtures::Face({4, 5}));
  m.m_faces.push_back(fixtures::Face({6, 7}));
  m.m_subdivisionLevel = 4;
  m.m_smoothingAngle = 30;

  // Fill takes the radio shown before and returns the one to show; level 4 maps to radio 2, and
  // the angle is written with six decimals.
  const panels::ModelPanelFill fill = actions.Fill(0);
  EXPECT_TRUE(fill.hasModel);
  EXPECT_EQ(fill.name, "Model1");
  EXPECT_EQ(fill.smoothingAngle, "30.000000");
  EXPECT_EQ(fill.vertices, "8");  // the hidden triangle's corners count as used
  EXPECT_EQ(fill.lines, "2");
  EXPECT_EQ(fill.triangles, "0");  // hidden
  EXPECT_EQ(fill.quads, "5");
  EXPECT_EQ(fill.radio, 2);
  // Filling only counts: no vertex flag changes and the document stays unmodified.
  EXPECT_TRUE(m.m_vertices[1].m_isRemoved);
  EXPECT_FALSE(m.m_vertices[8].m_isRemoved);
  EXPECT_TRUE(m.m_vertices[9].m_isRemoved);
  EXPECT_FALSE(host.modified);

  // A level without a radio keeps the radio shown before; no current model fills nothing.
  m.m_subdivisionLevel = 3;
  // Level 3 has no radio, so the radio passed in, 1, comes back.
  EXPECT_EQ(actions.Fill(1).radio, 1);
  // 7 is outside the three models: nothing is filled and the radio passed in is returned.
  scene.m_currentModel = 7;
  const panels::ModelPanelFill none = actions.Fill(3);
  EXPECT_FALSE(none.hasModel);
  EXPECT_EQ(none.radio, 3);
}

TEST_F(ModelPanelTest, RenameRefusesOtherModelsNamesAndRecordsEitherWay) {
  struct Case {
    const char* typed;
    const char* shown;  // UTF-8
    bool rewrite;
    bool message;
  };
  // Each case records a name step with the shown name and the old one, refreshes the panel once
  // and marks the document modified, whether refused or not. A refusal rewrites the edit with the
  // kept name and shows one message.
  const Case cases[] = {
      {"MODEL1", "MODEL1", false, false},  // its own name in other capitals
      {"body", "MODEL1", true, true},      // another live model's, any capitals
      {"gone", "gone", false, false},      // a removed model's name is free
      {"gone", "gone", false, false},      // left without a change: recorded again
      {"頭部", "頭部", false, false},
      {"\xF0\x9F\x98\x80", "頭部", true, true},  // the code page cannot hold it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    host.messages.clear();
    host.modified = false;
    const int before = refreshes;
    const CString old = scene.m_models[0].m_name;
    const panels::FieldResult r = actions.OnKillFocusName(c.typed);
    EXPECT_EQ(kestrin::Cp932ToUtf8(r.text), c.shown);
    EXPECT_EQ(r.rewrite, c.rewrite);
    EXPECT_EQ(scene.m_models[0].m_name, r.text);
    EXPECT_EQ(host.messages.size(), c.message ? 1u : 0u);
    EXPECT_EQ(refreshes, before + 1);
    EXPECT_TRUE(host.modified);
    // The returned pointer is the last step in the list, tagged with the model panel the log
    // holds.
    ASSERT_EQ(r.step, &scene.m_steps.back());
    EXPECT_EQ(r.step->m_panel, kPanelModel);
    ExpectLast(kStepModelName, 0, 0, 0, r.text, old);
  }
  // The messages left are those of the last case, the emoji.
  if (!host.messages.empty()) {
    EXPECT_EQ(host.messages[0], kestrin::Cp932("名前が重複しています！"));
  }
}

TEST_F(ModelPanelTest, SmoothingAngleTakesAnyNumberAndRebuildsNormals) {
  struct Case {
    const char* text;
    float angle;
  };
  // The angle is whatever float the text parses to, with no clamping. Text that does not parse, an
  // empty field, or 1e39, which is beyond float range, stores 0.
  const Case cases[] = {{"45", 45}, {"45", 45}, {"-10.5", -10.5f}, {"720", 720}, {"abc", 0}, {"1e39", 0}, {"", 0}};
  CModel& m = scene.m_models[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const float old = m.m_smoothingAngle;
    host.modified = false;
    const panels::FieldResult r = actions.OnKillFocusSmoothingAngle(c.text);
    // Nothing is rewritten, even for text that is stored as 0.
    EXPECT_FALSE(r.rewrite);
    EXPECT_FLOAT_EQ(m.m_smoothingAngle, c.angle);
    EXPECT_TRUE(host.modified);
    // p1 is the new angle and p3 the old one, so a repeated "45" records 45 over 45.
    ExpectLast(kStepSmoothingAngle, c.angle, 0, old);
  }
  // At 0 every corner takes only its own face's normal: the cube's corners are not blended.
  ASSERT_FALSE(m.m_faces[0].m_cornerNormals.empty());
  fixtures::ExpectVector(m.m_faces[0].GetCornerNormal(0), m.m_faces[0].m_normal.m_x, m.m_faces[0].m_normal.m_y,
                         m.m_faces[0].m_normal.m_z, "corner normal at angle 0");
}

TEST_F(ModelPanelTest, SubdivisionRadiosSetLevelsAndRecordTheOldOne) {
  struct Case {
    int radio;
    int level;
    int type;
  };
  // Radios 0, 1, 2 and 3 give levels 0, 2, 4 and 8 and step numbers 45 to 48. Each step records
  // model index 2 and the old level, and choosing radio 3 again still records a step.
  const Case cases[] = {{1, 2, 46}, {3, 8, 48}, {3, 8, 48}, {2, 4, 47}, {0, 0, 45}};
  scene.m_currentModel = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    const int old = scene.m_models[2].m_subdivisionLevel;
    host.modified = false;
    // A non-null step comes back even when the level does not change.
    ASSERT_NE(actions.OnSubdivision(c.radio), nullptr);
    EXPECT_EQ(scene.m_models[2].m_subdivisionLevel, c.level);
    EXPECT_TRUE(host.modified);
    ExpectLast(StepFromNumber(c.type), 2, static_cast<float>(old), 0);
  }
}

TEST_F(ModelPanelTest, ALevelPastTheFaceBudgetIsKeptAndSaidOnceWhenChosen) {
  // 250000 quads and a triangle: 16000048 faces after three steps, 4000012 after two.
  CModel big = fixtures::Grid(500, 500);
  big.m_faces.push_back(fixtures::Face({0, 1, 502}));
  scene.m_models[2] = big;
  scene.m_currentModel = 2;
  const std::string said =
      kestrin::Cp932("分割後の面の数が多すぎるため、この分割数は使えません。曲面化せずに表示します。");
  // Level 8 is three subdivision steps, which takes the face count past the budget. The level is
  // still kept and recorded, and one message is shown at the choice.
  ASSERT_NE(actions.OnSubdivision(3), nullptr);
  EXPECT_EQ(scene.m_models[2].m_subdivisionLevel, 8);
  ExpectLast(kStepSubdivision8, 2, 0, 0);
  ASSERT_EQ(host.messages, std::vector<std::string>{said});
  // The panel shows radio 3 for the kept level.
  EXPECT_EQ(actions.Fill(0).radio, 3);
  scene.Render();
  scene.Render();
  EXPECT_EQ(host.messages.size(), 1u) << "drawing says nothing";

  // Level 4 (two steps, 4000012 faces) shows nothing; choosing level 8 again shows the message
  // again.
  ASSERT_NE(actions.OnSubdivision(2), nullptr);
  EXPECT_EQ(scene.m_models[2].m_subdivisionLevel, 4);
  EXPECT_EQ(host.messages.size(), 1u);
  ASSERT_NE(actions.OnSubdivision(3), nullptr);
  EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(ModelPanelTest, WithoutCurrentModelNothingIsRecorded) {
  // -1 is no model and 3 is past the last of three: none of the three fields records, marks the
  // document modified or refreshes.
  for (int current : {-1, 3}) {
    scene.m_currentModel = current;
    const size_t steps = StepCount();
    host.modified = false;
    EXPECT_EQ(actions.OnKillFocusName("X").step, nullptr);
    EXPECT_EQ(actions.OnKillFocusSmoothingAngle("10").step, nullptr);
    EXPECT_EQ(actions.OnSubdivision(1), nullptr);
    EXPECT_EQ(StepCount(), steps);
    EXPECT_FALSE(host.modified);
    EXPECT_EQ(refreshes, 0);
  }
}

// ---- material panel ----

TEST_F(MaterialPanelTest, FillShowsValuesAndTruncatedTrackbarPositions) {
  // For values from 0 to 1 the position is the value times 100, truncated: 0.999 gives 99, 0.29
  // gives 29, and blue's default shows as 80. Power 128 from a file is held to 100 on its trackbar
  // while its text keeps 128, and ambient -0.5 is held to 0.
  CMaterial& m = Current();
  m.m_red = 0.999f;
  m.m_green = 0.29f;
  m.m_power = 128;  // from a file: beyond the trackbar
  m.m_ambient = -0.5f;
  m.m_textureName = "wood.bmp";
  const panels::MaterialPanelFill fill = actions.Fill();
  ASSERT_TRUE(fill.hasMaterial);
  EXPECT_EQ(fill.name, "Metal");
  EXPECT_EQ(fill.values[0], "0.999000");
  EXPECT_EQ(fill.positions[0], 99);
  EXPECT_EQ(fill.positions[1], 29);
  EXPECT_EQ(fill.positions[2], 80);
  EXPECT_EQ(fill.values[7], "128.000000");
  EXPECT_EQ(fill.positions[7], 100);
  EXPECT_EQ(fill.positions[8], 0);
  EXPECT_EQ(fill.textureName, "wood.bmp");

  // Index 2 is past the two materials: nothing is filled and the swatch is an empty ColorRef.
  scene.m_currentMaterial = 2;
  EXPECT_FALSE(actions.Fill().hasMaterial);
  EXPECT_EQ(actions.SwatchColor(), ColorRef{});
}

TEST_F(MaterialPanelTest, ValueEditsClampMoveTheirTrackbarAndRecordTheirStep) {
  struct Case {
    MaterialValue value;
    const char* text;
    float stored;
    bool rewrite;
    const char* shown;
    int position;
    int type;
    bool colour;
  };
  // Each edit clamps to its range and rewrites the edit only when it clamped. Text that does not
  // parse ("abc", "nan") stores 0 without a rewrite. Power is held to 0–100 and keeps fractions,
  // its position truncated, so 37.9 gives 37.
  const Case cases[] = {
      {MaterialValue::Red, "1.5", 1, true, "1", 100, 84, true},
      {MaterialValue::Green, "0.25", 0.25f, false, "", 25, 85, true},
      {MaterialValue::Blue, "-3", 0, true, "0", 0, 86, true},
      {MaterialValue::Opacity, "0.999", 0.999f, false, "", 99, 87, false},
      {MaterialValue::Diffuse, "abc", 0, false, "", 0, 88, false},
      {MaterialValue::Emission, "1", 1, false, "", 100, 89, false},
      {MaterialValue::Specular, "nan", 0, false, "", 0, 90, false},
      {MaterialValue::Power, "250", 100, true, "100", 100, 91, false},
      {MaterialValue::Power, "37.9", 37.9f, false, "", 37, 91, false},
      {MaterialValue::Power, "-3", 0, true, "0", 0, 91, false},
      {MaterialValue::Ambient, "0.5", 0.5f, false, "", 50, 92, false},
      {MaterialValue::Ambient, "0.5", 0.5f, false, "", 50, 92, false},  // unchanged: recorded again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const panels::MaterialValueSpec& spec = panels::MaterialValueSpecOf(c.value);
    CMaterial& m = Current();
    // spec.m_field points at the CMaterial member the value edits, so one loop covers each value.
    const float old = m.*spec.m_field;
    host.modified = false;
    const int redraws = colourRedraws;
    const panels::MaterialValueResult r = actions.OnValueEdit(c.value, c.text);
    EXPECT_FLOAT_EQ(m.*spec.m_field, c.stored);
    EXPECT_EQ(r.rewrite, c.rewrite);
    EXPECT_EQ(r.text, c.shown);
    EXPECT_TRUE(r.moveTrackbar);
    EXPECT_EQ(r.position, c.position);
    // Only red, green and blue report a colour change, and each such change triggers one colour
    // redraw.
    EXPECT_EQ(r.colourChanged, c.colour);
    EXPECT_EQ(colourRedraws, redraws + (c.colour ? 1 : 0));
    EXPECT_TRUE(host.modified);
    ASSERT_EQ(r.step, &scene.m_steps.back());
    // Each value has its own step number (84 to 92), recording the stored value, material index 1
    // and the old value.
    ExpectLast(StepFromNumber(c.type), c.stored, 1, old);
  }
  // The GL colours follow: diffuse is the colour times the diffuse factor.
  const CMaterial& m = Current();
  EXPECT_FLOAT_EQ(m.m_glDiffuse[0], m.m_red * m.m_diffuse);
  EXPECT_FLOAT_EQ(m.m_glAmbient[1], m.m_green * m.m_ambient);
  EXPECT_FLOAT_EQ(m.m_glDiffuse[3], m.m_opacity);
  // Value edits redraw the colour but never ask for a panel refresh.
  EXPECT_EQ(refreshes, 0);
}

TEST_F(MaterialPanelTest, TrackbarsWriteTheirValueAsTextAndReadItBack) {
  struct Case {
    MaterialValue value;
    int position;
    float stored;
    const char* shown;
    bool moved;
    int type;
  };
  // The position becomes the value (divided by 100, except for power), written as six-decimal text
  // that is then read back. A position outside 0 to 100 is held to that range and the trackbar is
  // moved there.
  const Case cases[] = {
      {MaterialValue::Opacity, 37, 0.37f, "0.370000", false, 78},
      {MaterialValue::Red, 100, 1, "1.000000", false, 75},
      {MaterialValue::Power, 64, 64, "64.000000", false, 82},
      {MaterialValue::Ambient, 0, 0, "0.000000", false, 83},
      {MaterialValue::Blue, 250, 1, "1.000000", true, 77},  // kept in the trackbar's range
      {MaterialValue::Specular, -7, 0, "0.000000", true, 81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const panels::MaterialValueSpec& spec = panels::MaterialValueSpecOf(c.value);
    CMaterial& m = Current();
    const float old = m.*spec.m_field;
    const panels::MaterialValueResult r = actions.OnTrackbarReleased(c.value, c.position);
    EXPECT_TRUE(r.rewrite);
    EXPECT_EQ(r.text, c.shown);
    EXPECT_EQ(m.*spec.m_field, c.stored);  // exactly what the text says
    EXPECT_EQ(r.moveTrackbar, c.moved);
    EXPECT_EQ(r.colourChanged, spec.m_colour);
    ExpectLast(StepFromNumber(c.type), c.stored, 1, old);
  }
  // Red and blue were set to 1 and green kept its default, so the swatch reads 255, 204, 255.
  EXPECT_EQ(actions.SwatchColor(), (ColorRef{255, 204, 255}));
}

TEST_F(MaterialPanelTest, RenameRefusesOtherMaterialsNames) {
  // "SKIN" matches Skin when case is ignored: it is refused with one message and the edit is
  // rewritten to Metal, yet a step with Metal as both names is recorded.
  panels::FieldResult r = actions.OnKillFocusName("SKIN");
  EXPECT_TRUE(r.rewrite);
  EXPECT_EQ(r.text, "Metal");
  ASSERT_EQ(host.messages.size(), 1u);
  ExpectLast(kStepMaterialName, 1, 0, 0, "Metal", "Metal");

  // Typed UTF-8 is stored as CP932, and the step keeps the old name.
  r = actions.OnKillFocusName("鉄");
  EXPECT_FALSE(r.rewrite);
  EXPECT_EQ(Current().m_name, kestrin::Cp932("鉄"));
  ExpectLast(kStepMaterialName, 1, 0, 0, kestrin::Cp932("鉄"), "Metal");
  // One refresh for each rename, refused or taken.
  EXPECT_EQ(refreshes, 2);
}

TEST_F(MaterialPanelTest, TexturesFromTheDialogKeepTheFileNameTypedOnesTheWholeText) {
  SKIP_WITHOUT_TEST_DATA();
  // The dialog's answer: the file name only, looked for in the current folder (the panel makes
  // the dialog's folder current).
  const std::string folder = fixtures::TestDataFolder() + "/images/bmp";
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  // The dialog passes a full path; the material and the step keep only the file name, and the
  // step's second text is empty.
  panels::FieldResult r = actions.OnTextureChosen(folder + "/suite_g_pal8.bmp");
  std::filesystem::current_path(saved);
  EXPECT_TRUE(r.rewrite);
  EXPECT_EQ(r.text, "suite_g_pal8.bmp");
  EXPECT_EQ(Current().m_textureName, "suite_g_pal8.bmp");
  ExpectLast(kStepTextureFile, 1, 0, 0, "suite_g_pal8.bmp", "");
  EXPECT_TRUE(host.messages.empty());

  // Typed: the whole text; its image is held.
  host.modified = false;
  const std::string path = folder + "/suite_g_rgb24.bmp";
  // A typed path is kept whole and its image is loaded with pixels; the step records the new and
  // the old texture names.
  r = actions.OnKillFocusTextureName(path);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_TRUE(Current().m_image);
  EXPECT_TRUE(Current().m_image->HasPixels());
  EXPECT_EQ(Current().m_textureName, path);
  ExpectLast(kStepTextureName, 1, 0, 0, path, "suite_g_pal8.bmp");
  EXPECT_TRUE(host.modified);

  // A cancelled dialog does nothing at all.
  const size_t steps = StepCount();
  // An empty answer is a cancelled dialog: no step.
  EXPECT_EQ(actions.OnTextureChosen("").step, nullptr);
  EXPECT_EQ(StepCount(), steps);

  // Emptying the field turns the texture off.
  actions.OnKillFocusTextureName("");
  EXPECT_EQ(Current().m_textureName, "");
  EXPECT_FALSE(Current().m_image && Current().m_image->HasPixels());
  EXPECT_TRUE(host.messages.empty());
  ExpectLast(kStepTextureName, 1, 0, 0, "", path);
}

TEST_F(MaterialPanelTest, TextureThatDoesNotLoadLeavesTheMaterialAsItWas) {
  SKIP_WITHOUT_TEST_DATA();
  const std::string working = fixtures::TestDataFile("images/bmp/suite_g_pal8.bmp");
  const std::string undecodable = fixtures::TestDataFile("images/bmp/suite_q_rgb24jpeg.bmp");
  const std::string failed = kestrin::Cp932("テクスチャファイルの読み込みに失敗しました") + "\n";
  // The message names the file and says why on a line of its own.
  const std::string missing = "\n" + kestrin::ErrorText(ENOENT);
  const std::string notRead = "\n" + kestrin::Cp932("読み込める形式の画像ではありません。");
  const std::string codingNotRead = "\n" + kestrin::Cp932("この符号化方式（ビット数や圧縮の種類）の画像は読み込めません。");
  const std::string photo = "kestrin-panel-" + std::to_string(::getpid()) + ".jpeg";
  ASSERT_TRUE(fixtures::WriteFile((std::filesystem::temp_directory_path() / photo).string(),
                                  fixtures::Text("a picture of a kind no reader takes")));
  const std::string photoPath = (std::filesystem::temp_directory_path() / photo).string();
  struct Case {
    const char* what;
    std::function<panels::FieldResult()> choose;
    std::string message;
  };
  // Each case expects no step, an unmodified document, one message, and the edit rewritten with
  // the texture still in use. The message is the failure line, the name as chosen (file name only)
  // or typed (whole text), and the reason. Characters the code page cannot hold show as "?".
  const Case cases[] = {
      {"chosen, missing", [&] { return actions.OnTextureChosen("C:\\tex\\wood.bmp"); }, failed + "wood.bmp" + missing},
      {"typed, missing", [&] { return actions.OnKillFocusTextureName("C:\\tex\\wood.bmp"); },
       failed + "C:\\tex\\wood.bmp" + missing},
      // The chosen file is kept by its name, which the current folder here does not hold.
      {"chosen, not in the current folder", [&] { return actions.OnTextureChosen(undecodable); },
       failed + "suite_q_rgb24jpeg.bmp" + missing},
      {"typed, a coding of its format it does not read", [&] { return actions.OnKillFocusTextureName(undecodable); },
       failed + undecodable + codingNotRead},
      {"typed, a kind it does not read", [&] { return actions.OnKillFocusTextureName(photoPath); },
       failed + photoPath + notRead},
      {"typed, beyond the code page", [&] { return actions.OnKillFocusTextureName("/tmp/\xF0\x9F\x98\x80.bmp"); },
       failed + "/tmp/?.bmp\n" + kestrin::Cp932("ファイル名に、文書に保存できない文字が含まれています。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case first loads the working texture by typing it, so the material starts from the same
    // image.
    ASSERT_NE(actions.OnKillFocusTextureName(working).step, nullptr);
    const DibStream* image = Current().m_image.get();
    ASSERT_TRUE(image && image->HasPixels());
    Current().m_textureId = 7;  // as if the view had uploaded it
    host.messages.clear();
    host.modified = false;
    const size_t steps = StepCount();

    const panels::FieldResult r = c.choose();
    EXPECT_EQ(r.step, nullptr);
    EXPECT_EQ(StepCount(), steps);
    EXPECT_FALSE(host.modified);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], c.message);
    // The edit shows the texture the material keeps drawing with.
    EXPECT_TRUE(r.rewrite);
    EXPECT_EQ(r.text, working);
    EXPECT_EQ(Current().m_textureName, working);
    // The same image object and texture id remain, so nothing was reloaded or dropped.
    EXPECT_EQ(Current().m_image.get(), image);
    EXPECT_EQ(Current().m_textureId, 7u);
    Current().m_textureId.Release();
  }
  std::filesystem::remove(photoPath);
}

TEST_F(MaterialPanelTest, WithoutCurrentMaterialOnlyTheTextureStepsAreRecorded) {
  // 5 is past the two materials: value edits, trackbar releases and renames return no step. A
  // typed texture name still records a texture step for index 5, changes no material and leaves
  // the edit as typed.
  scene.m_currentMaterial = 5;
  const size_t steps = StepCount();
  EXPECT_EQ(actions.OnValueEdit(MaterialValue::Red, "0.5").step, nullptr);
  EXPECT_EQ(actions.OnTrackbarReleased(MaterialValue::Power, 50).step, nullptr);
  EXPECT_EQ(actions.OnKillFocusName("X").step, nullptr);
  EXPECT_EQ(StepCount(), steps);

  const panels::FieldResult r = actions.OnKillFocusTextureName("a.bmp");
  EXPECT_FALSE(r.rewrite);
  ExpectLast(kStepTextureName, 5, 0, 0, "a.bmp", "");
  EXPECT_EQ(Current().m_textureName, "");
  EXPECT_EQ(scene.m_materials[0].m_textureName, "");
}

// ---- what the panels record, undone ----

TEST_F(MaterialPanelTest, UndoGivesBackWhatEachPanelStepChanged) {
  // Each change records one step, and UndoStep restores the current material and model 1 to what
  // they were before it. The cases run in turn on the same scene, each undone before the next.
  SKIP_WITHOUT_TEST_DATA();
  scene.m_models[0].m_name = "Body";
  CModel head = fixtures::Quad();
  head.m_name = "Head";
  scene.m_models.push_back(head);
  scene.m_currentModel = 1;
  // A model panel on the same scene and log with an empty refresh callback, as no refresh count is
  // checked here.
  panels::ModelPanelActions model{{}, scene, log};
  const CMaterial before = Current();
  const CModel modelBefore = scene.m_models[1];

  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"rename model", [&] { model.OnKillFocusName("Neck"); }},
      {"smoothing angle", [&] { model.OnKillFocusSmoothingAngle("12"); }},
      {"subdivision", [&] { model.OnSubdivision(3); }},
      {"rename material", [&] { actions.OnKillFocusName("Iron"); }},
      {"red edit", [&] { actions.OnValueEdit(MaterialValue::Red, "0.1"); }},
      {"power edit", [&] { actions.OnValueEdit(MaterialValue::Power, "250"); }},
      {"opacity trackbar", [&] { actions.OnTrackbarReleased(MaterialValue::Opacity, 37); }},
      {"ambient trackbar", [&] { actions.OnTrackbarReleased(MaterialValue::Ambient, 90); }},
      {"texture chosen", [&] {
         // The chosen texture is looked up in the current folder, so the images folder is made
         // current for the call and restored after it.
         const std::filesystem::path saved = std::filesystem::current_path();
         std::filesystem::current_path(fixtures::TestDataFolder() + "/images/bmp");
         actions.OnTextureChosen(fixtures::TestDataFile("images/bmp/suite_g_pal8.bmp"));
         std::filesystem::current_path(saved);
       }},
      {"texture typed", [&] { actions.OnKillFocusTextureName(fixtures::TestDataFile("images/bmp/suite_g_pal8.bmp")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t steps = StepCount();
    c.act();
    ASSERT_EQ(StepCount(), steps + 1);
    scene.UndoStep();
    ASSERT_EQ(StepCount(), steps);
    const CMaterial& m = Current();
    EXPECT_EQ(m.m_name, before.m_name);
    EXPECT_FLOAT_EQ(m.m_red, before.m_red);
    EXPECT_FLOAT_EQ(m.m_power, before.m_power);
    EXPECT_FLOAT_EQ(m.m_opacity, before.m_opacity);
    EXPECT_FLOAT_EQ(m.m_ambient, before.m_ambient);
    EXPECT_EQ(m.m_textureName, before.m_textureName);
    const CModel& after = scene.m_models[1];
    EXPECT_EQ(after.m_name, modelBefore.m_name);
    EXPECT_FLOAT_EQ(after.m_smoothingAngle, modelBefore.m_smoothingAngle);
    EXPECT_EQ(after.m_subdivisionLevel, modelBefore.m_subdivisionLevel);
  }
}
