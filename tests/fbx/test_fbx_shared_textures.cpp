// Textures shared by many uses: a layered texture tied to many materials or tied many times, a
// texture used by many materials or connections. Each texture's file is worked out once, and a
// material's look-up costs what its own connections cost, so each of these files reads in about
// the time of the same file made ordinary (the texture tied directly, the children elsewhere),
// measured side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "support/MemoryLimit.h"

namespace {

using fbx_fixtures::ReadRecords;
using fbx_fixtures::Records;

// The sanitizer build is not optimised, and its checks weigh on some work more than on other.
constexpr double kHeadroom = fixtures::kUnderAddressSanitizer ? 8 : 4;
// Each file is read this many times, and its counts divided by kSmaller, where the build is
// slow: the bound is shown in the optimised build, and the sanitizers look at the same work.
constexpr int kRounds = fixtures::kUnderAddressSanitizer ? 2 : 4;
constexpr int kSmaller = fixtures::kUnderAddressSanitizer ? 4 : 1;

const char* const kHead7 = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n";
// A triangle on the node "Tri" (id 20), whose first material is the file's first.
const char* const kTriangle7 =
    "\tGeometry: 10, \"Geometry::\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n\t\t}\n"
    "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n\tModel: 20, \"Model::Tri\", \"Mesh\" {\n\t}\n";

std::string Material7(long long id, const std::string& name) {
  return "\tMaterial: " + std::to_string(id) + ", \"Material::" + name + "\", \"\" {\n\t}\n";
}

// A texture whose file is C:\maps\<name>.png (none when `file` is false), after `children`
// children that name no file. The file is given as the relative one, which is looked for last.
std::string Texture7(long long id, const std::string& name, int children = 0, bool file = true) {
  std::string s = "\tTexture: " + std::to_string(id) + ", \"Texture::" + name + "\", \"\" {\n";
  for (int k = 0; k < children; ++k) s += "\t\tX: " + std::to_string(k) + "\n";
  if (file) s += "\t\tRelativeFilename: \"C:\\maps\\" + name + ".png\"\n";
  return s + "\t}\n";
}

std::string Diffuse7(long long from, long long to) {
  return "\tC: \"OP\"," + std::to_string(from) + "," + std::to_string(to) + ", \"DiffuseColor\"\n";
}
std::string Tie7(long long from, long long to) {
  return "\tC: \"OO\"," + std::to_string(from) + "," + std::to_string(to) + "\n";
}

// How long a read of `text` takes; `check` looks at what it read the first time.
std::chrono::steady_clock::duration ReadTime(const std::string& text, const std::function<void(const Records&)>& check,
                                             bool first) {
  const auto start = std::chrono::steady_clock::now();
  const Records read = ReadRecords(text);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(read.code, FBX_OK) << read.error;
  if (read.code == FBX_OK && first) check(read);
  return took;
}

// The file and its ordinary twin, read in turn, the quickest of a few reads each, so that a
// busy moment does not decide.
void ExpectAsQuickAs(const std::string& shared, const std::function<void(const Records&)>& checkShared,
                     const std::string& ordinary, const std::function<void(const Records&)>& checkOrdinary) {
  ASSERT_EQ(shared.size(), ordinary.size());
  using Seconds = std::chrono::duration<double>;
  auto o = std::chrono::steady_clock::duration::max(), s = o;
  for (int round = 0; round < kRounds; ++round) {
    o = std::min(o, ReadTime(ordinary, checkOrdinary, round == 0));
    s = std::min(s, ReadTime(shared, checkShared, round == 0));
  }
  EXPECT_LT(Seconds(s).count(), kHeadroom * Seconds(o).count())
      << "shared " << Seconds(s).count() << " s, ordinary " << Seconds(o).count() << " s";
}

// One material whose diffuse colour has one layered texture tied `ties` times, the layered
// texture having one texture tied `ties` times; the ordinary twin ties the texture to the
// colour directly instead (and to the layered texture, which no material uses), so the two files
// are of one size. Each tie given again is the same connection: the material's look-up cost
// every tie of its layered texture times every tie there (25 million entries, about a gigabyte,
// at 5,000 ties). `idle` materials without textures give both files the same bulk.
std::string LayeredTiedManyTimes(int ties, int idle, bool layered) {
  std::string s = std::string(kHead7) + kTriangle7 + Material7(30, "M") + Texture7(40, "wood");
  for (int i = 0; i < idle; ++i) s += Material7(100'000 + i, "Idle" + std::to_string(i));
  s += "\tLayeredTexture: 41, \"LayeredTexture::L\", \"\" {\n\t}\n}\nConnections:  {\n" + Tie7(10, 20) + Tie7(30, 20);
  for (int i = 0; i < ties; ++i) s += Diffuse7(layered ? 41 : 40, 30);
  for (int i = 0; i < ties; ++i) s += Tie7(40, 41);
  return s + "}\n";
}

void ExpectWood(const Records& read) {
  ASSERT_FALSE(read.materials.empty());
  EXPECT_EQ(read.materials[0].m_diffuseTexture, "C:\\maps\\wood.png");
  EXPECT_EQ(read.materials.back().m_diffuseTexture, "");
  ASSERT_EQ(read.meshes.size(), 1u);
  EXPECT_EQ(read.meshes[0].m_triangleMaterials, std::vector<int>{0});
}

TEST(FbxSharedTextures, ALayeredTextureTiedManyTimesCostsWhatOneTieDoes) {
  const int ties = 3000 / kSmaller, idle = 4000 / kSmaller;
  const std::string shared = LayeredTiedManyTimes(ties, idle, true);
  const std::string ordinary = LayeredTiedManyTimes(ties, idle, false);
  ExpectAsQuickAs(shared, ExpectWood, ordinary, ExpectWood);

  // The reading's memory, in a process of its own: the file's tree and little beside.
  if (fixtures::kUnderAddressSanitizer) return;
  const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
    const Records read = ReadRecords(shared);
    return read.code == FBX_OK && read.materials.size() == 1 + idle ? 0 : 1;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
  EXPECT_LT(run.growthKb, 64 * 1024);
}

// `materials` materials whose diffuse colours share one layered texture of `materials`
// textures, the first of which names no file, so every material takes the second's; the
// ordinary twin gives each material its own texture (tied to the layered texture too, which no
// material uses then). Each material listed the layered texture's textures afresh: materials
// times textures.
std::string SharedLayered(int materials, bool layered) {
  const long long layer = 10'000'000, material = 20'000'000, texture = 30'000'000;
  std::string s = std::string(kHead7) + kTriangle7;
  for (int i = 0; i < materials; ++i) s += Material7(material + i, "M" + std::to_string(material + i));
  for (int i = 0; i < materials; ++i) s += Texture7(texture + i, "t" + std::to_string(texture + i), 0, i > 0);
  s += "\tLayeredTexture: " + std::to_string(layer) + ", \"LayeredTexture::L\", \"\" {\n\t}\n}\nConnections:  {\n" +
       Tie7(10, 20) + Tie7(material, 20);
  for (int i = 0; i < materials; ++i) s += Diffuse7(layered ? layer : texture + i, material + i);
  for (int i = 0; i < materials; ++i) s += Tie7(texture + i, layer);
  return s + "}\n";
}

TEST(FbxSharedTextures, MaterialsSharingALayeredTextureCostWhatTheirOwnTexturesDo) {
  const int materials = 8000 / kSmaller;
  ExpectAsQuickAs(
      SharedLayered(materials, true),
      [&](const Records& read) {
        ASSERT_EQ(read.materials.size(), size_t(materials));
        for (const CFbxLoader::MaterialRecord& m : {read.materials.front(), read.materials.back()})
          EXPECT_EQ(m.m_diffuseTexture, "C:\\maps\\t30000001.png");
      },
      SharedLayered(materials, false), [&](const Records& read) {
        ASSERT_EQ(read.materials.size(), size_t(materials));
        EXPECT_EQ(read.materials.front().m_diffuseTexture, "");
        EXPECT_EQ(read.materials.back().m_diffuseTexture, "C:\\maps\\t" + std::to_string(30'000'000 + materials - 1) + ".png");
      });
}

// `materials` materials using one texture whose file comes after `children` other children;
// the ordinary twin puts those children on a texture no material uses. The texture's children
// were scanned for its file once a material.
std::string TextureOfManyChildren7(int materials, int children, bool inside) {
  const long long material = 10'000'000;
  std::string s = std::string(kHead7) + kTriangle7;
  for (int i = 0; i < materials; ++i) s += Material7(material + i, "M" + std::to_string(i));
  s += Texture7(40, "wood", inside ? children : 0) + Texture7(41, "idle", inside ? 0 : children);
  s += "}\nConnections:  {\n" + Tie7(10, 20) + Tie7(material, 20);
  for (int i = 0; i < materials; ++i) s += Diffuse7(40, material + i);
  return s + "}\n";
}

// The same in version 6, where objects go by name: one texture of `uses` children tied `uses`
// times to the mesh's node (each tie a texture of the node's texture layer), or to a material's
// diffuse colour when the texture names no file (each tie looked for one again).
std::string TextureOfManyChildren6(int uses, bool inside, bool toMaterial) {
  auto texture = [&](const std::string& name, int children) {
    std::string s = "\tTexture: \"Texture::" + name + "\", \"TextureVideoClip\" {\n";
    for (int k = 0; k < children; ++k) s += "\t\tX: " + std::to_string(k) + "\n";
    if (!toMaterial) s += "\t\tRelativeFilename: \"C:\\maps\\" + name + ".jpg\"\n";
    return s + "\t}\n";
  };
  std::string s = "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 6100\n}\nObjects:  {\n"
                  "\tModel: \"Model::Tri\", \"Mesh\" {\n\t\tVertices: 0,0,0,1,0,0,0,1,0\n"
                  "\t\tPolygonVertexIndex: 0,1,-3\n\t\tLayerElementTexture: 0 {\n"
                  "\t\t\tMappingInformationType: \"AllSame\"\n\t\t\tTextureId: " + std::to_string(uses - 1) +
                  "\n\t\t}\n\t}\n\tMaterial: \"Material::M\", \"\" {\n\t}\n" +
                  texture("wood", inside ? uses : 0) + texture("idle", inside ? 0 : uses) +
                  "}\nConnections:  {\n\tConnect: \"OO\", \"Material::M\", \"Model::Tri\"\n";
  const std::string target = toMaterial ? "\"Material::M\", \"DiffuseColor\"" : "\"Model::Tri\"";
  for (int i = 0; i < uses; ++i) s += "\tConnect: \"OP\", \"Texture::wood\", " + target + "\n";
  return s + "}\n";
}

TEST(FbxSharedTextures, ATextureOfManyChildrenIsLookedThroughOnce) {
  const int materials = 4000 / kSmaller, children = 40000 / kSmaller;
  ExpectAsQuickAs(
      TextureOfManyChildren7(materials, children, true),
      [&](const Records& read) {
        ASSERT_EQ(read.materials.size(), size_t(materials));
        EXPECT_EQ(read.materials.front().m_diffuseTexture, "C:\\maps\\wood.png");
        EXPECT_EQ(read.materials.back().m_diffuseTexture, "C:\\maps\\wood.png");
      },
      TextureOfManyChildren7(materials, children, false), [&](const Records& read) {
        ASSERT_EQ(read.materials.size(), size_t(materials));
        EXPECT_EQ(read.materials.back().m_diffuseTexture, "C:\\maps\\wood.png");
      });

  // Version 6: the texture on the node gives the mesh's material its file; without a file the
  // material has none.
  const int uses = 16000 / kSmaller;
  for (const bool toMaterial : {false, true}) {
    SCOPED_TRACE(toMaterial ? "tied to a material" : "tied to the node");
    const std::string expected = toMaterial ? "" : "C:\\maps\\wood.jpg";
    auto check = [&](const Records& read) {
      ASSERT_EQ(read.materials.size(), 1u);
      EXPECT_EQ(read.materials[0].m_diffuseTexture, expected);
    };
    ExpectAsQuickAs(TextureOfManyChildren6(uses, true, toMaterial), check,
                    TextureOfManyChildren6(uses, false, toMaterial), check);
  }
}

}  // namespace

// A name is written with each record that carries it: a texture's file with every material
// using it, a node's name with every mesh on it. 5,000 uses of a 64 KB name, a file of about
// 0.7 MB, make 328 MB of records, past the 269 MB the program takes back from the reading
// process for it: the reader refuses the file as out of memory before it writes them, where
// it wrote them all and the program, finding them cut off, called the file damaged.
TEST(FbxSharedTextures, ALongNameUsedManyTimesIsRefusedForMemoryNotCalledDamaged) {
  const int uses = 5000;
  const std::string name(64 << 10, 'w');
  std::string textures = std::string(kHead7) + kTriangle7;
  for (int i = 0; i < uses; ++i) textures += Material7(10'000'000 + i, "M" + std::to_string(i));
  textures += Texture7(40, name) + "}\nConnections:  {\n" + Tie7(10, 20);
  for (int i = 0; i < uses; ++i) textures += Diffuse7(40, 10'000'000 + i);
  textures += "}\n";

  std::string meshes = std::string(kHead7) + "\tModel: 20, \"Model::" + name + "\", \"Mesh\" {\n\t}\n";
  for (int i = 0; i < uses; ++i) meshes += "\tGeometry: " + std::to_string(10'000'000 + i) + ", \"Geometry::\", \"Mesh\" {\n\t}\n";
  meshes += "}\nConnections:  {\n";
  for (int i = 0; i < uses; ++i) meshes += Tie7(10'000'000 + i, 20);
  meshes += "}\n";

  fbx_fixtures::TempFolder folder("longname");
  for (const auto& [file, text] : {std::pair{"textures.fbx", &textures}, std::pair{"meshes.fbx", &meshes}}) {
    SCOPED_TRACE(file);
    ASSERT_GT(uint64_t{uses} * name.size(), FbxRecordBytesLimit(text->size()));
    const std::string path = folder / file;
    fbx_fixtures::WriteBytes(path, *text);
    CFbxLoader loader;
    EXPECT_EQ(loader.Load(path), FBX_ERR_MEMORY) << loader.m_error;
    EXPECT_TRUE(loader.m_materials.empty() && loader.m_meshes.empty());
  }
}
