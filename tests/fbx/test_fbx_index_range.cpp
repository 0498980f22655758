// Index lists whose numbers do not fit an int (past its range, past 64 bits, fractions, NaN and
// infinities, exponents in the text): such an index names no element, as an index past the end of
// its list does; it is never wrapped or cut into the range, where 3000000000 would become -1, the
// end of a polygon at the first control point, and shift every later polygon's material.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "FbxBinary.h"
#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "platform/Host.h"

namespace {

using fbx_binary::Name;
using fbx_binary::R;
using fbx_binary::Record;
using fbx_fixtures::Fingerprint;
using fbx_fixtures::ReadRecords;

// The lists of the mesh below that a case puts its number into.
enum class List { Corners, Materials, UVIndex };

// The lists of a mesh on a cube's 8 control points: its polygons (0,1,2,3), (4,5,6,7) and
// (0,4,7,3) with the material slots 0, 1 and 2, and UVs by corner through an index; a case puts
// its number in place of one element.
struct Mesh {
  std::vector<std::string> corners{"0", "1", "2", "-4", "4", "5", "6", "-8", "0", "4", "7", "-4"};
  std::vector<std::string> materials{"0", "1", "2"};
  std::vector<std::string> uvIndex{"0", "1", "2", "3", "0", "1", "2", "3", "0", "1", "2", "3"};
};

std::string Joined(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& v : values) out += (out.empty() ? "" : ",") + v;
  return out;
}

const char* kPoints = "0,0,0,1,0,0,1,1,0,0,1,0,0,0,1,1,0,1,1,1,1,0,1,1";
const char* kUVs = "0,0,1,0,1,1,0,1";

std::string Text6(const Mesh& m) {
  std::string s = "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 6100\n}\nObjects:  {\n"
                  "\tModel: \"Model::Cube\", \"Mesh\" {\n\t\tVertices: " + std::string(kPoints) +
                  "\n\t\tPolygonVertexIndex: " + Joined(m.corners) +
                  "\n\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                  "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tUV: " + kUVs +
                  "\n\t\t\tUVIndex: " + Joined(m.uvIndex) +
                  "\n\t\t}\n\t\tLayerElementMaterial: 0 {\n\t\t\tMappingInformationType: \"ByPolygon\"\n"
                  "\t\t\tMaterials: " + Joined(m.materials) + "\n\t\t}\n\t}\n";
  for (int i = 0; i < 4; ++i)
    s += "\tMaterial: \"Material::M" + std::to_string(i) + "\", \"\" {\n\t}\n";
  s += "}\nConnections:  {\n\tConnect: \"OO\", \"Model::Cube\", \"Model::Scene\"\n";
  for (int i = 0; i < 4; ++i) s += "\tConnect: \"OO\", \"Material::M" + std::to_string(i) + "\", \"Model::Cube\"\n";
  return s + "}\n";
}

std::string Array7(const char* key, const std::vector<std::string>& values) {
  return std::string(key) + ": *" + std::to_string(values.size()) + " {\n\t\t\ta: " + Joined(values) + "\n\t\t}\n";
}

std::string Text7(const Mesh& m) {
  std::string s = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n"
                  "\tGeometry: 10, \"Geometry::\", \"Mesh\" {\n\t\tVertices: *24 {\n\t\t\ta: " + std::string(kPoints) +
                  "\n\t\t}\n\t\t" + Array7("PolygonVertexIndex", m.corners) +
                  "\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                  "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tUV: *8 {\n\t\t\t\ta: " + kUVs +
                  "\n\t\t\t}\n\t\t\t" + Array7("UVIndex", m.uvIndex) +
                  "\t\t}\n\t\tLayerElementMaterial: 0 {\n\t\t\tMappingInformationType: \"ByPolygon\"\n\t\t\t" +
                  Array7("Materials", m.materials) + "\t\t}\n\t}\n\tModel: 20, \"Model::Cube\", \"Mesh\" {\n\t}\n";
  for (int i = 0; i < 4; ++i)
    s += "\tMaterial: " + std::to_string(30 + i) + ", \"Material::M" + std::to_string(i) + "\", \"\" {\n\t}\n";
  s += "}\nConnections:  {\n\tC: \"OO\",20,0\n\tC: \"OO\",10,20\n";
  for (int i = 0; i < 4; ++i) s += "\tC: \"OO\"," + std::to_string(30 + i) + ",20\n";
  return s + "}\n";
}

// One list of a binary file: its elements as the element type, the one under test as `special`.
Record BinaryList(const std::string& key, const std::vector<std::string>& values, char type, size_t at,
                  double special) {
  std::vector<double> numbers;
  for (const std::string& v : values) numbers.push_back(std::stod(v));
  if (at < numbers.size()) numbers[at] = special;
  switch (type) {
    case 'd': return R(key).Array<double>('d', numbers, true);
    case 'f': return R(key).Array<float>('f', {numbers.begin(), numbers.end()}, false);
    case 'l': {
      std::vector<int64_t> wide;
      for (double n : numbers) wide.push_back(static_cast<int64_t>(n));
      return R(key).Array<int64_t>('l', wide, true);
    }
    default: return R(key).Array<int32_t>('i', {numbers.begin(), numbers.end()}, false);
  }
}

// The binary form, version 7: `list` has the element type `type`, its element `at` is `special`
// (given as int64 for 'l', where a double cannot hold every one).
std::string Binary7(const Mesh& m, List list, size_t at, char type, double special,
                    std::optional<int64_t> wide = std::nullopt) {
  const auto pick = [&](List l) { return l == list ? type : 'i'; };
  const auto where = [&](List l) { return l == list ? at : SIZE_MAX; };
  Record header = R("FBXHeaderExtension").Add(R("FBXVersion").I(7400));
  Record geometry = R("Geometry").L(10).S(Name("", "Geometry")).S("Mesh");
  geometry.Add(R("Vertices").Array<double>('d', {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1},
                                           false));
  Record corners = BinaryList("PolygonVertexIndex", m.corners, pick(List::Corners), where(List::Corners), special);
  Record uvIndex = BinaryList("UVIndex", m.uvIndex, pick(List::UVIndex), where(List::UVIndex), special);
  Record materials = BinaryList("Materials", m.materials, pick(List::Materials), where(List::Materials), special);
  // An int64 the double above cannot hold exactly goes in as itself.
  if (wide) {
    const std::vector<std::string>& values =
        list == List::Corners ? m.corners : list == List::UVIndex ? m.uvIndex : m.materials;
    std::vector<int64_t> exact;
    for (const std::string& v : values) exact.push_back(std::stoll(v));
    exact[at] = *wide;
    Record& target = list == List::Corners ? corners : list == List::UVIndex ? uvIndex : materials;
    target = R(target.name).Array<int64_t>('l', exact, false);
  }
  geometry.Add(corners);
  geometry.Add(R("LayerElementUV")
                   .I(0)
                   .Add(R("MappingInformationType").S("ByPolygonVertex"))
                   .Add(R("ReferenceInformationType").S("IndexToDirect"))
                   .Add(R("UV").Array<double>('d', {0, 0, 1, 0, 1, 1, 0, 1}, false))
                   .Add(uvIndex));
  geometry.Add(R("LayerElementMaterial").I(0).Add(R("MappingInformationType").S("ByPolygon")).Add(materials));
  Record objects = R("Objects").Add(geometry).Add(R("Model").L(20).S(Name("Cube", "Model")).S("Mesh"));
  for (int i = 0; i < 4; ++i) objects.Add(R("Material").L(30 + i).S(Name("M" + std::to_string(i), "Material")).S(""));
  Record connections = R("Connections");
  connections.Add(R("C").S("OO").L(20).L(0)).Add(R("C").S("OO").L(10).L(20));
  for (int i = 0; i < 4; ++i) connections.Add(R("C").S("OO").L(30 + i).L(20));
  return fbx_binary::File(7400, {&header, &objects, &connections});
}

std::vector<std::string>& ListOf(Mesh& m, List list) {
  return list == List::Corners ? m.corners : list == List::UVIndex ? m.uvIndex : m.materials;
}

// Each number that does not fit an int, in the forms that can hold it, reads as the index past
// its list that it stands for: 100 (8 control points, 3 material entries, 4 UVs), or -101 when
// its sign is set, NaN's included (in the index list, the end of its polygon at control point
// 100). In the index list that drops the polygon it is in, and every later polygon keeps its own
// material. A whole number written with an exponent within the range is itself.
TEST(FbxIndexRange, ANumberPastTheIntRangeNamesNoElementAndIsNeverWrapped) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double negativeNaN = -kNaN;
  double payloadNaN;
  const uint64_t payloadBits = 0x7ff4000000abcdefull;  // a signalling NaN with bits of its own
  std::memcpy(&payloadNaN, &payloadBits, sizeof payloadNaN);
  const struct {
    const char* what;
    const char* text;                  // in the text forms; nullptr where the text has none
    std::optional<double> number;      // in 'd' and 'f' arrays
    std::optional<int64_t> wide;       // in 'l' arrays
    const char* standIn;               // the index it reads as
  } cases[] = {
      {"3000000000", "3000000000", 3e9, int64_t{3000000000}, "100"},
      {"-3000000000", "-3000000000", -3e9, -int64_t{3000000000}, "-101"},
      {"2^31", "2147483648", 2147483648.0, int64_t{2147483648}, "100"},
      {"-2^31 - 1", "-2147483649", -2147483649.0, int64_t{-2147483649}, "-101"},
      {"2^32 - 1 (which a cut to 32 bits makes -1)", "4294967295", 4294967295.0, int64_t{4294967295}, "100"},
      {"2^32 + 1 (which a cut to 32 bits makes 1)", "4294967297", 4294967297.0, int64_t{4294967297}, "100"},
      {"the largest int64", "9223372036854775807", std::nullopt, std::numeric_limits<int64_t>::max(), "100"},
      {"the smallest int64", "-9223372036854775808", std::nullopt, std::numeric_limits<int64_t>::min(), "-101"},
      {"past int64", "99999999999999999999999", 1e23, std::nullopt, "100"},
      {"past int64, negative", "-99999999999999999999999", -1e23, std::nullopt, "-101"},
      {"an exponent", "3e9", std::nullopt, std::nullopt, "100"},
      {"an exponent, negative", "-3E+9", std::nullopt, std::nullopt, "-101"},
      {"a whole number with an exponent, in range", "2e0", std::nullopt, std::nullopt, "2"},
      {"past a double", "1e400", kInf, std::nullopt, "100"},
      {"past a double, negative", "-1e400", -kInf, std::nullopt, "-101"},
      {"below a double", "1e-400", std::nullopt, std::nullopt, "100"},
      {"a fraction", "2.5", 2.5, std::nullopt, "100"},
      {"a fraction, negative", "-2.5", -2.5, std::nullopt, "-101"},
      {"NaN", "nan", kNaN, std::nullopt, "100"},
      {"NaN with its sign set", "-nan", negativeNaN, std::nullopt, "-101"},
      {"NaN with a payload", nullptr, payloadNaN, std::nullopt, "100"},
      {"infinity", "inf", kInf, std::nullopt, "100"},
      {"infinity, negative", "-inf", -kInf, std::nullopt, "-101"},
  };
  const struct {
    const char* what;
    List list;
    size_t at;
  } places[] = {
      {"an index of the second polygon", List::Corners, 6},
      {"the second polygon's material", List::Materials, 1},
      {"a UV index of the second polygon", List::UVIndex, 5},
  };
  for (const auto& place : places) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(place.what) + ": " + c.what);
      const std::string standIn = c.standIn;
      Mesh expected;
      ListOf(expected, place.list)[place.at] = standIn;
      const fbx_fixtures::Records text6 = ReadRecords(Text6(expected));
      const fbx_fixtures::Records text7 = ReadRecords(Text7(expected));
      ASSERT_EQ(text6.code, FBX_OK) << text6.error;
      ASSERT_EQ(text7.code, FBX_OK) << text7.error;
      ASSERT_EQ(text6.meshes.size(), 1u);
      if (place.list == List::Corners && standIn == "100") {
        // The polygon of 100 is dropped: the first and third polygons are 2 triangles each, on
        // their own materials.
        EXPECT_EQ(text6.meshes[0].m_triangleMaterials, (std::vector<int>{0, 0, 2, 2}));
      }
      if (c.text) {
        Mesh mesh;
        ListOf(mesh, place.list)[place.at] = c.text;
        const fbx_fixtures::Records read6 = ReadRecords(Text6(mesh));
        const fbx_fixtures::Records read7 = ReadRecords(Text7(mesh));
        ASSERT_EQ(read6.code, FBX_OK) << read6.error;
        ASSERT_EQ(read7.code, FBX_OK) << read7.error;
        EXPECT_TRUE(Fingerprint(read6) == Fingerprint(text6)) << "text, version 6";
        EXPECT_TRUE(Fingerprint(read7) == Fingerprint(text7)) << "text, version 7";
      }
      for (const char type : {'d', 'f', 'l'}) {
        SCOPED_TRACE(std::string("binary, element type ") + type);
        if (type == 'l' && !c.wide) continue;
        if (type != 'l' && !c.number) continue;
        const double standInNumber = std::stod(standIn);
        const fbx_fixtures::Records want =
            ReadRecords(Binary7(expected, place.list, place.at, type, standInNumber));
        const fbx_fixtures::Records read =
            ReadRecords(Binary7(Mesh(), place.list, place.at, type, c.number.value_or(0), c.wide));
        ASSERT_EQ(want.code, FBX_OK) << want.error;
        ASSERT_EQ(read.code, FBX_OK) << read.error;
        EXPECT_TRUE(Fingerprint(want) == Fingerprint(text7));
        EXPECT_TRUE(Fingerprint(read) == Fingerprint(want));
      }
    }
  }
}

// The issue's own file through the reading process and into a scene: the polygon with
// 3000000000 is dropped, the third polygon keeps its material M2.
TEST(FbxIndexRange, TheImportDropsThePolygonAndKeepsTheLaterMaterials) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  fbx_fixtures::TempFolder folder("index-range");
  for (const char* index : {"3000000000", "-3000000000"}) {
    SCOPED_TRACE(index);
    Mesh mesh;
    mesh.corners[6] = index;
    const std::string path = folder / "wide.fbx";
    fbx_fixtures::WriteBytes(path, Text7(mesh));
    CCentigrade scene;
    const int first = static_cast<int>(scene.m_materials.size());  // M0, after the scene's own
    ASSERT_EQ(ImportFbxFile(scene, path), FBX_OK);
    ASSERT_EQ(scene.m_models.size(), 2u);
    const CModel& cube = scene.m_models[1];
    // Positive: the first and third polygons. Negative: the second polygon ends there and is
    // dropped, "6,-8" is a polygon of two corners, and "0,4,7,-4" is the fourth, without a
    // material entry of its own (slot 0).
    ASSERT_EQ(cube.m_faces.size(), 4u);
    const int last = index[0] == '-' ? first : first + 2;
    for (size_t f = 0; f < 4; ++f) EXPECT_EQ(cube.m_faces[f].m_material, f < 2 ? first : last) << f;
    // No corner is a made-up control point 0 beside 4 and 5: the faces use 6 of the 8 points.
    EXPECT_EQ(cube.m_vertices.size(), 6u);
  }
}

// An array's count in the text past 64 bits is no count, not the count it wraps to.
TEST(FbxIndexRange, AnArrayCountPast64BitsIsDamage) {
  Mesh mesh;
  std::string text = Text7(mesh);
  const std::string count = "PolygonVertexIndex: *12 {";
  ASSERT_NE(text.find(count), std::string::npos);
  // 2^64 + 12 wraps to 12.
  text.replace(text.find(count), count.size(), "PolygonVertexIndex: *18446744073709551628 {");
  const fbx_fixtures::Records read = ReadRecords(text);
  EXPECT_EQ(read.code, FBX_ERR_READ);
  EXPECT_TRUE(read.meshes.empty());
}

}  // namespace
