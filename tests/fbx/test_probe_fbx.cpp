// kestrin-probe info and convert on FBX files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/Shell.h"

#include "FbxFixtures.h"
#include "scene/Document.h"

namespace {

using fixtures::Shell;

const std::string kProbe = KESTRIN_BINARY_DIR "/bin/kestrin-probe";

TEST(ProbeFbx, InfoOfARealFile) {
  SKIP_WITHOUT_TEST_DATA();
  if (access(kProbe.c_str(), X_OK) != 0) GTEST_SKIP() << "needs the probe";
  const std::string cube = fixtures::TestDataFile("fbx/ufbx_maya_textured_cube_7500_binary.fbx");
  // A new document's empty model and material, then the file's mesh and material; the import
  // is the second step.
  const std::string expected =
      "{\"result\": 0, \"models\": [{\"name\": \"Model1\", \"removed\": false, \"state\": 0, \"level\": 0, "
      "\"vertices\": 0, \"faces\": {\"2\": 0, \"3\": 0, \"4\": 0}}, {\"name\": \"pCube1\", \"removed\": false, "
      "\"state\": 0, \"level\": 0, \"vertices\": 14, \"faces\": {\"2\": 0, \"3\": 12, \"4\": 0}}], \"materials\": "
      "[{\"name\": \"Material1\", \"texture\": \"\", \"removed\": false}, {\"name\": \"phong1\", \"texture\": "
      "\"checkerboard_diffuse.png\", \"removed\": false}], \"steps\": 2}\n";
  EXPECT_EQ(Shell(kProbe + " info '" + cube + "' 2>/dev/null"), expected);
}

TEST(ProbeFbx, InfoAndConvert) {
  if (access(kProbe.c_str(), X_OK) != 0) GTEST_SKIP() << "needs the probe";
  fbx_fixtures::TempFolder folder("probe");

  // An own document with a Japanese model name and a quad, converted to FBX and read back.
  CCentigrade scene;
  scene.m_models[0].GenerateBox(CVector(0, 0, 0), CVector(100, 100, 100), CVector(1, 1, 1), 0);
  scene.m_models[0].m_name = "\x94\xA0";  // 箱 in CP932
  const std::string velmar = folder / "box.velmar", fbx = folder / "box.fbx";
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(velmar, scene, &error)) << error;
  EXPECT_EQ(Shell(kProbe + " convert '" + velmar + "' '" + fbx + "'"), "");
  const std::string back = Shell(kProbe + " info '" + fbx + "'");
  EXPECT_NE(back.find("{\"name\": \"箱\", \"removed\": false, \"state\": 0, \"level\": 0, \"vertices\": "),
            std::string::npos)
      << back;
  EXPECT_NE(back.find("\"faces\": {\"2\": 0, \"3\": 12, \"4\": 0}"), std::string::npos) << back;

  // A file the reader refuses (a binary head cut before its version: damaged): the reason, and
  // no output file from it.
  const std::string bad = folder / "bad.fbx";
  fbx_fixtures::WriteBytes(bad, std::string("Kaydara FBX Binary  \0\x1a\0", 23));
  EXPECT_EQ(Shell(kProbe + " info '" + bad + "' 2>/dev/null").rfind("failed: {\"result\": -2, \"error\": ", 0), 0u);
  EXPECT_EQ(Shell(kProbe + " convert '" + bad + "' '" + (folder / "x.fbx") + "' 2>/dev/null").rfind("failed", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "x.fbx"));
  // A write into a missing folder fails with a message.
  EXPECT_EQ(Shell(kProbe + " convert '" + velmar + "' '" + (folder / "no/x.fbx") + "' 2>&1").rfind("failed: ", 0), 0u);
}

}  // namespace
