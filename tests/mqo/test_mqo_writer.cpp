// The MQO writer: the exact text of a small scene, what it leaves out, round trips through
// the reader, and failures that leave no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "MqoFixtures.h"
#include "exchange/MqoWriter.h"
#include "support/Fixtures.h"

using mqo_fixtures::EmptyScene;
using mqo_fixtures::ImportText;
using mqo_fixtures::ReadBytes;

namespace {

// This process's folder of written files, gone when the process ends.
const std::filesystem::path& ProcessFolder() {
  // A function-local static, built on the first call and destroyed at process exit, when it
  // removes the whole folder. The pid in the name keeps test processes running side by side from
  // sharing one folder.
  static const struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kestrin_mqo_" + std::to_string(::getpid()));
    ~Folder() {
      // The error_code overload of remove_all does not throw, so a folder that cannot be removed
      // at exit goes unreported instead of escaping a destructor.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

// Clears whatever an earlier run left under this name before creating it, so the directory counts
// in the tests start from an empty folder. These remove_all and create_directories calls throw on
// failure, which fails the test.
std::filesystem::path TempFolder(const char* name) {
  std::filesystem::path folder = ProcessFolder() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// One textured material and one quad with UVs, named in CP932.
CCentigrade OneQuadScene() {
  CCentigrade scene = EmptyScene();
  scene.m_materials.emplace_back();
  // The backslash in the texture path is part of what the golden file fixes byte for byte.
  scene.m_materials[0].m_textureName = "tex\\wood.bmp";
  CModel quad = fixtures::Quad();
  quad.m_name = "\x83\x43\x83\x58";
  // Gives the output a negative, non-integer coordinate.
  quad.m_vertices[3].m_z = -2.5f;
  quad.m_faces[0].m_uvs = {CUV(0, 0), CUV(0, 1), CUV(1, 1), CUV(1, 0)};
  scene.m_models.push_back(quad);
  return scene;
}

// The lines of a text, without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
  // Splits on CR LF only. For example, "a\r\nb\r\n" gives {"a", "b"}: start jumps two bytes past
  // each CR LF, and the loop stops at the end, so no empty last line appears. A tail without CR LF
  // fails the expectation but is still kept as the last line.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends CR LF";
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Matches whole lines exactly, so the leading tabs of a key are part of the match.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(MqoWriter, OneQuadSceneMatchesTheGoldenFile) {
  const std::string golden = ReadBytes(KESTRIN_SOURCE_DIR "/tests/mqo/golden/one_quad.mqo");
  ASSERT_FALSE(golden.empty());
  // The numbers must not follow the user's locale.
  const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C"};
  // setlocale changes the whole process. Under a locale with a decimal comma, a locale-following
  // printf would write "0,800000", and the comparison with the golden file would fail.
  for (const char* locale : locales) {
    std::setlocale(LC_NUMERIC, locale);  // may fail where not installed; C is tested then
    EXPECT_EQ(BuildMqoText(OneQuadScene()), golden) << locale;
  }
  // Puts the C locale back so no later test runs under a locale left from this loop.
  std::setlocale(LC_NUMERIC, "C");

  const std::filesystem::path folder = TempFolder("golden");
  const std::string path = (folder / "quad.mqo").string();
  std::string message;
  ASSERT_TRUE(ExportMqo(OneQuadScene(), path, &message)) << message;
  EXPECT_EQ(ReadBytes(path), golden);
  // Exactly one entry: the written file itself, with nothing else beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no temporary left
}

TEST(MqoWriter, WhatIsWrittenAndWhatIsLeftOut) {
  CCentigrade scene = EmptyScene();
  scene.m_materials.resize(2);
  scene.m_materials[0].m_isRemoved = true;
  scene.m_materials[1].m_name = "say \"hi\"";

  CModel cube = fixtures::Cube();  // 6 quads without UVs
  cube.m_name = "cube";
  for (int i = 0; i < 4; ++i) cube.m_faces.push_back(fixtures::Face({0, 1, 2}, 1));
  cube.m_faces[1].m_isRemoved = cube.m_faces[7].m_isRemoved = cube.m_faces[9].m_isRemoved = true;
  cube.m_faces[2].m_isHidden = true;  // hidden faces are written
  CFace line = fixtures::Face({6, 7}, 1);
  line.m_uvs = {CUV(0.5f, 0.5f), CUV(1, 1)};
  cube.m_faces.push_back(line);
  cube.m_subdivisionLevel = 4;
  cube.m_state = kModelHiddenLocked;
  // 8 cube vertices plus this one give the "vertex 9" key.
  cube.m_vertices.emplace_back(9, 9, 9);  // used by no face, still written

  CModel removed = fixtures::Quad();
  removed.m_name = "removed";
  removed.m_isRemoved = true;
  // Together with "bare", which has vertices but no faces, this shows that an object is left out
  // when it has no live face, whatever vertices it holds.
  CModel loose = fixtures::Quad();  // vertices, but its only face is removed
  loose.m_name = "loose";
  loose.m_faces[0].m_isRemoved = true;
  CModel bare;
  bare.m_name = "bare";
  bare.m_vertices.emplace_back(1, 2, 3);
  scene.m_models = {removed, cube, loose, bare};

  const std::vector<std::string> lines = Lines(BuildMqoText(scene));
  // The count includes the removed material, so face material indices keep their positions.
  EXPECT_TRUE(HasLine(lines, "Material 2 {"));  // the removed material is listed
  EXPECT_TRUE(HasLine(lines, "\t\"say 'hi'\" shader(3) col(0.800000 0.800000 0.800000 1.000000) dif(1.000000) "
                             "amb(0.250000) emi(0.000000) spc(0.000000) power(5.000000)"));
  EXPECT_TRUE(HasLine(lines, "Object \"cube\" {"));
  EXPECT_FALSE(HasLine(lines, "Object \"removed\" {"));
  EXPECT_FALSE(HasLine(lines, "Object \"loose\" {"));
  EXPECT_FALSE(HasLine(lines, "Object \"bare\" {"));
  for (const char* key : {"\tpatch 4", "\tpatchsmoothtri 1", "\tpatchmeshinterp 2", "\tpatchuvinterp 3", "\tsegment 2",
                          "\tvisible 0", "\tlocking 1", "\tvertex 9 {", "\t\t9.000000 9.000000 9.000000", "\tface 8 {",
                          "\t\t2 V(6 7) M(1)", "\t\t3 V(0 1 2) M(1)", "\t\t4 V(4 0 3 7) M(0)"})
    EXPECT_TRUE(HasLine(lines, key)) << key;
  EXPECT_FALSE(HasLine(lines, "\t\t4 V(5 4 7 6) M(0)"));  // removed
  EXPECT_EQ(lines.back(), "Eof");

  // Export counts the vertices in use without flagging the others removed.
  for (const CModel& m : scene.m_models)
    for (const CVector& v : m.m_vertices) EXPECT_FALSE(v.m_isRemoved);
}

// Each row sets a subdivision level and a state, then lists lines that must or must not appear.
// Traced: level 0 writes no patch; levels 2 and 8 write segment 1 and segment 3; level 3 writes
// patch 4 but no segment line. States 0 and 1 write visible 15, and state 3 writes visible 0.
TEST(MqoWriter, LevelsAndStatesAsKeys) {
  struct Row {
    int level, state;
    std::vector<std::string> present, absent;
  };
  const std::vector<Row> rows = {
      {0, 0, {"\tvisible 15", "\tlocking 0"}, {"\tpatch 4"}},
      {2, 1, {"\tpatch 4", "\tsegment 1", "\tvisible 15", "\tlocking 1"}, {}},
      {8, 3, {"\tsegment 3", "\tvisible 0", "\tlocking 0"}, {}},
      {3, 0, {"\tpatch 4"}, {"\tsegment 1", "\tsegment 2", "\tsegment 3"}},
  };
  for (const Row& row : rows) {
    CCentigrade scene = EmptyScene();
    scene.m_materials.emplace_back();
    CModel m = fixtures::Quad();
    m.m_subdivisionLevel = row.level;
    m.m_state = row.state;
    scene.m_models.push_back(m);
    const std::vector<std::string> lines = Lines(BuildMqoText(scene));
    for (const std::string& l : row.present) EXPECT_TRUE(HasLine(lines, l)) << row.level << " " << l;
    for (const std::string& l : row.absent) EXPECT_FALSE(HasLine(lines, l)) << row.level << " " << l;
  }
}

TEST(MqoWriter, NamesThatWouldBreakTheLineAreMadeSafe) {
  CCentigrade scene = EmptyScene();
  scene.m_materials.emplace_back();
  scene.m_materials[0].m_name = std::string("a\"b\r\nc") + '\0';
  CModel m = fixtures::Quad();
  m.m_name = "ab\x83";  // a lead byte without its trail byte would swallow the closing quote
  scene.m_models.push_back(m);
  const std::string text = BuildMqoText(scene);
  CCentigrade back = EmptyScene();
  ASSERT_EQ(ImportText(back, text), MQO_OK);
  ASSERT_EQ(back.m_materials.size(), 1u);
  EXPECT_EQ(back.m_materials[0].m_name, "a'b  c ");
  // The power still reads 5 after the name, so the rest of the material line survived the name.
  EXPECT_FLOAT_EQ(back.m_materials[0].m_power, 5);
  ASSERT_EQ(back.m_models.size(), 1u);
  // The unpaired lead byte comes back as '?', which leaves the closing quote intact.
  EXPECT_EQ(back.m_models[0].m_name, "ab?");
  EXPECT_EQ(back.m_models[0].m_faces.size(), 1u);
}

TEST(MqoWriter, RoundTripThroughTheReader) {
  CCentigrade scene = EmptyScene();
  scene.m_materials.resize(3);
  scene.m_materials[0].m_name = "\x96\xd8";  // CP932
  scene.m_materials[0].m_red = 0.1f;
  scene.m_materials[0].m_green = 0.2f;
  // A channel above 1 must survive the round trip, so it must be neither clamped nor refused.
  scene.m_materials[0].m_blue = 1.5f;
  scene.m_materials[0].m_opacity = 0.5f;
  scene.m_materials[0].m_diffuse = 0.7f;
  scene.m_materials[0].m_ambient = 0.3f;
  scene.m_materials[0].m_emission = 0.2f;
  scene.m_materials[0].m_specular = 0.9f;
  scene.m_materials[0].m_power = 42;
  scene.m_materials[1].m_name = "removed";
  scene.m_materials[1].m_isRemoved = true;
  scene.m_materials[2].m_name = "m3";

  CModel cube = fixtures::Cube();
  cube.m_name = "cube";
  cube.m_smoothingAngle = 30;
  for (size_t f = 0; f < cube.m_faces.size(); ++f) {
    // f % 3 spreads the faces over all three materials, including the removed one at index 1.
    cube.m_faces[f].m_material = static_cast<int>(f % 3);
    // Multiples of 0.25 and 0.125 are exact in binary and in six decimal places, so the round trip
    // keeps them exactly.
    for (int j = 0; j < 4; ++j) cube.m_faces[f].m_uvs.push_back(CUV(0.25f * j, -0.125f * static_cast<float>(f)));
  }
  cube.m_vertices[2].m_x = 1234.5625f;
  cube.m_subdivisionLevel = 4;
  cube.m_state = kModelHiddenLocked;
  CModel mixed;
  mixed.m_name = "mixed";
  mixed.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, 1, 0), CVector(0, 0, 1)};
  // A two-corner line face between triangles checks that faces of mixed sizes keep their order and
  // materials.
  mixed.m_faces = {fixtures::Face({0, 1, 2}, 2), fixtures::Face({2, 3}, 0), fixtures::Face({1, 2, 3}, 1)};
  mixed.m_state = kModelHidden;
  mixed.m_subdivisionLevel = 8;
  scene.m_models = {cube, mixed};

  CCentigrade back = EmptyScene();
  ASSERT_EQ(ImportText(back, BuildMqoText(scene)), MQO_OK);
  ASSERT_EQ(back.m_materials.size(), 3u);
  const CMaterial& a = scene.m_materials[0];
  const CMaterial& b = back.m_materials[0];
  EXPECT_EQ(b.m_name, a.m_name);
  EXPECT_FLOAT_EQ(b.m_red, a.m_red);
  EXPECT_FLOAT_EQ(b.m_green, a.m_green);
  EXPECT_FLOAT_EQ(b.m_blue, a.m_blue);
  EXPECT_FLOAT_EQ(b.m_opacity, a.m_opacity);
  EXPECT_FLOAT_EQ(b.m_diffuse, a.m_diffuse);
  EXPECT_FLOAT_EQ(b.m_ambient, a.m_ambient);
  EXPECT_FLOAT_EQ(b.m_emission, a.m_emission);
  EXPECT_FLOAT_EQ(b.m_specular, a.m_specular);
  EXPECT_FLOAT_EQ(b.m_power, a.m_power);
  EXPECT_EQ(back.m_materials[1].m_name, "removed");  // read back as a live material
  EXPECT_EQ(back.m_materials[2].m_name, "m3");

  ASSERT_EQ(back.m_models.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const CModel& m = scene.m_models[i];
    const CModel& r = back.m_models[i];
    SCOPED_TRACE(m.m_name);
    EXPECT_EQ(r.m_name, m.m_name);
    EXPECT_EQ(r.m_state, m.m_state);
    EXPECT_EQ(r.m_subdivisionLevel, m.m_subdivisionLevel);
    EXPECT_FLOAT_EQ(r.m_smoothingAngle, m.m_smoothingAngle);
    ASSERT_EQ(r.m_vertices.size(), m.m_vertices.size());
    for (size_t v = 0; v < m.m_vertices.size(); ++v) {
      EXPECT_FLOAT_EQ(r.m_vertices[v].m_x, m.m_vertices[v].m_x);
      EXPECT_FLOAT_EQ(r.m_vertices[v].m_y, m.m_vertices[v].m_y);
      EXPECT_FLOAT_EQ(r.m_vertices[v].m_z, m.m_vertices[v].m_z);
    }
    ASSERT_EQ(r.m_faces.size(), m.m_faces.size());
    for (size_t f = 0; f < m.m_faces.size(); ++f) {
      EXPECT_EQ(r.m_faces[f].m_vertices, m.m_faces[f].m_vertices);
      EXPECT_EQ(r.m_faces[f].m_material, m.m_faces[f].m_material);
      ASSERT_EQ(r.m_faces[f].m_uvs.size(), m.m_faces[f].m_vertices.size());  // padded with zeros when none
      for (size_t j = 0; j < r.m_faces[f].m_uvs.size(); ++j) {
        // A face written without UVs must come back with one (0, 0) pair per corner.
        const CUV expected = m.m_faces[f].m_uvs.empty() ? CUV() : m.m_faces[f].m_uvs[j];
        EXPECT_FLOAT_EQ(r.m_faces[f].m_uvs[j].m_u, expected.m_u);
        EXPECT_FLOAT_EQ(r.m_faces[f].m_uvs[j].m_v, expected.m_v);
      }
    }
  }
}

TEST(MqoWriter, FailedWriteLeavesNoFileAndSaysWhy) {
  const std::filesystem::path folder = TempFolder("failure");
  const std::string missing = (folder / "no such folder" / "out.mqo").string();
  std::string message;
  // The parent folder does not exist. Export must fail with a message and must not create the
  // folder, as the next two checks show.
  EXPECT_FALSE(ExportMqo(OneQuadScene(), missing, &message));
  EXPECT_FALSE(message.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "no such folder"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0);

  // Over an existing file: replaced whole on success, and the folder holds nothing else.
  const std::string path = (folder / "scene.mqo").string();
  { std::FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("old", f); std::fclose(f); }
  // Replaces the three-byte file written just above. The folder count of 1 shows that no second
  // file is left beside it.
  ASSERT_TRUE(ExportMqo(OneQuadScene(), path, &message));
  EXPECT_EQ(ReadBytes(path), BuildMqoText(OneQuadScene()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  // A write that fails half-way (here the file size limit) keeps the old file and leaves no
  // temporary one.
  CCentigrade big = OneQuadScene();
  // Each added vertex line runs to about thirty bytes, so 200 of them take the text well past the
  // 2000-byte limit set below.
  for (int i = 0; i < 200; ++i) big.m_models[0].m_vertices.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 2000;
  // The default action of SIGXFSZ ends the process. With the signal ignored, a write over the
  // limit fails with an error that ExportMqo must report instead.
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  message.clear();
  const bool written = ExportMqo(big, path, &message);
  // The limit and the handler are restored right after the call and before any check, so nothing
  // that follows runs under them.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(ReadBytes(path), BuildMqoText(OneQuadScene()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

}  // namespace

namespace {

// memcpy reads the bit pattern without aliasing a float through an integer, so -0 and 0 compare as
// different.
uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// What a written number means: infinities and NaN as themselves (NaN keeps its sign, not its
// payload), a finite one as the float nearest its six places after the point, as the format
// writes every number: 1e-7 comes back as 0, 1234.5625 and FLT_MAX bit for bit.
float AsWritten(float value) {
  if (!std::isfinite(value)) return value;
  // "%f" prints every integer digit. FLT_MAX, widened to double, needs 39 digits plus ".000000",
  // so 400 bytes is enough for any float.
  char text[400];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  // Traced: 6e-7 prints as "0.000001" and reads back as 1e-6f; -4e-7 prints as "-0.000000" and
  // reads back as -0.0f, so the sign survives.
  return static_cast<float>(std::strtod(text, nullptr));
}

bool SameAsWritten(float read, float value) {
  const float expected = AsWritten(value);
  // NaN never equals itself and its payload is not kept, so a NaN matches on its sign alone. Every
  // other value must match bit for bit, which separates 0 from -0.
  if (std::isnan(expected)) return std::isnan(read) && std::signbit(read) == std::signbit(expected);
  return FloatBits(read) == FloatBits(expected);
}

}  // namespace

// Every number the writer writes, each holding every value a float can: what it writes reads
// back as what it was written for. Infinity was written as "inf" and read back as 0, with the
// import reporting success.
TEST(MqoWriter, EveryNumberReadsBackAsWhatItWasWrittenFor) {
  using Limits = std::numeric_limits<float>;
  // The subnormals and ±min print as zero in six places and must come back as zeros of the same
  // sign. Large values such as FLT_MAX must come back exact.
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.5f,
                          0.1f,
                          1234.5625f,
                          16777217.0f,
                          -123456.789f,
                          1e-7f,
                          -4e-7f,
                          6e-7f,
                          Limits::denorm_min(),
                          -Limits::denorm_min(),
                          Limits::min(),
                          -Limits::min(),
                          Limits::max(),
                          Limits::lowest(),
                          std::nextafter(Limits::max(), 0.0f),
                          1e30f,
                          Limits::infinity(),
                          -Limits::infinity(),
                          Limits::quiet_NaN(),
                          -Limits::quiet_NaN(),
                          Limits::signaling_NaN()};
  for (const float value : values) {
    // The bits are printed because values such as the NaNs look alike when streamed.
    SCOPED_TRACE(testing::Message() << value << " (bits 0x" << std::hex << FloatBits(value) << ")");
    CCentigrade scene = EmptyScene();
    CMaterial& material = scene.m_materials.emplace_back();
    for (float* field : {&material.m_red, &material.m_green, &material.m_blue, &material.m_opacity,
                         &material.m_diffuse, &material.m_ambient, &material.m_emission, &material.m_specular,
                         &material.m_power})
      *field = value;
    CModel model;
    model.m_name = "o";
    model.m_smoothingAngle = value;
    // Each coordinate also appears alone beside zeros, so a value tied to one position is checked
    // on its own.
    model.m_vertices = {CVector(value, value, value), CVector(value, 0, 0), CVector(0, value, 0),
                        CVector(0, 0, value)};
    model.m_faces = {fixtures::Face({0, 1, 2}, 0), fixtures::Face({0, 1, 2, 3}, 0)};
    for (CFace& face : model.m_faces)
      for (size_t j = 0; j < face.m_vertices.size(); ++j) face.m_uvs.push_back(CUV(value, j % 2 ? value : 0.5f));
    scene.m_models = {model};

    CCentigrade back = EmptyScene();
    ASSERT_EQ(ImportText(back, BuildMqoText(scene)), MQO_OK);
    ASSERT_EQ(back.m_materials.size(), 1u);
    const CMaterial& read = back.m_materials[0];
    const float CMaterial::*fields[] = {&CMaterial::m_red,     &CMaterial::m_green,    &CMaterial::m_blue,
                                        &CMaterial::m_opacity, &CMaterial::m_diffuse,  &CMaterial::m_ambient,
                                        &CMaterial::m_emission, &CMaterial::m_specular, &CMaterial::m_power};
    for (size_t k = 0; k < std::size(fields); ++k)
      EXPECT_TRUE(SameAsWritten(read.*fields[k], material.*fields[k])) << "material field " << k << ": " << read.*fields[k];
    ASSERT_EQ(back.m_models.size(), 1u);
    const CModel& r = back.m_models[0];
    EXPECT_TRUE(SameAsWritten(r.m_smoothingAngle, value)) << "facet " << r.m_smoothingAngle;
    ASSERT_EQ(r.m_vertices.size(), model.m_vertices.size());
    for (size_t v = 0; v < model.m_vertices.size(); ++v) {
      const CVector& w = model.m_vertices[v];
      const CVector& g = r.m_vertices[v];
      EXPECT_TRUE(SameAsWritten(g.m_x, w.m_x) && SameAsWritten(g.m_y, w.m_y) && SameAsWritten(g.m_z, w.m_z))
          << "vertex " << v << ": " << g.m_x << " " << g.m_y << " " << g.m_z;
    }
    ASSERT_EQ(r.m_faces.size(), model.m_faces.size());
    for (size_t f = 0; f < model.m_faces.size(); ++f) {
      ASSERT_EQ(r.m_faces[f].m_uvs.size(), model.m_faces[f].m_uvs.size());
      for (size_t j = 0; j < r.m_faces[f].m_uvs.size(); ++j) {
        const CUV& w = model.m_faces[f].m_uvs[j];
        const CUV& g = r.m_faces[f].m_uvs[j];
        EXPECT_TRUE(SameAsWritten(g.m_u, w.m_u) && SameAsWritten(g.m_v, w.m_v))
            << "face " << f << " corner " << j << ": " << g.m_u << " " << g.m_v;
      }
    }
  }
}
