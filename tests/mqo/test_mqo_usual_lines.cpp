// Vertex and face lines in their usual shape are read in one pass without being cut into
// tokens: they must come out exactly as the tokens would have read them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MqoFixtures.h"
#include "exchange/MqoFastLine.h"

using mqo_fixtures::EmptyScene;
using mqo_fixtures::ImportText;

namespace {

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Same models, bit for bit.
void ExpectSameModels(const CCentigrade& a, const CCentigrade& b) {
  ASSERT_EQ(a.m_models.size(), b.m_models.size());
  for (size_t m = 0; m < a.m_models.size(); ++m) {
    const CModel& x = a.m_models[m];
    const CModel& y = b.m_models[m];
    ASSERT_EQ(x.m_vertices.size(), y.m_vertices.size());
    for (size_t v = 0; v < x.m_vertices.size(); ++v) {
      EXPECT_EQ(Bits(x.m_vertices[v].m_x), Bits(y.m_vertices[v].m_x)) << "vertex " << v;
      EXPECT_EQ(Bits(x.m_vertices[v].m_y), Bits(y.m_vertices[v].m_y)) << "vertex " << v;
      EXPECT_EQ(Bits(x.m_vertices[v].m_z), Bits(y.m_vertices[v].m_z)) << "vertex " << v;
    }
    ASSERT_EQ(x.m_faces.size(), y.m_faces.size());
    for (size_t f = 0; f < x.m_faces.size(); ++f) {
      const CFace& p = x.m_faces[f];
      const CFace& q = y.m_faces[f];
      EXPECT_EQ(p.m_vertices, q.m_vertices) << "face " << f;
      EXPECT_EQ(p.m_material, q.m_material) << "face " << f;
      EXPECT_EQ(p.m_edgeSelected, q.m_edgeSelected) << "face " << f;
      EXPECT_EQ(p.m_edgeMarked, q.m_edgeMarked) << "face " << f;
      ASSERT_EQ(p.m_uvs.size(), q.m_uvs.size()) << "face " << f;
      for (size_t k = 0; k < p.m_uvs.size(); ++k) {
        EXPECT_EQ(Bits(p.m_uvs[k].m_u), Bits(q.m_uvs[k].m_u)) << "face " << f;
        EXPECT_EQ(Bits(p.m_uvs[k].m_v), Bits(q.m_uvs[k].m_v)) << "face " << f;
      }
    }
  }
}

// Numbers as files write them, and as they should not be written.
const char* const kNumbers[] = {"0",      "1",     "-1",     "0.5",        "-0.25",     "000.125", "-0",
                                "-0.0",   ".5",    "-.5",    "5.",         "1e-3",      "2E+2",    "1e",
                                "1e+",    "+1",    "inf",    "-inf",       "nan",       "1e400",   "1e-400",
                                "0x1F",   "1.5.5", "12abc",  "0.1000000000000000055511151231257827",
                                "123456789012345678901", "9007199254740993", "0.30000000000000004", ".", "-"};
const char* const kIndices[] = {"0",   "1",          "7",          "12",  "49", "50", "-1",
                                "007", "4294967296", "2147483647", "1.5", "+3", "x"};

class LineMaker {
 public:
  explicit LineMaker(uint32_t seed) : m_random(seed) {}

  // Mostly usual numbers, now and then one that the one-pass reading must leave alone.
  std::string Number() {
    if (Pick(6) != 0) return std::to_string(Pick(2000) / 1000.0 - 1.0).substr(0, 3 + Pick(7));
    return kNumbers[Pick(std::size(kNumbers))];
  }
  std::string Index() {
    if (Pick(8) != 0) return std::to_string(Pick(50));
    return kIndices[Pick(std::size(kIndices))];
  }
  std::string Blank() {
    static const char* const kBlanks[] = {" ", "", "  ", "\t", " \t "};
    return kBlanks[Pick(Pick(3) == 0 ? 5 : 2)];
  }
  std::string Word(const char* word) {
    std::string w = word;
    if (Pick(8) == 0)
      for (char& c : w) c = static_cast<char>(c | 0x20);
    return w;
  }
  // "(" the items ")" with blanks here and there.
  std::string Group(const std::vector<std::string>& items) {
    std::string s = Blank() + "(" + Blank();
    for (size_t i = 0; i < items.size(); ++i) s += (i ? " " + Blank() : "") + items[i];
    return s + Blank() + ")";
  }

  std::string FaceLine() {
    const int n = Pick(10) == 0 ? static_cast<int>(Pick(7)) : 2 + static_cast<int>(Pick(3));
    std::string line = Blank() + "\t" + std::to_string(n) + " " + Word("V");
    std::vector<std::string> corners;
    for (int j = 0; j < n; ++j) corners.push_back(Index());
    line += Group(corners);
    if (Pick(4) != 0) line += " " + Word("M") + Group({Pick(5) == 0 ? Index() : std::to_string(Pick(3))});
    if (Pick(6) == 0) line += " " + Word("UID") + Group({std::to_string(Pick(1000))});
    if (Pick(4) != 0) {
      std::vector<std::string> uvs;
      const int count = Pick(12) == 0 ? 2 * n - 1 : 2 * n;
      for (int j = 0; j < count; ++j) uvs.push_back(Number());
      line += " " + Word("UV") + Group(uvs);
    }
    if (Pick(30) == 0) line += " M(1)";  // out of order: ignored
    return line;
  }
  std::string VertexLine() {
    std::string line = "\t\t" + Number() + " " + Number() + " " + Number();
    if (Pick(20) == 0) line += " " + Number();
    return line;
  }

 private:
  size_t Pick(size_t n) { return m_random() % n; }
  std::mt19937 m_random;
};

std::string Document(const std::vector<std::string>& vertexLines, const std::vector<std::string>& faceLines,
                     const std::string& tail) {
  std::string text = std::string(mqo_fixtures::kHeader) + "Material 3 {\n\t\"a\" col(1 1 1 1)\n\t\"b\"\n\t\"c\"\n}\n";
  text += "Object \"o\" {\n\tvertex " + std::to_string(vertexLines.size()) + " {\n";
  for (const std::string& line : vertexLines) text += line + tail + "\n";
  text += "\t}\n\tface " + std::to_string(faceLines.size()) + " {\n";
  for (const std::string& line : faceLines) text += line + tail + "\r\n";
  return text + "\t}\n}\nEof\n";
}

}  // namespace

// A usual line and the same line with one more token at its end, which makes it unusual and
// changes nothing for the tokens, must read alike.
TEST(MqoUsualLines, ReadExactlyAsTheirTokens) {
  LineMaker maker(11);
  std::vector<std::string> vertices, faces;
  size_t unusualVertices = 0, unusualFaces = 0;
  while (vertices.size() < 50) {
    const std::string line = maker.VertexLine();
    float xyz[3];
    if (ReadUsualVertexLine(line, xyz))
      vertices.push_back(line);
    else
      ++unusualVertices;
  }
  while (faces.size() < 3000) {
    const std::string line = maker.FaceLine();
    MqoFaceLine face;
    if (ReadUsualFaceLine(line, face))
      faces.push_back(line);
    else
      ++unusualFaces;
  }
  // The generator must try the refusals too, or the comparison proves little.
  EXPECT_GT(unusualVertices, 5u);
  EXPECT_GT(unusualFaces, 300u);

  CCentigrade usual = EmptyScene(), tokens = EmptyScene();
  ASSERT_EQ(ImportText(usual, Document(vertices, faces, "")), MQO_OK);
  ASSERT_EQ(ImportText(tokens, Document(vertices, faces, " x")), MQO_OK);
  ASSERT_EQ(usual.m_models.size(), 1u);
  EXPECT_GT(usual.m_models[0].m_faces.size(), 1000u);
  ExpectSameModels(usual, tokens);
}

// Lines that only the tokens may read still read as they always did, whichever way a usual
// neighbour was read.
TEST(MqoUsualLines, LinesOutsideTheUsualShapeAreLeftToTheTokens) {
  const char* const faceLines[] = {
      "5 V(0 1 2 3 4)",             // a fan
      "1 V(0)",                     // dropped
      "4 V(0 1 2 3) M(1) UV(0 0 1 0 1 1)",  // too few UV numbers: no UVs
      "3 V(0 1 2) UV(+1 inf 0x1F 1e400 .5 -.5)",
      "3 v ( 0 , 1 , 2 )",
      "3 V(0 1 2) M(1) trailing words",
      "3 V(0 1 2) \"quoted\"",
  };
  for (const char* line : faceLines) {
    MqoFaceLine face;
    EXPECT_FALSE(ReadUsualFaceLine(line, face)) << line;
  }
  float xyz[3];
  for (const char* line : {"1 2", "1 2 3 4", "+1 2 3", "1 2 inf", "1e400 0 0", "1,2,3", "} 1 2"})
    EXPECT_FALSE(ReadUsualVertexLine(line, xyz)) << line;

  CCentigrade scene = EmptyScene();
  const std::string text = std::string(mqo_fixtures::kHeader) +
                           "Object \"o\" {\n"
                           "\tvertex 5 {\n"
                           "\t\t0 0 0\n"
                           "\t\t+1 2 3 4\n"
                           "\t\t1e400 0 0\n"
                           "\t\t0 1 0\n"
                           "\t\t1 1 0\n"
                           "\t}\n"
                           "\tface 4 {\n"
                           "\t\t5 V(0 1 2 3 4) UV(0 0 1 0 1 1 0 1 .5 .5)\n"
                           "\t\t4 V(0 1 2 3) UV(1 2 3 4 5 6)\n"
                           "\t\t3 V(0 1 2) UV(+1 inf 0x1F 1e400 .5 -.5)\n"
                           "\t\t3 v ( 0 , 1 , 2 )\n"
                           "\t}\n"
                           "}\n"
                           "Eof\n";
  ASSERT_EQ(ImportText(scene, text), MQO_OK);
  const CModel& m = scene.m_models.back();
  EXPECT_EQ(m.m_vertices[1].m_x, 1.0f);
  EXPECT_EQ(m.m_vertices[2].m_x, std::numeric_limits<float>::infinity());
  // The fan's three triangles, the quad and the triangle; the line with commas has a comma
  // where its ")" should be, and is dropped.
  ASSERT_EQ(m.m_faces.size(), 5u);
  EXPECT_EQ(m.m_faces[2].m_vertices, (std::vector<int>{0, 3, 4}));
  EXPECT_FLOAT_EQ(m.m_faces[2].m_uvs[2].m_u, 0.5f);
  EXPECT_EQ(m.m_faces[3].m_uvs[0].m_u, 0.0f);  // too few UV numbers: (0, 0)
  EXPECT_EQ(m.m_faces[4].m_uvs[0].m_u, 1.0f);
  // "inf" is the writer's word for infinity, read back as what it was written for.
  EXPECT_EQ(m.m_faces[4].m_uvs[0].m_v, std::numeric_limits<float>::infinity());
  EXPECT_EQ(m.m_faces[4].m_uvs[1].m_u, 0.0f);  // nor is hex
  EXPECT_EQ(m.m_faces[4].m_uvs[1].m_v, std::numeric_limits<float>::infinity());
}
