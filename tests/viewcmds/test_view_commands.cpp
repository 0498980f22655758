// Camera presets, selectability switches and the background colour: viewing settings that
// record no step and leave the document unmodified.
#include <gtest/gtest.h>

#include "operations/ViewCommands.h"
#include "platform/Host.h"
#include "support/DocumentBytes.h"

namespace {

// All four flags are set, so the presets can be seen to replace these vectors with fresh,
// unflagged values.
CVector Flagged(float x, float y, float z) {
  CVector v(x, y, z);
  v.m_isRemoved = v.m_isHidden = v.m_isSelected = v.m_isMarked = true;
  return v;
}

void ExpectNoFlags(const CVector& v) {
  EXPECT_FALSE(v.m_isRemoved || v.m_isHidden || v.m_isSelected || v.m_isMarked);
}

class ViewCommandsTest : public ::testing::Test {
 protected:
  // The host is declared before its scope, so the scope is destroyed first and never outlives the
  // host; repaints and modified are read from it.
  kestrin::RecordingHost host;
  kestrin::ScopedHost scope{&host};
  CCentigrade scene;
};

}  // namespace

TEST_F(ViewCommandsTest, CameraPresetsSetTheRotationAndKeepTheDistance) {
  struct Case {
    int command;
    // True for the two pitch presets, which also zero the camera's height.
    bool heightToZero;
    float rx, ry, rz;
  };
  const Case cases[] = {
      {ID_VIEW_YAW_MINUS90, false, 0, -90, 0},  {ID_VIEW_PITCH_PLUS90, true, 90, 0, 0},
      {ID_VIEW_FRONT, false, 0, 0, 0},          {ID_VIEW_YAW_PLUS90, false, 0, 90, 0},
      {ID_VIEW_PITCH_MINUS90, true, -90, 0, 0}, {ID_VIEW_BACK, false, 0, 180, 0},
  };
  // Trace: translate (12, 34, -800) becomes (0, 34, -800), or (0, 0, -800) when pitching, and only
  // the rotation takes the preset's angles; scale, zoom and view angle stay as set, with one
  // repaint, no step and no modified flag.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    scene.m_camera.m_translate = Flagged(12, 34, -800);
    scene.m_camera.m_rotate = Flagged(5, 6, 7);
    scene.m_camera.m_scale = CVector(2, 3, 4);
    scene.m_zoom = 55;
    scene.m_viewAngle = 45;
    const size_t steps = scene.m_steps.size();
    host.repaints = 0;

    ASSERT_TRUE(ApplyCameraPreset(c.command, scene));
    const CAnimation& camera = scene.m_camera;
    EXPECT_EQ(camera.m_translate.m_x, 0);
    EXPECT_EQ(camera.m_translate.m_y, c.heightToZero ? 0 : 34);
    EXPECT_EQ(camera.m_translate.m_z, -800);
    EXPECT_EQ(camera.m_rotate.m_x, c.rx);
    EXPECT_EQ(camera.m_rotate.m_y, c.ry);
    EXPECT_EQ(camera.m_rotate.m_z, c.rz);
    ExpectNoFlags(camera.m_translate);
    ExpectNoFlags(camera.m_rotate);
    EXPECT_EQ(camera.m_scale.m_z, 4);
    EXPECT_EQ(scene.m_zoom, 55);
    EXPECT_EQ(scene.m_viewAngle, 45);
    EXPECT_EQ(host.repaints, 1);
    EXPECT_EQ(scene.m_steps.size(), steps);
    EXPECT_FALSE(host.modified);

    // The same key again gives the same view.
    const CAnimation before = camera;
    // Applying the same preset again must give the same view, since it sets absolute values rather
    // than adding to the current rotation.
    ASSERT_TRUE(ApplyCameraPreset(c.command, scene));
    EXPECT_EQ(camera.m_translate.m_y, before.m_translate.m_y);
    EXPECT_EQ(camera.m_rotate.m_x, before.m_rotate.m_x);
    EXPECT_EQ(camera.m_rotate.m_y, before.m_rotate.m_y);
  }

  // Any other command leaves the camera alone and draws nothing.
  scene.m_camera.m_translate = CVector(1, 2, 3);
  host.repaints = 0;
  // A command that is not a preset returns false.
  EXPECT_FALSE(ApplyCameraPreset(ID_VIEW_WORKSTEP_LIST, scene));
  EXPECT_EQ(scene.m_camera.m_translate.m_x, 1);
  EXPECT_EQ(host.repaints, 0);
}

TEST_F(ViewCommandsTest, SelectabilitySwitchesInvertOnlyTheirOwnFlag) {
  const int commands[] = {ID_SELECTABLE_VERTEX, ID_SELECTABLE_EDGE, ID_SELECTABLE_FACE};
  bool* flags[] = {&scene.m_verticesSelectable, &scene.m_edgesSelectable, &scene.m_facesSelectable};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(commands[i]);
    // SelectableFlag returns the address of the scene field the command controls.
    ASSERT_EQ(SelectableFlag(commands[i], scene), flags[i]);
    ASSERT_TRUE(ToggleSelectable(commands[i], scene));
    // All three flags start true, so after one toggle only the switched flag reads false; a second
    // toggle restores it.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(*flags[j], j != i);
    ASSERT_TRUE(ToggleSelectable(commands[i], scene));
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(*flags[j]);
  }
  // An unrelated command maps to no flag and toggles nothing.
  EXPECT_EQ(SelectableFlag(ID_VIEW_YAW_MINUS90, scene), nullptr);
  EXPECT_FALSE(ToggleSelectable(ID_VIEW_YAW_MINUS90, scene));
  // Nothing is drawn differently until the next render, and nothing is recorded.
  EXPECT_EQ(host.repaints, 0);
  EXPECT_TRUE(scene.m_steps.empty());
  EXPECT_FALSE(host.modified);
}

TEST_F(ViewCommandsTest, BackgroundColourLastsThroughNewDocumentsAndLoadingAndIsNotSaved) {
  // The bytes are taken before the colour changes, so they serve as the reference for the
  // unchanged document.
  const std::vector<uint8_t> saved = fixtures::DocumentBytes(scene);

  SetBackgroundColor(ColorRef{200, 10, 0}, scene);
  EXPECT_EQ(scene.m_backgroundColor, (ColorRef{200, 10, 0}));
  EXPECT_EQ(host.repaints, 1);
  EXPECT_FALSE(host.modified);
  EXPECT_TRUE(scene.m_steps.empty());
  // Documents do not hold the colour.
  EXPECT_EQ(fixtures::DocumentBytes(scene), saved);

  // Neither a reset nor loading the earlier bytes may restore the default colour.
  scene.Reset();  // File New
  EXPECT_EQ(scene.m_backgroundColor, (ColorRef{200, 10, 0}));
  std::string error;
  ASSERT_TRUE(fixtures::LoadBytes(saved, scene, nullptr, &error)) << error;
  EXPECT_EQ(scene.m_backgroundColor, (ColorRef{200, 10, 0}));
}
