// ASCII FBX of version 6, read by our own reader: the same records as a newer file would give.
#include <gtest/gtest.h>

#include <cmath>

#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "platform/Cp932.h"
#include "platform/Host.h"

namespace {

using fbx_fixtures::TempFolder;

TEST(FbxLegacy, ABoardOfVersion6ComesInLikeANewerFile) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("legacy");
  const std::string path = folder / "board.fbx";
  fbx_fixtures::WriteBytes(path, fbx_fixtures::kLegacyBoard);
  CCentigrade scene;
  ASSERT_EQ(ImportFbxFile(scene, path), FBX_OK);

  // Materials in the file's order after the scene's one.
  ASSERT_EQ(scene.m_materials.size(), 3u);
  const CMaterial& wood = scene.m_materials[1];
  const CMaterial& plain = scene.m_materials[2];
  EXPECT_EQ(wood.m_name, "Wood");
  EXPECT_FLOAT_EQ(wood.m_red, 0.5f);
  EXPECT_FLOAT_EQ(wood.m_green, 0.4f);
  EXPECT_FLOAT_EQ(wood.m_blue, 0.3f);
  EXPECT_FLOAT_EQ(wood.m_specular, 0.25f);
  EXPECT_FLOAT_EQ(wood.m_power, 12.0f);
  EXPECT_EQ(wood.m_textureName, "wood.jpg");
  EXPECT_EQ(plain.m_name, "Plain");
  EXPECT_FLOAT_EQ(plain.m_blue, 1.0f);
  EXPECT_FLOAT_EQ(plain.m_power, 1.0f);

  ASSERT_EQ(scene.m_models.size(), 2u);
  const CModel& board = scene.m_models[1];
  EXPECT_EQ(board.m_name, kestrin::Cp932("板"));
  // The triangle's corners 1 and 2 carry the quad's UVs there and merge; its corner 4 is new.
  EXPECT_EQ(board.m_vertices.size(), 5u);
  ASSERT_EQ(board.m_faces.size(), 3u);
  // The quad (0, 1, 2, 3) as (0, 1, 2) and (0, 2, 3), each the other way round.
  const CFace& first = board.m_faces[0];
  EXPECT_EQ(first.m_material, 2);
  EXPECT_EQ(board.m_faces[1].m_material, 2);
  const CVector a = board.m_vertices[first.m_vertices[0]];
  const CVector c = board.m_vertices[first.m_vertices[2]];
  EXPECT_EQ(a.m_x, 1.0f);
  EXPECT_EQ(a.m_y, 1.0f);
  EXPECT_EQ(c.m_x, 0.0f);
  EXPECT_EQ(c.m_y, 0.0f);
  EXPECT_FLOAT_EQ(first.m_uvs[0].m_u, 0.5f);
  EXPECT_FLOAT_EQ(first.m_uvs[0].m_v, 0.4f);
  EXPECT_FLOAT_EQ(first.m_uvs[2].m_v, 0.9f);
  // The triangle (1, 4, 2) as (2, 4, 1), on Wood; corner 4 has the UV (0.25, 0.1).
  const CFace& triangle = board.m_faces[2];
  EXPECT_EQ(triangle.m_material, 1);
  EXPECT_EQ(board.m_vertices[triangle.m_vertices[1]].m_x, 2.0f);
  EXPECT_FLOAT_EQ(triangle.m_uvs[1].m_u, 0.25f);
  EXPECT_FLOAT_EQ(triangle.m_uvs[1].m_v, 0.9f);
}

TEST(FbxLegacy, DamagedDataNeverReachesOutsideItsLists) {
  // Each text differs from the board in one place; the import reads what it can and never
  // indexes past a list.
  const struct {
    const char* what;
    std::string from, to;
    size_t faces;
  } cases[] = {
      {"a corner past the control points", "PolygonVertexIndex: 0,1,2,-4,1,4,-3",
       "PolygonVertexIndex: 0,1,99,-4,1,4,-3", 1},
      {"a last polygon without its end", "PolygonVertexIndex: 0,1,2,-4,1,4,-3", "PolygonVertexIndex: 0,1,2,-4,1,4,2",
       2},
      {"UV indices past the UVs", "UVIndex: 0,1,2,3,1,0,2", "UVIndex: 0,1,2,3,1,70000,-5", 3},
      {"too few UV indices", "UVIndex: 0,1,2,3,1,0,2", "UVIndex: 0", 3},
      {"a material slot the model lacks", "Materials: 1,0", "Materials: 5,-3", 3},
      {"vertices cut short", "          2,0,0\n", "          2\n", 2},
      {"no polygons", "PolygonVertexIndex: 0,1,2,-4,1,4,-3", "PolygonVertexIndex: ", 0},
      {"a negative huge index", "PolygonVertexIndex: 0,1,2,-4,1,4,-3", "PolygonVertexIndex: -2147483648,1,2,-4", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = fbx_fixtures::kLegacyBoard;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    std::vector<CFbxLoader::MeshRecord> meshes;
    std::vector<CFbxLoader::MaterialRecord> materials;
    std::string error;
    ASSERT_EQ(ReadLegacyFbx(text, meshes, materials, error), FBX_OK);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].m_triangleMaterials.size(), c.faces);
    for (uint32_t k : meshes[0].m_indices) EXPECT_LT(k, meshes[0].m_keys.size());
    for (int m : meshes[0].m_triangleMaterials) EXPECT_LT(m, static_cast<int>(materials.size()));
  }
}

TEST(FbxLegacy, TheVersionIsReadFromTheHeader) {
  EXPECT_EQ(AsciiFbxVersion(fbx_fixtures::kLegacyBoard), 6100);
  EXPECT_EQ(AsciiFbxVersion(fbx_fixtures::kQuadAndTriangle), 7400);
  EXPECT_EQ(AsciiFbxVersion(std::string("Kaydara FBX Binary  \0\x1a\0", 23)), 0);
  EXPECT_EQ(AsciiFbxVersion("no header here"), 0);
  EXPECT_EQ(AsciiFbxVersion("FBXHeaderExtension: { FBXVersion: 6100"), 0);  // never closed
}

}  // namespace
