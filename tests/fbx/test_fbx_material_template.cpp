// The file's template for materials: a material reads a property from it where it has none of
// its own, and the template is read once for the whole file, so a file of many materials under
// a large template costs what its bytes do, not materials times template.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "platform/Host.h"

namespace {

using fbx_fixtures::ReadRecords;

// A version 7 text of `materials` materials, each with a DiffuseColor of its own, and two
// templates: the one for materials (ObjectType "Material") with `materialProperties` properties
// beside its colours, and one for models, which the reader does not use, with `modelProperties`.
std::string TemplateFile(int materials, int materialProperties, int modelProperties) {
  auto properties = [](int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "\t\t\t\tP: \"Extra" + std::to_string(i) + "\", \"Number\", \"\", \"A\",1\n";
    return out;
  };
  std::string s = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nDefinitions:  {\n"
                  "\tObjectType: \"Model\" {\n\t\tCount: 1\n\t\tPropertyTemplate: \"FbxNode\" {\n"
                  "\t\t\tProperties70:  {\n" + properties(modelProperties) + "\t\t\t}\n\t\t}\n\t}\n"
                  "\tObjectType: \"Material\" {\n\t\tCount: " + std::to_string(materials) +
                  "\n\t\tPropertyTemplate: \"FbxSurfacePhong\" {\n\t\t\tProperties70:  {\n"
                  "\t\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",0.1,0.2,0.3\n"
                  "\t\t\t\tP: \"SpecularColor\", \"Color\", \"\", \"A\",0.25,0.25,0.25\n"
                  "\t\t\t\tP: \"ShininessExponent\", \"Number\", \"\", \"A\",7\n" +
                  properties(materialProperties) + "\t\t\t}\n\t\t}\n\t}\n}\nObjects:  {\n";
  for (int i = 0; i < materials; ++i)
    s += "\tMaterial: " + std::to_string(100 + i) + ", \"Material::M" + std::to_string(i) +
         "\", \"\" {\n\t\tShadingModel: \"phong\"\n\t\tProperties70:  {\n"
         "\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",1,0,0\n\t\t}\n\t}\n";
  return s + "}\nConnections:  {\n}\n";
}

// A material takes its own value where it has one, the template's where it has none, and what
// its class starts with where neither names the property.
TEST(FbxMaterialTemplate, AMaterialReadsThroughTheTemplate) {
  std::string text = TemplateFile(2, 0, 0);
  // The second material has no properties of its own.
  const std::string own = "\t\tProperties70:  {\n\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",1,0,0\n\t\t}\n";
  const size_t second = text.find("Material::M1");
  ASSERT_NE(second, std::string::npos);
  text.erase(text.find(own, second), own.size());
  const fbx_fixtures::Records read = ReadRecords(text);
  ASSERT_EQ(read.code, FBX_OK) << read.error;
  ASSERT_EQ(read.materials.size(), 2u);
  const CFbxLoader::MaterialRecord& withColour = read.materials[0];
  const CFbxLoader::MaterialRecord& without = read.materials[1];
  EXPECT_EQ(withColour.m_diffuse[0], 1.0f);
  EXPECT_EQ(withColour.m_diffuse[1], 0.0f);
  EXPECT_EQ(withColour.m_diffuse[2], 0.0f);
  EXPECT_EQ(without.m_diffuse[0], 0.1f);
  EXPECT_EQ(without.m_diffuse[1], 0.2f);
  EXPECT_EQ(without.m_diffuse[2], 0.3f);
  for (const CFbxLoader::MaterialRecord* m : {&withColour, &without}) {
    // From the template.
    EXPECT_EQ(m->m_specular, 0.25f);
    EXPECT_EQ(m->m_shininess, 7.0f);
    // From a phong material's start: AmbientColor 0.2 with AmbientFactor 1.
    EXPECT_EQ(m->m_ambient, 0.2f);
  }
}

// 10,000 materials under a template of 10,000 properties, a file of about 1 MB: read in about
// the time of the same materials whose template for materials is small, with the 10,000
// properties in a template the reader passes over (a file of the same size). Copying the
// template into every material took about twenty seconds, a hundred times the small one.
TEST(FbxMaterialTemplate, ALargeTemplateCostsWhatItsBytesDo) {
  const std::string large = TemplateFile(10000, 10000, 0);
  const std::string small = TemplateFile(10000, 0, 10000);
  ASSERT_EQ(large.size(), small.size());
  using Clock = std::chrono::steady_clock;
  auto timed = [](const std::string& text) {
    const auto start = Clock::now();
    const fbx_fixtures::Records read = ReadRecords(text);
    const auto took = Clock::now() - start;
    EXPECT_EQ(read.code, FBX_OK) << read.error;
    EXPECT_EQ(read.materials.size(), 10000u);
    if (read.materials.size() == 10000u) {
      EXPECT_EQ(read.materials.back().m_diffuse[0], 1.0f);
      EXPECT_EQ(read.materials.back().m_shininess, 7.0f);
    }
    return took;
  };
  // The quicker of two reads each, taken in turn, so that a busy moment does not decide.
  Clock::duration smallBest = Clock::duration::max(), largeBest = Clock::duration::max();
  for (int round = 0; round < 2; ++round) {
    smallBest = std::min(smallBest, timed(small));
    largeBest = std::min(largeBest, timed(large));
  }
  EXPECT_LT(largeBest, 4 * smallBest);
}

}  // namespace
