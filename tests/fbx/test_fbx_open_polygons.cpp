// A mesh's last polygon ends with its index list, whether or not its last index carries the
// end mark (a negative index): it comes in whole in every form of the file, and takes its entry
// of the per-polygon layers, as it would with the mark. A polygon whose fan the reader may not
// hold is refused before any of the fan is built.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "FbxBinary.h"
#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/MemoryLimit.h"
#include "support/TestData.h"

namespace {

using fbx_binary::Name;
using fbx_binary::R;
using fbx_binary::Record;
using fbx_fixtures::Fingerprint;
using fbx_fixtures::ReadRecords;
using fbx_fixtures::TempFolder;

// The indices with the last one marked as the end of its polygon, as a writer that keeps the
// mark gives them.
std::vector<int> Closed(std::vector<int> corners) {
  if (!corners.empty() && corners.back() >= 0) corners.back() = -corners.back() - 1;
  return corners;
}

std::string Joined(const std::vector<int>& values) {
  std::string out;
  for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
  return out;
}

// The forms a mesh's index list can take in a file: the text of version 6 (bare values) and 7
// (a counted array), and binary arrays of 32-bit ints, as stored or deflated, and of 64-bit ints.
enum class Form { Text6, Text7, Binary6, Binary7Deflated, Binary7Wide };

// One mesh, "Square", on the four corners of a unit square with the polygon indices `corners`.
std::string SquareFile(Form form, const std::vector<int>& corners) {
  const std::vector<double> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::string squareText = "0,0,0,1,0,0,1,1,0,0,1,0";
  switch (form) {
    case Form::Text6:
      return "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 6100\n}\nObjects:  {\n"
             "\tModel: \"Model::Square\", \"Mesh\" {\n\t\tVertices: " + squareText +
             "\n\t\tPolygonVertexIndex: " + Joined(corners) +
             "\n\t}\n}\nConnections:  {\n\tConnect: \"OO\", \"Model::Square\", \"Model::Scene\"\n}\n";
    case Form::Text7:
      return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n"
             "\tGeometry: 10, \"Geometry::\", \"Mesh\" {\n\t\tVertices: *12 {\n\t\t\ta: " + squareText +
             "\n\t\t}\n\t\tPolygonVertexIndex: *" + std::to_string(corners.size()) + " {\n\t\t\ta: " +
             Joined(corners) +
             "\n\t\t}\n\t}\n\tModel: 20, \"Model::Square\", \"Mesh\" {\n\t\tVersion: 232\n\t}\n}\n"
             "Connections:  {\n\tC: \"OO\",20,0\n\tC: \"OO\",10,20\n}\n";
    case Form::Binary6: {
      Record header = R("FBXHeaderExtension").Add(R("FBXVersion").I(6100));
      Record model = R("Model").S(Name("Square", "Model")).S("Mesh");
      model.Add(R("Vertices").Array<double>('d', square, false));
      model.Add(R("PolygonVertexIndex").Array<int32_t>('i', corners, false));
      Record objects = R("Objects").Add(model);
      Record connections =
          R("Connections").Add(R("Connect").S("OO").S(Name("Square", "Model")).S(Name("Scene", "Model")));
      return fbx_binary::File(6100, {&header, &objects, &connections});
    }
    case Form::Binary7Deflated:
    case Form::Binary7Wide: {
      Record header = R("FBXHeaderExtension").Add(R("FBXVersion").I(7400));
      Record geometry = R("Geometry").L(10).S(Name("", "Geometry")).S("Mesh");
      geometry.Add(R("Vertices").Array<double>('d', square, true));
      if (form == Form::Binary7Wide) {
        geometry.Add(R("PolygonVertexIndex").Array<int64_t>('l', {corners.begin(), corners.end()}, false));
      } else {
        geometry.Add(R("PolygonVertexIndex").Array<int32_t>('i', corners, true));
      }
      Record objects = R("Objects").Add(geometry).Add(R("Model").L(20).S(Name("Square", "Model")).S("Mesh"));
      Record connections = R("Connections");
      connections.Add(R("C").S("OO").L(20).L(0)).Add(R("C").S("OO").L(10).L(20));
      return fbx_binary::File(7400, {&header, &objects, &connections});
    }
  }
  return std::string();
}

// Every form of a few meshes, read with and without the end mark of the last index: the same
// records, with all the triangles the polygons make.
TEST(FbxOpenPolygon, TheLastPolygonEndsWithTheIndexList) {
  const struct {
    const char* what;
    std::vector<int> corners;  // the last index without its mark
    size_t triangles;
  } meshes[] = {
      {"a lone triangle", {0, 1, 2}, 1},
      {"a lone quad", {0, 1, 2, 3}, 2},
      {"a quad, then a triangle", {0, 1, 2, -4, 0, 2, 3}, 3},
  };
  const struct {
    const char* what;
    Form form;
  } forms[] = {
      {"text, version 6", Form::Text6},
      {"text, version 7", Form::Text7},
      {"binary, version 6", Form::Binary6},
      {"binary, version 7, deflated", Form::Binary7Deflated},
      {"binary, version 7, 64-bit indices", Form::Binary7Wide},
  };
  for (const auto& mesh : meshes) {
    for (const auto& form : forms) {
      SCOPED_TRACE(std::string(mesh.what) + ", " + form.what);
      const fbx_fixtures::Records open = ReadRecords(SquareFile(form.form, mesh.corners));
      const fbx_fixtures::Records closed = ReadRecords(SquareFile(form.form, Closed(mesh.corners)));
      ASSERT_EQ(closed.code, FBX_OK) << closed.error;
      ASSERT_EQ(open.code, FBX_OK) << open.error;
      ASSERT_EQ(open.meshes.size(), 1u);
      EXPECT_EQ(open.meshes[0].m_triangleMaterials.size(), mesh.triangles);
      EXPECT_TRUE(Fingerprint(open) == Fingerprint(closed));
    }
  }

  // Through the import: the triangle "0,1,2" is a model of three vertices and one face.
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("lone");
  const std::string path = folder / "lone.fbx";
  fbx_fixtures::WriteBytes(path, SquareFile(Form::Text7, {0, 1, 2}));
  CCentigrade scene;
  ASSERT_EQ(ImportFbxFile(scene, path), FBX_OK);
  ASSERT_EQ(scene.m_models.size(), 2u);
  EXPECT_EQ(scene.m_models[1].m_vertices.size(), 3u);
  EXPECT_EQ(scene.m_models[1].m_faces.size(), 1u);
}

// The per-polygon layers count the last polygon as the geometry does: it takes its own
// material slot, and its texture on the node goes to that material.
TEST(FbxOpenPolygon, TheLastPolygonTakesItsEntryOfThePolygonLayers) {
  // The version 6 board with its texture on the node rather than on Wood, chosen per polygon:
  // none for the quad, the texture for the triangle (on Wood).
  std::string legacy = fbx_fixtures::kLegacyBoard;
  const std::string onMaterial = "\tConnect: \"OP\", \"Texture::wood\", \"Material::Wood\", \"DiffuseColor\"\n";
  ASSERT_NE(legacy.find(onMaterial), std::string::npos);
  legacy.replace(legacy.find(onMaterial), onMaterial.size(), "\tConnect: \"OO\", \"Texture::wood\", \"Model::板\"\n");
  legacy.insert(legacy.find("\t\tLayerElementMaterial:"),
                "\t\tLayerElementTexture: 0 {\n\t\t\tMappingInformationType: \"ByPolygon\"\n"
                "\t\t\tTextureId: -1,0\n\t\t}\n");
  const struct {
    const char* what;
    std::string file, closedEnd, openEnd;
  } boards[] = {
      {"version 7: a triangle with its own material and UVs", fbx_fixtures::kQuadAndTriangle,
       "a: 0,1,2,-4,4,1,-3\n", "a: 0,1,2,-4,4,1,2\n"},
      {"version 6: a texture on the node", legacy, "PolygonVertexIndex: 0,1,2,-4,1,4,-3\n",
       "PolygonVertexIndex: 0,1,2,-4,1,4,2\n"},
  };
  for (const auto& board : boards) {
    SCOPED_TRACE(board.what);
    std::string open = board.file;
    const size_t at = open.find(board.closedEnd);
    ASSERT_NE(at, std::string::npos);
    open.replace(at, board.closedEnd.size(), board.openEnd);
    const fbx_fixtures::Records closed = ReadRecords(board.file);
    const fbx_fixtures::Records read = ReadRecords(open);
    ASSERT_EQ(closed.code, FBX_OK) << closed.error;
    ASSERT_EQ(read.code, FBX_OK) << read.error;
    ASSERT_EQ(read.meshes.size(), 1u);
    ASSERT_EQ(read.materials.size(), 2u);
    // The triangle is the last polygon; Wood, the model's slot 0, is the file's first material.
    ASSERT_EQ(read.meshes[0].m_triangleMaterials.size(), 3u);
    EXPECT_EQ(read.meshes[0].m_triangleMaterials.back(), 0);
    EXPECT_EQ(read.materials[0].m_diffuseTexture, "C:\\maps\\wood.jpg");
    EXPECT_TRUE(Fingerprint(read) == Fingerprint(closed));
  }
}

// Removes the end mark of the last index of a binary file's index list, stored as it is (not
// deflated), in place. False when there is no such list or its last index has no mark.
bool UnmarkLastIndexInPlace(std::string& bytes) {
  const std::string key = std::string(1, '\x12') + "PolygonVertexIndex";  // its name's length, then the name
  const size_t at = bytes.find(key);
  if (at == std::string::npos) return false;
  const size_t array = at + key.size();
  if (array + 13 > bytes.size() || bytes[array] != 'i') return false;
  uint32_t count = 0, encoding = 0;
  std::memcpy(&count, bytes.data() + array + 1, 4);
  std::memcpy(&encoding, bytes.data() + array + 5, 4);
  const size_t last = array + 13 + 4 * (size_t{count} - 1);
  if (count == 0 || encoding != 0 || last + 4 > bytes.size()) return false;
  int32_t index = 0;
  std::memcpy(&index, bytes.data() + last, 4);
  if (index >= 0) return false;
  index = -index - 1;
  std::memcpy(bytes.data() + last, &index, 4);
  return true;
}

// Triangles Assimp finds in a file, -1 when it cannot read it (it reads version 7 only).
long AssimpTriangles(const std::string& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
  if (!scene) return -1;
  long triangles = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) triangles += scene->mMeshes[m]->mNumFaces;
  return triangles;
}

// Real files whose last index lost its mark, copied: each comes in through the reading process
// as the file itself does, with the triangles Assimp finds in the file (where it reads it).
TEST(FbxOpenPolygon, RealFilesWithoutTheLastEndMarkComeInWhole) {
  SKIP_WITHOUT_TEST_DATA();
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  const struct {
    const char* file;
    const char* closedEnd;  // in the text; empty for a binary file
    const char* openEnd;
    size_t vertices, triangles;
  } files[] = {
      {"ufbx_blender_279_default_6100_ascii.fbx", "4,0,3,-8", "4,0,3,7", 8, 12},
      {"ufbx_maya_cube_7100_ascii.fbx", "6,0,2,-5", "6,0,2,4", 14, 12},
      {"ufbx_maya_textured_cube_7500_ascii.fbx", "6,0,2,-5", "6,0,2,4", 14, 12},
      {"ufbx_maya_textured_cube_7500_binary.fbx", "", "", 14, 12},
      {"assimp_phong_cube.fbx", "", "", 14, 12},
      {"assimp_boxWithCompressedCTypeArray.fbx", "", "", 8, 12},
  };
  TempFolder folder("real-open");
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::string original = fixtures::TestDataFile(std::string("fbx/") + f.file);
    std::string bytes = fbx_fixtures::ReadBytes(original);
    ASSERT_FALSE(bytes.empty());
    if (*f.closedEnd) {
      const size_t at = bytes.find(f.closedEnd);
      ASSERT_NE(at, std::string::npos);
      ASSERT_EQ(bytes.find(f.closedEnd, at + 1), std::string::npos) << "the last indices are not unique";
      bytes.replace(at, std::strlen(f.closedEnd), f.openEnd);
    } else {
      ASSERT_TRUE(UnmarkLastIndexInPlace(bytes));
    }
    const std::string open = folder / f.file;
    fbx_fixtures::WriteBytes(open, bytes);

    CFbxLoader whole, unmarked;
    ASSERT_EQ(whole.Load(original), FBX_OK) << whole.m_error;
    ASSERT_EQ(unmarked.Load(open), FBX_OK) << unmarked.m_error;
    ASSERT_EQ(unmarked.m_meshes.size(), 1u);
    EXPECT_EQ(unmarked.m_meshes[0].m_keys.size(), f.vertices);
    EXPECT_EQ(unmarked.m_meshes[0].m_triangleMaterials.size(), f.triangles);
    EXPECT_TRUE(Fingerprint({FBX_OK, "", unmarked.m_meshes, unmarked.m_materials}) ==
                Fingerprint({FBX_OK, "", whole.m_meshes, whole.m_materials}));
    const long assimp = AssimpTriangles(original);
    if (assimp >= 0) {
      EXPECT_EQ(assimp, static_cast<long>(f.triangles));
    }
  }
}

// A Geometry on a version 7 binary file whose `array` (zeros) is read as `name`, beside a
// square's control points and a triangle's indices that it takes the place of.
std::string ZerosGeometry(const std::string& name, uint32_t zeros, const std::string& packed) {
  Record header = R("FBXHeaderExtension").Add(R("FBXVersion").I(7400));
  Record geometry = R("Geometry").L(10).S(Name("", "Geometry")).S("Mesh");
  Record array = R(name).Packed('i', zeros, packed);
  geometry.Add(name == "Vertices" ? array : R("Vertices").Array<double>('d', {0, 0, 0, 1, 0, 0, 1, 1, 0}, false));
  geometry.Add(name == "PolygonVertexIndex" ? array : R("PolygonVertexIndex").Array<int32_t>('i', {0, 1, -3}, false));
  Record objects = R("Objects").Add(geometry).Add(R("Model").L(20).S(Name("Zeros", "Model")).S("Mesh"));
  Record connections = R("Connections");
  connections.Add(R("C").S("OO").L(20).L(0)).Add(R("C").S("OO").L(10).L(20));
  return fbx_binary::File(7400, {&header, &objects, &connections});
}

// Index lists of millions of zeros without an end mark, deflated into files of a few hundred
// KB: each is one polygon on one control point whose fan would be as many triangles, 16 bytes
// each as records. Refused with the memory message before any of the fan is built: in about the
// time that reading the same list as control points takes, and, in this process, within a
// fraction of the memory the fan would take.
TEST(FbxOpenPolygon, AFanTooLargeForTheReaderIsRefusedBeforeItIsBuilt) {
  const struct {
    const char* what;
    uint32_t zeros;
  } fans[] = {
      // 1 GiB of records: more than the reading process may hold beside the list.
      {"64M corners", uint32_t{64} << 20},
      // 320 MiB of records: within the process's memory, more than the program takes back.
      {"20M corners", uint32_t{20} << 20},
  };
  for (const auto& f : fans) {
    SCOPED_TRACE(f.what);
    const std::string packed = fbx_binary::DeflatedZeros(size_t{f.zeros} * sizeof(int32_t));
    const std::string fan = ZerosGeometry("PolygonVertexIndex", f.zeros, packed);
    ASSERT_LT(fan.size(), 512u << 10);
    TempFolder folder("fan");
    const std::string path = folder / "fan.fbx", baseline = folder / "points.fbx";
    fbx_fixtures::WriteBytes(path, fan);
    fbx_fixtures::WriteBytes(baseline, ZerosGeometry("Vertices", f.zeros, packed));

    kestrin::RecordingHost host;
    kestrin::ScopedHost scoped(&host);
    using Clock = std::chrono::steady_clock;
    // Each time is the quickest of its reads: on a busy machine one read can stall for longer
    // than the whole refusal takes, so both are read again (at most four times) until the
    // quickest refusal is within bounds.
    Clock::duration reading{}, refusing{};
    CFbxLoader loader;
    int code = FBX_OK;
    for (int round = 0; round < 4 && (round == 0 || refusing >= 4 * reading); ++round) {
      auto start = Clock::now();
      CFbxLoader points;
      ASSERT_EQ(points.Load(baseline), FBX_OK) << points.m_error;
      ASSERT_EQ(points.m_meshes.size(), 1u);
      ASSERT_EQ(points.m_meshes[0].m_triangleMaterials.size(), 1u);
      reading = round == 0 ? Clock::now() - start : std::min(reading, Clock::now() - start);

      start = Clock::now();
      code = loader.Load(path);
      refusing = round == 0 ? Clock::now() - start : std::min(refusing, Clock::now() - start);
      // Never a success with the fan missing.
      ASSERT_EQ(code, FBX_ERR_MEMORY) << loader.m_error;
    }
    // Building the fan at all takes several times as long as reading the list.
    EXPECT_LT(refusing, 4 * reading);
    CCentigrade scene;
    StepLog log(scene);
    EXPECT_EQ(OpenLoadedFbx(scene, log, path, true, loader, code), FBX_ERR_MEMORY);
    EXPECT_EQ(scene.m_models.size(), 1u);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("fan.fbx"), std::string::npos);
    EXPECT_NE(host.messages[0].find(FbxResultText(FBX_ERR_MEMORY)), std::string::npos);

    if (fixtures::kUnderAddressSanitizer) continue;
    // In this process, with the reading process's memory limit of 2 GiB plus 16 times the
    // file's size: the list is read (4 bytes a corner), the fan never is.
    const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
      std::vector<CFbxLoader::MeshRecord> meshes;
      std::vector<CFbxLoader::MaterialRecord> materials;
      std::string error;
      const uint64_t limit = (uint64_t{2} << 30) + 16 * fan.size();
      return ReadFbxTree(fan, meshes, materials, error, limit) == FBX_ERR_MEMORY && meshes.empty() ? 0 : 1;
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0);
    EXPECT_LT(run.growthKb, 2 * int64_t{f.zeros} * 4 / 1024);
  }
}

}  // namespace
