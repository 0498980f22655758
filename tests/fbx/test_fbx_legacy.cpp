// FBX of version 6, ASCII and binary, read by our own reader: the same records as a newer file
// would give.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <cmath>
#include <cstring>

#include "FbxBinary.h"
#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "exchange/FbxNodeTree.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FbxLegacyFuzz.h"
#include "support/MemoryLimit.h"

namespace {

using fbx_fixtures::TempFolder;

// The scene after the board was imported into a fresh scene.
void ExpectTheBoard(const CCentigrade& scene) {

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

TEST(FbxLegacy, ABoardOfVersion6ComesInLikeANewerFile) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("legacy");
  const std::string path = folder / "board.fbx";
  fbx_fixtures::WriteBytes(path, fbx_fixtures::kLegacyBoard);
  CCentigrade scene;
  ASSERT_EQ(ImportFbxFile(scene, path), FBX_OK);
  ExpectTheBoard(scene);
}

// ---- the binary form ----

using fbx_binary::Encode;
using fbx_binary::Name;
using fbx_binary::R;
using fbx_binary::Record;

// The board of kLegacyBoard in binary form, version 6100, its vertices compressed. `change`
// may alter the mesh's record and the objects before they are written.
std::string BinaryBoard(const std::function<void(Record& model, Record& objects)>& change = {}) {
  const std::string board = Name(kestrin::Cp932ToUtf8(kestrin::Cp932("板")), "Model");
  const std::string wood = Name("Wood", "Material"), plain = Name("Plain", "Material");
  const std::string texture = Name("wood", "Texture");
  Record header = R("FBXHeaderExtension");
  header.Add(R("FBXHeaderVersion").I(1003)).Add(R("FBXVersion").I(6100));
  Record model = R("Model").S(board).S("Mesh");
  model.Add(R("Vertices").Array<double>('d', {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0}, true));
  model.Add(R("PolygonVertexIndex").Array<int32_t>('i', {0, 1, 2, -4, 1, 4, -3}, false));
  Record uv = R("LayerElementUV").I(0);
  uv.Add(R("MappingInformationType").S("ByPolygonVertex")).Add(R("ReferenceInformationType").S("IndexToDirect"));
  uv.Add(R("UV").Array<double>('d', {0.25, 0.1, 0.5, 0.1, 0.5, 0.6, 0.25, 0.6}, false));
  uv.Add(R("UVIndex").Array<int32_t>('i', {0, 1, 2, 3, 1, 0, 2}, false));
  model.Add(uv);
  Record slots = R("LayerElementMaterial").I(0);
  slots.Add(R("MappingInformationType").S("ByPolygon")).Add(R("Materials").Array<int32_t>('i', {1, 0}, false));
  model.Add(slots);
  auto property = [](const char* name, std::initializer_list<double> values) {
    Record p = R("Property").S(name).S(values.size() == 3 ? "ColorRGB" : "double").S("");
    for (double v : values) p.D(v);
    return p;
  };
  Record woodMaterial = R("Material").S(wood).S("");
  Record woodTable = R("Properties60");
  woodTable.Add(property("DiffuseColor", {1, 0.8, 0.6})).Add(property("DiffuseFactor", {0.5}));
  woodTable.Add(property("SpecularColor", {0.5, 0.5, 0.5})).Add(property("SpecularFactor", {0.5}));
  woodTable.Add(property("ShininessExponent", {12}));
  woodMaterial.Add(woodTable);
  Record plainMaterial = R("Material").S(plain).S("");
  plainMaterial.Add(R("Properties60").Add(property("DiffuseColor", {0, 0, 1})));
  Record file = R("Texture").S(texture).S("TextureVideoClip");
  file.Add(R("FileName").S("C:\\maps\\wood.jpg"));
  Record objects = R("Objects");
  if (change) change(model, objects);
  objects.Add(model).Add(woodMaterial).Add(plainMaterial).Add(file);
  Record connections = R("Connections");
  connections.Add(R("Connect").S("OO").S(board).S(Name("Scene", "Model")));
  connections.Add(R("Connect").S("OO").S(wood).S(board));
  connections.Add(R("Connect").S("OO").S(plain).S(board));
  connections.Add(R("Connect").S("OP").S(texture).S(wood).S("DiffuseColor"));

  std::string out("Kaydara FBX Binary  \0\x1a\0", 23);
  const uint32_t version = 6100;
  out.append(reinterpret_cast<const char*>(&version), 4);
  for (const Record* r : {&header, &objects, &connections}) Encode(*r, out);
  out.append(13, '\0');
  return out;
}

TEST(FbxLegacy, ABinaryBoardOfVersion6ComesInAsTheTextOneDoes) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("legacy-binary");
  const std::string path = folder / "board.fbx";
  const std::string binary = BinaryBoard();
  EXPECT_EQ(fbxtree::FileHead(binary).version, 6100);
  fbx_fixtures::WriteBytes(path, binary);
  CCentigrade scene;
  ASSERT_EQ(ImportFbxFile(scene, path), FBX_OK);
  ExpectTheBoard(scene);
}

// Every byte of the binary board damaged in turn, and both boards cut at every length: the
// reader fails or reads what it can, and never reaches outside a list.
TEST(FbxLegacy, DamagedFilesAreReadSafely) {
  const std::string binary = BinaryBoard();
  auto check = [](const std::string& data) {
    std::vector<CFbxLoader::MeshRecord> meshes;
    std::vector<CFbxLoader::MaterialRecord> materials;
    std::string error;
    if (ReadFbxTree(data, meshes, materials, error) != FBX_OK) return;
    for (const CFbxLoader::MeshRecord& m : meshes) {
      ASSERT_EQ(m.m_indices.size(), 3 * m.m_triangleMaterials.size());
      for (uint32_t k : m.m_indices) ASSERT_LT(k, m.m_keys.size());
      for (int t : m.m_triangleMaterials) ASSERT_LT(t, static_cast<int>(materials.size()));
    }
  };
  for (size_t at = 23; at < binary.size(); ++at) {
    for (unsigned char value : {0x00, 0x7F, 0xFF}) {
      std::string damaged = binary;
      damaged[at] = static_cast<char>(value);
      check(damaged);
    }
    check(binary.substr(0, at));
  }
  const std::string text = fbx_fixtures::kLegacyBoard;
  for (size_t at = 0; at < text.size(); ++at) check(text.substr(0, at));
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
       3},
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
    ASSERT_EQ(ReadFbxTree(text, meshes, materials, error), FBX_OK);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].m_triangleMaterials.size(), c.faces);
    for (uint32_t k : meshes[0].m_indices) EXPECT_LT(k, meshes[0].m_keys.size());
    for (int m : meshes[0].m_triangleMaterials) EXPECT_LT(m, static_cast<int>(materials.size()));
  }
}

// A record whose first property, an array, claims `claim` elements whatever it stores.
Record Claiming(Record record, uint32_t claim) {
  std::memcpy(record.properties.data() + 1, &claim, 4);
  return record;
}

// A record whose first property, a deflated array, loses the last `bytes` of its stream.
Record CutStream(Record record, uint32_t bytes) {
  uint32_t stored = 0;
  std::memcpy(&stored, record.properties.data() + 9, 4);
  stored -= bytes;
  std::memcpy(record.properties.data() + 9, &stored, 4);
  record.properties.resize(record.properties.size() - bytes);
  return record;
}

// An array whose count disagrees with the elements it holds is damage wherever the import
// reads it: the import fails naming the file and adds nothing. It never reads what a wrong
// count leaves and drops the faces that need the rest without a word.
TEST(FbxLegacy, AnArrayWhoseCountDisagreesWithItsElementsIsDamage) {
  const std::string text = fbx_fixtures::kQuadAndTriangle;
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  // The binary board with the mesh's array of the same name replaced by `array`.
  auto binary = [](const Record& array) {
    return BinaryBoard([&](Record& model, Record&) {
      for (Record& child : model.children)
        if (child.name == array.name) child = array;
    });
  };
  const std::string vertices = "Vertices: *15 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0,-0,0,0\n";
  const std::vector<double> points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0};
  const Record corners = R("PolygonVertexIndex").Array<int32_t>('i', {0, 1, 2, -4, 1, 4, -3}, false);
  const Record packed = R("Vertices").Array<double>('d', points, true);
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"text: billions claimed, three given", edited(vertices, "Vertices: *4294967295 {\n\t\t\ta: 1,2,3\n")},
      {"text: more claimed than given", edited(vertices, "Vertices: *15 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0\n")},
      {"text: fewer claimed than given", edited("PolygonVertexIndex: *7", "PolygonVertexIndex: *3")},
      {"text: UVs, fewer claimed", edited("UV: *8", "UV: *6")},
      {"text: no count", edited("UVIndex: *7", "UVIndex: *seven")},
      {"binary: stored bytes past the count", binary(Claiming(corners, 4))},
      {"binary: stored bytes short of the count", binary(Claiming(corners, 8))},
      {"binary deflated: more claimed than it inflates to", binary(Claiming(packed, 18))},
      {"binary deflated: fewer claimed than it inflates to", binary(Claiming(packed, 12))},
      {"binary deflated: its stream cut", binary(CutStream(packed, 4))},
  };
  TempFolder folder("count");
  const std::string path = folder / "counted.fbx";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fbx_fixtures::WriteBytes(path, c.file);
    kestrin::RecordingHost host;
    kestrin::ScopedHost scoped(&host);
    CCentigrade scene;
    StepLog log(scene);
    EXPECT_EQ(fbx_fixtures::OpenRead(scene, log, path, false), FBX_ERR_READ);
    EXPECT_EQ(scene.m_models.size(), 1u);
    EXPECT_EQ(scene.m_materials.size(), 1u);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("counted.fbx"), std::string::npos);
    EXPECT_NE(host.messages[0].find(FbxResultText(FBX_ERR_READ)), std::string::npos);
  }
  // The same files with their counts right read whole.
  for (const std::string& file : {text, binary(corners), binary(packed)}) {
    std::vector<CFbxLoader::MeshRecord> meshes;
    std::vector<CFbxLoader::MaterialRecord> materials;
    std::string error;
    ASSERT_EQ(ReadFbxTree(file, meshes, materials, error), FBX_OK) << error;
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].m_triangleMaterials.size(), 3u);
  }
}

// The FBXVersion of a text's header (6100 for 6.1), 0 for a binary head or none.
int Version(const std::string& text) { return fbxtree::FileHead(text).version; }

TEST(FbxLegacy, TheVersionIsReadFromTheHeader) {
  EXPECT_EQ(Version(fbx_fixtures::kLegacyBoard), 6100);
  EXPECT_EQ(Version(fbx_fixtures::kQuadAndTriangle), 7400);
  EXPECT_EQ(Version(std::string("Kaydara FBX Binary  \0\x1a\0", 23)), 0);
  EXPECT_EQ(Version("no header here"), 0);
  EXPECT_EQ(Version("FBXHeaderExtension: { FBXVersion: 6100"), 0);  // never closed
}

}  // namespace

namespace {

// Many version 6 writers connect a texture to the model and choose it per polygon with a
// texture layer: the polygons' materials get it as their diffuse texture.
TEST(FbxLegacy, ATextureOnTheModelGoesToThePolygonsMaterials) {
  std::string text = fbx_fixtures::kLegacyBoard;
  const std::string onMaterial = "\tConnect: \"OP\", \"Texture::wood\", \"Material::Wood\", \"DiffuseColor\"\n";
  ASSERT_NE(text.find(onMaterial), std::string::npos);
  const struct {
    const char* layer;  // the model's texture layer, or none
    const char* wood;
    const char* plain;
  } cases[] = {
      {"", "wood.jpg", "wood.jpg"},
      {"\t\tLayerElementTexture: 0 {\n\t\t\tMappingInformationType: \"ByPolygon\"\n\t\t\tTextureId: 0,-1\n\t\t}\n",
       "", "wood.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    std::string file = text;
    file.replace(file.find(onMaterial), onMaterial.size(), "\tConnect: \"OO\", \"Texture::wood\", \"Model::板\"\n");
    file.insert(file.find("\t\tLayerElementMaterial:"), c.layer);
    std::vector<CFbxLoader::MeshRecord> meshes;
    std::vector<CFbxLoader::MaterialRecord> materials;
    std::string error;
    ASSERT_EQ(ReadFbxTree(file, meshes, materials, error), FBX_OK) << error;
    ASSERT_EQ(materials.size(), 2u);
    // Wood is slot 0 (the triangle, polygon 1), Plain slot 1 (the quad, polygon 0).
    EXPECT_EQ(materials[0].m_diffuseTexture, std::string(c.wood).empty() ? "" : "C:\\maps\\wood.jpg");
    EXPECT_EQ(materials[1].m_diffuseTexture, std::string(c.plain).empty() ? "" : "C:\\maps\\wood.jpg");
  }
}

}  // namespace

// ---- the reading process: memory, output and cancelling ----

namespace {

using fbx_binary::DeflatedZeros;

// A version 6 binary file, whole but for what its array claims, whose one mesh has `count`
// zeros of the array type `type` (`size` bytes each) as its vertices, compressed, and claims
// `claim` elements for them.
std::string BoardWithVertices(uint32_t count, uint32_t claim, char type = 'd', size_t size = sizeof(double)) {
  const std::string packed = DeflatedZeros(static_cast<size_t>(count) * size);
  Record vertices = R("Vertices");
  vertices.properties += type;
  for (uint32_t v : {claim, uint32_t{1}, static_cast<uint32_t>(packed.size())})
    vertices.properties.append(reinterpret_cast<const char*>(&v), 4);
  vertices.properties += packed;
  vertices.count = 1;
  Record model = R("Model").S(Name("Big", "Model")).S("Mesh");
  model.Add(vertices).Add(R("PolygonVertexIndex").Array<int32_t>('i', {0, 1, -3}, false));
  Record header = R("FBXHeaderExtension");
  header.Add(R("FBXVersion").I(6100));
  Record objects = R("Objects");
  objects.Add(model);
  Record connections = R("Connections");
  connections.Add(R("Connect").S("OO").S(Name("Big", "Model")).S(Name("Scene", "Model")));
  std::string out("Kaydara FBX Binary  \0\x1a\0", 23);
  const uint32_t version = 6100;
  out.append(reinterpret_cast<const char*>(&version), 4);
  for (const Record* r : {&header, &objects, &connections}) Encode(*r, out);
  out.append(13, '\0');
  return out;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old, m_had = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }

 private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

TEST(FbxReaderProcess, AnArrayClaimingBillionsOfElementsTakesNoMemory) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
  TempFolder folder("claim");
  const std::string path = folder / "claim.fbx";
  fbx_fixtures::WriteBytes(path, BoardWithVertices(6000, 0xFFFFFFFFu));  // a few kilobytes
  const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
    CCentigrade scene;
    const int code = ImportFbxFile(scene, path);
    return code == FBX_ERR_READ && scene.m_models.size() == 1 ? 0 : 1;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
}

TEST(FbxReaderProcess, AReaderOverItsMemoryLimitFailsWithItsMessage) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("limit");
  const std::string path = folder / "big.fbx";
  // 20 million doubles: 160 MB unpacked, twice that while read, from a file of a few hundred KB.
  fbx_fixtures::WriteBytes(path, BoardWithVertices(20'000'000, 20'000'000));
  ScopedEnv limit("KESTRIN_FBX_READER_MEMORY", std::to_string(96 << 20));
  CCentigrade scene;
  StepLog log(scene);
  const int code = fbx_fixtures::OpenRead(scene, log, path, false);
  EXPECT_TRUE(code == FBX_ERR_MEMORY || code == FBX_ERR_READER) << code;
  EXPECT_EQ(scene.m_models.size(), 1u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("big.fbx"), std::string::npos);
}

// A file of under 300 KB whose compressed array of bytes inflates to 300 million elements,
// 2.4 GB as the reader keeps them: the program's reader refuses it as out of memory, and so
// does the fuzz harness, within its own limit and without asking for that memory first.
TEST(FbxReaderProcess, AFileTheProgramRefusesForMemoryIsAFailureTheHarnessAccepts) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
  TempFolder folder("harness");
  const std::string path = folder / "bytes.fbx";
  const std::string file = BoardWithVertices(300'000'000, 300'000'000, 'b', 1);
  ASSERT_LT(file.size(), 300'000u);
  fbx_fixtures::WriteBytes(path, file);
  CFbxLoader loader;
  EXPECT_EQ(loader.Load(path), FBX_ERR_MEMORY) << loader.m_error;

  const fixtures::ChildRun run = fixtures::RunInLimitedChild(
      [&] { return fbxfuzz::ReadAndCheck(reinterpret_cast<const uint8_t*>(file.data()), file.size()) == 0 ? 0 : 1; });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
  EXPECT_LT(run.growthKb, 64 * 1024);
}

// Arrays the import never reads are passed over by their stored length, never inflated: eight
// of them, each 256 MiB of zeros deflated to about 260 KB, on the mesh (under names it reads
// elsewhere, a second "Vertices" and a second "UV" among them) and on an object it does not
// know, cost the reader neither memory nor time, and the board comes in as it would without
// them.
TEST(FbxReaderProcess, ArraysTheImportDoesNotReadAreNeverInflated) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  const uint32_t zeros = uint32_t{32} << 20;  // doubles
  const std::string packed = DeflatedZeros(size_t{zeros} * sizeof(double));
  auto unused = [&](const std::string& name) {
    Record record = R(name);
    record.properties += 'd';
    for (uint32_t v : {zeros, uint32_t{1}, static_cast<uint32_t>(packed.size())})
      record.properties.append(reinterpret_cast<const char*>(&v), 4);
    record.properties += packed;
    record.count = 1;
    return record;
  };
  const std::string file = BinaryBoard([&](Record& model, Record& objects) {
    for (const char* name : {"Vertices", "Normals", "Extra"}) model.Add(unused(name));
    for (Record& child : model.children)
      if (child.name == "LayerElementUV") child.Add(unused("UV"));
    Record other = R("Unknown").S(Name("Other", "Unknown"));
    for (const char* name : {"Vertices", "PolygonVertexIndex", "Data", "Points"}) other.Add(unused(name));
    objects.Add(other);
  });
  ASSERT_LT(file.size(), 3u << 20);
  TempFolder folder("unused");
  const std::string path = folder / "unused.fbx";
  fbx_fixtures::WriteBytes(path, file);
  {
    // The reading process, held to 128 MiB: one of these arrays inflated would take twice that.
    ScopedEnv limit("KESTRIN_FBX_READER_MEMORY", std::to_string(128 << 20));
    CCentigrade scene;
    ASSERT_EQ(ImportFbxFile(scene, path), FBX_OK);
    ExpectTheBoard(scene);
  }
  if (fixtures::kUnderAddressSanitizer) return;
  // In this process, the address space it grows by while reading.
  const fixtures::ChildRun run = fixtures::RunInLimitedChild(
      [&] { return fbxfuzz::ReadAndCheck(reinterpret_cast<const uint8_t*>(file.data()), file.size()); });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 1);
  EXPECT_LT(run.growthKb, 64 * 1024);
}

// A stand-in for the reading process, beside a plug-in folder of the test's own.
std::string FakeReader(const TempFolder& folder, const std::string& script) {
  const std::string reader = folder / "kestrin-fbxread";
  fbx_fixtures::WriteBytes(reader, "#!/bin/sh\n" + script + "\n");
  chmod(reader.c_str(), 0755);
  return folder.path().string();
}

TEST(FbxReaderProcess, ACancelEndsTheReaderAtOnce) {
  TempFolder folder("cancel");
  const std::string path = folder / "board.fbx";
  fbx_fixtures::WriteBytes(path, fbx_fixtures::kLegacyBoard);
  ScopedEnv plugins("KESTRIN_PLUGIN_DIR", FakeReader(folder, "exec sleep 60"));
  std::atomic<bool> cancel{false};
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  CFbxLoader loader;
  EXPECT_EQ(loader.Load(path, &cancel), FBX_ERR_CANCELLED);
  user.join();
  // The stand-in runs a minute: coming back well before means the cancel ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
  EXPECT_TRUE(loader.m_meshes.empty());
}

TEST(FbxReaderProcess, OutputWithoutEndIsCutOff) {
  TempFolder folder("endless");
  const std::string path = folder / "board.fbx";
  fbx_fixtures::WriteBytes(path, fbx_fixtures::kLegacyBoard);
  ScopedEnv plugins("KESTRIN_PLUGIN_DIR", FakeReader(folder, "exec yes"));
  CFbxLoader loader;
  EXPECT_EQ(loader.Load(path), FBX_ERR_READER);
  EXPECT_TRUE(loader.m_meshes.empty());
}

}  // namespace

// Numbers in version 6 text lists read the words the writers use for the numbers digits cannot
// say as those numbers, as the arrays of newer files do: "inf" as a number past every float,
// never as 0.
TEST(FbxLegacy, WordsForInfinityAndNaNReadAsTheirValues) {
  const std::string text = fbx_fixtures::kLegacyBoard;
  const std::string vertices = "Vertices: 0,0,0,1,0,0,";
  ASSERT_NE(text.find(vertices), std::string::npos);
  auto withFirstVertex = [&](const std::string& x) {
    std::string edited = text;
    edited.replace(edited.find(vertices), vertices.size(), "Vertices: " + x + ",0,0,1,0,0,");
    const fbx_fixtures::Records read = fbx_fixtures::ReadRecords(edited);
    EXPECT_EQ(read.code, FBX_OK) << x << ": " << read.error;
    return fbx_fixtures::Fingerprint(read);
  };
  EXPECT_TRUE(withFirstVertex("inf") == withFirstVertex("1e39")) << "inf reads as another number";
  EXPECT_TRUE(withFirstVertex("-Infinity") == withFirstVertex("-1e999")) << "-Infinity reads as another number";
  EXPECT_TRUE(withFirstVertex("nan") != withFirstVertex("0")) << "nan reads as 0";
}
