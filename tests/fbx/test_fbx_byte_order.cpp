// Binary files whose head marks big-endian numbers (the byte after its 0x1A is 1), as writers on
// big-endian machines leave them: every number is read in that order, so such a file reads as
// its little-endian twin does. A head marked neither way is damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FbxBinary.h"
#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "exchange/FbxNodeTree.h"
#include "support/TestData.h"

namespace {

using fbx_binary::Name;
using fbx_binary::R;
using fbx_binary::Record;
using fbx_fixtures::Fingerprint;
using fbx_fixtures::ReadRecords;
using fbx_fixtures::Records;

// A version 7 mesh of a quad and a triangle on two materials, with a number of every kind the
// binary form has: arrays of doubles (deflated), 64-bit indices (deflated), floats (deflated),
// ints and bytes (as they are), and the material's values as doubles, floats, ints, 16-bit ints
// and bytes.
std::string EveryKindOfNumber(uint32_t version) {
  Record header = R("FBXHeaderExtension");
  header.Add(R("FBXHeaderVersion").I(1003)).Add(R("FBXVersion").I(static_cast<int32_t>(version)));
  Record geometry = R("Geometry").L(10).S(Name("Board", "Geometry")).S("Mesh");
  geometry.Add(R("Vertices").Array<double>('d', {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0.5, -0.25}, true));
  geometry.Add(R("PolygonVertexIndex").Array<int64_t>('l', {0, 1, 2, -4, 1, 4, -3}, true));
  geometry.Add(R("Edges").Array<uint8_t>('b', {1, 0, 1}, false));
  Record uv = R("LayerElementUV").I(0);
  uv.Add(R("MappingInformationType").S("ByPolygonVertex")).Add(R("ReferenceInformationType").S("IndexToDirect"));
  uv.Add(R("UV").Array<float>('f', {0.25f, 0.1f, 0.5f, 0.1f, 0.5f, 0.6f, 0.75f, 0.125f}, true));
  uv.Add(R("UVIndex").Array<int32_t>('i', {0, 1, 2, 3, 1, 0, 2}, false));
  geometry.Add(uv);
  Record slots = R("LayerElementMaterial").I(0);
  slots.Add(R("MappingInformationType").S("ByPolygon")).Add(R("Materials").Array<int32_t>('i', {1, 0}, true));
  geometry.Add(slots);
  auto p = [](const char* name) { return R("P").S(name).S("").S("").S("A"); };
  Record wood = R("Material").L(30).S(Name("Wood", "Material")).S("");
  Record woodTable = R("Properties70");
  woodTable.Add(p("DiffuseColor").D(1).Raw('F', 0.75f).D(0.625));
  woodTable.Add(p("DiffuseFactor").Raw('F', 0.5f));
  woodTable.Add(p("SpecularColor").D(0.5).D(0.5).D(0.5)).Add(p("SpecularFactor").Raw('Y', int16_t{3}));
  woodTable.Add(p("EmissiveColor").D(0.125).D(0).D(0)).Add(p("EmissiveFactor").Raw('C', uint8_t{1}));
  woodTable.Add(p("ShininessExponent").I(12)).Add(p("Thumbnail").Raw('L', int64_t{-7}));
  wood.Add(woodTable);
  Record plain = R("Material").L(31).S(Name("Plain", "Material")).S("");
  plain.Add(R("Properties70").Add(p("DiffuseColor").D(0).D(0).D(1)));
  Record objects = R("Objects");
  objects.Add(geometry).Add(R("Model").L(20).S(Name("Board", "Model")).S("Mesh")).Add(wood).Add(plain);
  Record connections = R("Connections");
  connections.Add(R("C").S("OO").L(10).L(20)).Add(R("C").S("OO").L(20).L(0));
  connections.Add(R("C").S("OO").L(30).L(20)).Add(R("C").S("OO").L(31).L(20));
  std::string file = fbx_binary::File(version, {&header, &objects, &connections});
  // A footer as writers leave one, with the version in it: the reader stops at the top-level
  // list's end and never reads it.
  file += std::string(16, '\xfa') + std::string(4, '\0');
  file.append(reinterpret_cast<const char*>(&version), 4);
  file += std::string(120, '\0') + std::string(16, '\xf8');
  return file;
}

// `little` rewritten big-endian reads as `little` does.
void ExpectTheTwinsReadAlike(const std::string& little) {
  ASSERT_TRUE(fbxtree::IsBinary(little));
  const std::string big = fbx_binary::BigEndianFile::From(little);
  ASSERT_FALSE(big.empty());
  const Records littleRead = ReadRecords(little);
  ASSERT_EQ(littleRead.code, FBX_OK) << littleRead.error;
  ASSERT_FALSE(littleRead.meshes.empty());
  EXPECT_EQ(fbxtree::FileHead(big).version, fbxtree::FileHead(little).version);
  const Records bigRead = ReadRecords(big);
  ASSERT_EQ(bigRead.code, FBX_OK) << bigRead.error;
  EXPECT_EQ(Fingerprint(bigRead), Fingerprint(littleRead));
}

TEST(FbxByteOrder, ABigEndianFileReadsAsItsLittleEndianTwin) {
  for (const uint32_t version : {7400u, 7500u}) {
    SCOPED_TRACE(version);
    ExpectTheTwinsReadAlike(EveryKindOfNumber(version));
  }
  // What the made file holds, read big-endian: every kind of number came through.
  const Records read = ReadRecords(fbx_binary::BigEndianFile::From(EveryKindOfNumber(7500)));
  ASSERT_EQ(read.materials.size(), 2u);
  const CFbxLoader::MaterialRecord& wood = read.materials[0];
  EXPECT_EQ(wood.m_diffuse[0], 0.5f);
  EXPECT_EQ(wood.m_diffuse[1], 0.375f);
  EXPECT_EQ(wood.m_diffuse[2], 0.3125f);
  EXPECT_EQ(wood.m_specular, 1.5f);
  EXPECT_EQ(wood.m_emissive, 0.125f);
  EXPECT_EQ(wood.m_shininess, 12.0f);
  ASSERT_EQ(read.meshes.size(), 1u);
  const CFbxLoader::MeshRecord& mesh = read.meshes[0];
  ASSERT_EQ(mesh.m_triangleMaterials, (std::vector<int>{1, 1, 0}));
  ASSERT_EQ(mesh.m_keys.size(), 5u);
  EXPECT_EQ(mesh.m_keys[4].m_position.m_y, 0.5f);
  EXPECT_EQ(mesh.m_keys[4].m_position.m_z, -0.25f);
  EXPECT_EQ(mesh.m_keys[3].m_uv.m_u, 0.75f);
  EXPECT_EQ(mesh.m_keys[3].m_uv.m_v, 0.125f);
}

// Files of other writers, rewritten big-endian: 7400, 7500, and 7500 with deflated arrays.
TEST(FbxByteOrder, RealFilesReadBigEndianAsTheyDoLittleEndian) {
  SKIP_WITHOUT_TEST_DATA();
  for (const char* name : {"assimp_phong_cube.fbx", "ufbx_maya_textured_cube_7500_binary.fbx",
                           "assimp_boxWithCompressedCTypeArray.fbx"}) {
    SCOPED_TRACE(name);
    ExpectTheTwinsReadAlike(fbx_fixtures::ReadBytes(fixtures::TestDataFile(std::string("fbx/") + name)));
  }
}

// A big-endian file cut anywhere, its head too, is damaged or cut short, never read and never
// "not an FBX file"; only the footer may be lost, the file then reading whole.
TEST(FbxByteOrder, EveryCutOfABigEndianFileIsDamagedOrTheWholeFile) {
  const std::string big = fbx_binary::BigEndianFile::From(EveryKindOfNumber(7500));
  const Records whole = ReadRecords(big);
  ASSERT_EQ(whole.code, FBX_OK) << whole.error;
  const size_t footer = 160;  // as EveryKindOfNumber writes it
  for (size_t cut = 1; cut < big.size(); ++cut) {
    const Records read = ReadRecords(std::string_view(big).substr(0, cut));
    if (cut >= big.size() - footer) {
      EXPECT_EQ(Fingerprint(read), Fingerprint(whole)) << "a cut at " << cut;
    } else {
      EXPECT_EQ(read.code, FBX_ERR_READ) << "a cut at " << cut;
      EXPECT_TRUE(read.meshes.empty() && read.materials.empty()) << "a cut at " << cut;
    }
  }
}

// The byte after 0x1A is 0 or 1 in every binary file; any other value is a damaged head, not a
// byte order to guess at.
TEST(FbxByteOrder, AHeadMarkedNeitherWayIsDamaged) {
  for (const unsigned char mark : {2, 0x1a, 0x7f, 0x80, 0xff}) {
    SCOPED_TRACE(static_cast<int>(mark));
    std::string file = EveryKindOfNumber(7400);
    file[22] = static_cast<char>(mark);
    const Records read = ReadRecords(file);
    EXPECT_EQ(read.code, FBX_ERR_READ);
    EXPECT_EQ(read.error, "the FBX file is damaged or cut short");
    EXPECT_TRUE(read.meshes.empty());
    EXPECT_TRUE(read.materials.empty());
  }
}

}  // namespace
