// The reader's grammar and result codes over small texts: one table of cases, each with what
// the import must add to a default scene (one model, one material) and what it must hold. A
// failed import adds nothing, whatever it read before the failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MqoFixtures.h"
#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Host.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;
using mqo_fixtures::ImportText;

namespace {

// Each case that needs a valid opening puts H first. On its own H gives MQO_ERR_EOF (the "header
// only" case), so it holds the signature and version lines but no end mark.
const std::string H = mqo_fixtures::kHeader;
// Every case that must succeed ends with E. Without it even a complete object is MQO_ERR_EOF, as
// "object without the end mark" expects.
const std::string E = "Eof\n";  // the line a whole file ends with

// An object chunk around the given lines.
std::string Object(const std::string& name, const std::string& body) {
  // The body goes in as it stands between the opening line and the lone closing brace, so each
  // body line brings its own tabs and newline. An empty body gives an object with no vertex or
  // face chunk.
  return "Object \"" + name + "\" {\n" + body + "}\n";
}
// Four corners of a unit square in the z = 0 plane, indices 0 to 3. Face lines naming corner 4 or
// -1 fall outside it, which "corners outside the vertex list" relies on.
const std::string kQuadVertices = "\tvertex 4 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t1 1 0\n\t\t0 1 0\n\t}\n";

// One row of the table. code is what ImportText must return. modelsAdded and materialsAdded count
// only what the scene gains beyond its default model and material, so every failing case expects 0
// and 0.
struct Case {
  const char* name;
  std::string text;
  int code;
  int modelsAdded;
  int materialsAdded;
  std::function<void(const CCentigrade&)> check = nullptr;  // on the scene after the import
};

// The scene's default model sits at index 0, so the i-th model an import adds is at 1 + i. Checks
// call this only in cases whose modelsAdded is positive.
const CModel& Added(const CCentigrade& s, int i = 0) { return s.m_models[1 + i]; }
// Face f of the model-th added model: Face(s, 1) is m_models[1].m_faces[1].
const CFace& Face(const CCentigrade& s, int f, int model = 0) { return Added(s, model).m_faces[f]; }

// Grouped by what they exercise. CasesTable gives each case a fresh default scene, so no case sees
// another's additions or renames.
std::vector<Case> Cases() {
  return {
      // ---- header ----
      {"empty file", "", MQO_ERR_NOT_MQO, 0, 0},
      {"blank first line", "\nMetasequoia Document\nFormat Text Ver 1.0\n", MQO_ERR_NOT_MQO, 0, 0},
      {"other signature", "Metasequoia Drawing\nFormat Text Ver 1.0\n", MQO_ERR_NOT_MQO, 0, 0},
      {"version 0.9", "Metasequoia Document\nFormat Text Ver 0.9\n" + Object("a", kQuadVertices), MQO_ERR_VERSION, 0,
       0},
      {"binary format", "Metasequoia Document\nFormat Binary Ver 1.0\n", MQO_ERR_VERSION, 0, 0},
      {"no version line", "Metasequoia Document\n", MQO_ERR_VERSION, 0, 0},
      {"keywords ignore case", "METASEQUOIA document extra\r\nformat TEXT ver 1.1\r\neof\r\n", MQO_OK, 0, 0,
       [](const CCentigrade& s) { EXPECT_EQ(s.m_currentModel, 0); }},
      // A file owes its end mark from its first line on: one cut in or just after its header is
      // damaged, not an empty scene.
      {"header only", H, MQO_ERR_EOF, 0, 0},
      {"cut in the version", "Metasequoia Document\r\nFormat Text Ver 1.", MQO_ERR_EOF, 0, 0},
      {"cut before the version", "Metasequoia Document\r\nFormat Text Ver", MQO_ERR_VERSION, 0, 0},

      // ---- chunks and skipping ----
      {"nested scene chunk", H + "Scene {\n\tlight {\n\t\tdir 0 1 0\n\t}\n}\n" + Object("a", kQuadVertices) + "Eof\n",
       MQO_OK, 1, 0, [](const CCentigrade& s) { EXPECT_EQ(Added(s).m_vertices.size(), 4u); }},
      {"data block inside a skipped chunk",
       H + "Thumb {\n\tdata [ 7 ]\n}\n{}\nxx\n}\n" + Object("a", kQuadVertices) + E, MQO_OK, 1, 0},
      {"data block on a lone line", H + "Blob [ 3 ]\n{{{\n" + Object("a", "") + E, MQO_OK, 1, 0},
      {"negative data block", H + "Thumb {\n\tdata [ -4 ]\n}\n", MQO_ERR_SYNTAX, 0, 0},
      {"data block past the end", H + "Thumb {\n\tdata [ 9999 ]\n}\n", MQO_ERR_SYNTAX, 0, 0},
      {"end of file in a skipped chunk", H + "Scene {\n\tlight {\n}\n", MQO_ERR_EOF, 0, 0},
      {"material header without brace", H + "Material 1\n", MQO_ERR_SYNTAX, 0, 0},
      {"object header without brace", H + "Object \"a\"\n", MQO_ERR_SYNTAX, 0, 0},
      {"object without the end mark", H + Object("a", kQuadVertices), MQO_ERR_EOF, 0, 0},
      {"skipped chunk without the end mark", H + "Scene {\n}\n", MQO_ERR_EOF, 0, 0},
      {"object after the end mark, none after it", H + Object("a", "") + E + Object("b", ""), MQO_ERR_EOF, 0, 0},
      {"lone lines after the end mark", H + Object("a", "") + E + "\nxx\n", MQO_OK, 1, 0},
      {"cut inside the first chunk's name", "Metasequoia Document\r\nFormat Text Ver 1.1\r\n\r\nSce", MQO_ERR_EOF, 0,
       0},
      {"cut after the first chunk's name", H + "Scene\n", MQO_ERR_EOF, 0, 0},
      {"a lone line before the end mark", H + "xx\n" + E, MQO_OK, 0, 0},
      {"header and blank lines only", H + "\r\n\n", MQO_ERR_EOF, 0, 0},
      {"header and the end mark only", H + E, MQO_OK, 0, 0},
      {"object without a name", H + "Object {\n}\n" + E, MQO_OK, 1, 0,
       [](const CCentigrade& s) { EXPECT_EQ(Added(s).m_name, "Model2"); }},  // "Model1" clashes

      // ---- materials ----
      {"material values", H + "Material 2 {\n\t\"m\" shader(2) col(1.5 0.25 0 0.5) dif(0.1) amb(0.2) emi(0.3) spc(0.4) "
                              "power(70) aplane(\"a.bmp\") bump(\"b.bmp\")\n\n\t\"n\"\n}\n" + E,
       MQO_OK, 0, 2, [](const CCentigrade& s) {
         // The first material the file adds lands at 1, after the scene's default at 0.
         const CMaterial& m = s.m_materials[1];
         EXPECT_EQ(m.m_name, "m");
         EXPECT_FLOAT_EQ(m.m_red, 1.5f);  // no clamping
         EXPECT_FLOAT_EQ(m.m_opacity, 0.5f);
         EXPECT_FLOAT_EQ(m.m_diffuse, 0.1f);
         EXPECT_FLOAT_EQ(m.m_ambient, 0.2f);
         EXPECT_FLOAT_EQ(m.m_emission, 0.3f);
         EXPECT_FLOAT_EQ(m.m_specular, 0.4f);
         EXPECT_FLOAT_EQ(m.m_power, 70);
         EXPECT_EQ(m.m_alphaPlaneName, "a.bmp");
         EXPECT_EQ(m.m_bumpName, "b.bmp");
         EXPECT_TRUE(m.m_textureName.empty());
         EXPECT_FLOAT_EQ(m.m_glDiffuse[0], 1.5f * 0.1f);  // colours rederived
         EXPECT_EQ(s.m_materials[2].m_name, "n");
         // "n" has no attributes, so it keeps the defaults. Red 0.8 is what later cases use to
         // tell that a col was not applied.
         EXPECT_FLOAT_EQ(s.m_materials[2].m_red, 0.8f);
       }},
      {"unknown attribute before col", H + "Material 1 {\n\"m\" vcol(1) reflect(0.2 0.3) col(0.1 0.2 0.3 0.4)\n}\n" + E,
       MQO_OK, 0, 1, [](const CCentigrade& s) { EXPECT_FLOAT_EQ(s.m_materials[1].m_blue, 0.3f); }},
      {"malformed attribute ends the line", H + "Material 1 {\n\"m\" dif 0.5 col(0.1 0.2 0.3 0.4)\n}\n" + E, MQO_OK, 0, 1,
       [](const CCentigrade& s) { EXPECT_FLOAT_EQ(s.m_materials[1].m_red, 0.8f); }},
      {"col with too few values ends the line", H + "Material 1 {\n\"m\" col(0.1 0.2) dif(0.5)\n}\n" + E, MQO_OK, 0, 1,
       [](const CCentigrade& s) {
         // col(0.1 0.2) has two of its four values, so the rest of the line is abandoned. Red
         // keeps its default 0.8, and dif(0.5) after it is never reached, so diffuse stays 1.
         EXPECT_FLOAT_EQ(s.m_materials[1].m_red, 0.8f);
         EXPECT_FLOAT_EQ(s.m_materials[1].m_diffuse, 1);
       }},
      {"col too near the line's end is skipped", H + "Material 1 {\n\"m\" dif(0.5) col(0.1)\n}\n" + E, MQO_OK, 0, 1,
       [](const CCentigrade& s) {
         // Here dif(0.5) comes first and is applied. Only the trailing col(0.1) is passed over,
         // leaving red at 0.8.
         EXPECT_FLOAT_EQ(s.m_materials[1].m_red, 0.8f);
         EXPECT_FLOAT_EQ(s.m_materials[1].m_diffuse, 0.5f);
       }},
      {"material name clash", H + "Material 1 {\n\"Material1\"\n}\n" + E, MQO_OK, 0, 1,
       [](const CCentigrade& s) { EXPECT_EQ(s.m_materials[1].m_name, "Material2"); }},
      {"end of file in a material chunk", H + "Material 2 {\n\"m\" col(0.1 0.2 0.3 0.4)\n", MQO_ERR_EOF, 0, 0},

      // ---- objects ----
      {"states", H + Object("a", "\tvisible 0\n\tlocking 1\n") + Object("b", "\tvisible 15\n\tlocking 1\n") +
                     Object("c", "\tvisible 0\n\tlocking 0\n") + Object("d", "") + E,
       MQO_OK, 4, 0, [](const CCentigrade& s) {
         // visible 0 with locking 1 gives hidden and locked. A nonzero visible counts as shown, so
         // "b" is only locked, and "d", with neither key, stays editable.
         EXPECT_EQ(Added(s, 0).m_state, kModelHiddenLocked);
         EXPECT_EQ(Added(s, 1).m_state, kModelLocked);
         EXPECT_EQ(Added(s, 2).m_state, kModelHidden);
         EXPECT_EQ(Added(s, 3).m_state, kModelEditable);
         // After the import the current model is the last one added: index 4 after four objects.
         EXPECT_EQ(s.m_currentModel, 4);
       }},
      {"levels", H + Object("a", "\tpatch 3\n") + Object("b", "\tpatch 3\n\tsegment 2\n") +
                     Object("c", "\tsegment 2\n\tpatch 1\n") + Object("d", "\tpatch 1\n\tsegment 1\n") +
                     Object("e", "\tpatch 1\n\tsegment 9\n") + Object("f", "\tpatch 4\n\tsegment 0\n") + E,
       MQO_OK, 6, 0, [](const CCentigrade& s) {
         // The level depends on both keys and on their order. "c" gives its segment before any
         // patch and ends at 1, the patch value alone. Patch 1 with segment 9 gives 8, and patch 4
         // with segment 0 gives 4.
         EXPECT_EQ(Added(s, 0).m_subdivisionLevel, 3);
         EXPECT_EQ(Added(s, 1).m_subdivisionLevel, 4);
         EXPECT_EQ(Added(s, 2).m_subdivisionLevel, 1);  // the segment came before any patch
         EXPECT_EQ(Added(s, 3).m_subdivisionLevel, 2);
         EXPECT_EQ(Added(s, 4).m_subdivisionLevel, 8);
         EXPECT_EQ(Added(s, 5).m_subdivisionLevel, 4);
       }},
      {"object keys", H + Object("a", "\tfacet 30.5\n\tmirror_axis 2\n\tshading 1\n\tcolor 1 0 0\n\tpatch\n") + E, MQO_OK, 1, 0,
       [](const CCentigrade& s) {
         // facet fills the smoothing angle and mirror_axis the mirror axis. shading and color are
         // read past here without a check on where they went.
         EXPECT_FLOAT_EQ(Added(s).m_smoothingAngle, 30.5f);
         EXPECT_EQ(Added(s).m_mirrorAxis, 2);
         EXPECT_EQ(Added(s).m_subdivisionLevel, 0);  // a key alone on its line is no key
       }},
      {"duplicate object names", H + Object("a", "") + Object("A", "") + Object("Model1", "") + E, MQO_OK, 3, 0,
       [](const CCentigrade& s) {
         // The first object keeps its name. "A" is expected to be renamed after "a", and "Model1"
         // clashes with the scene's default model, which keeps its own name.
         EXPECT_EQ(Added(s, 0).m_name, "a");
         EXPECT_NE(Added(s, 1).m_name, "A");
         EXPECT_NE(Added(s, 2).m_name, "Model1");
         EXPECT_EQ(s.m_models[0].m_name, "Model1");
       }},
      {"two-token vertex line is a skipped chunk", H + Object("a", "\tvertex {\n\t\t1 2 3\n\t}\n") + E, MQO_OK, 1, 0,
       [](const CCentigrade& s) { EXPECT_TRUE(Added(s).m_vertices.empty()); }},
      {"vertex header without brace", H + Object("a", "\tvertex 4 x\n"), MQO_ERR_SYNTAX, 0, 0},
      {"face header without brace", H + Object("a", "\tface 1\n"), MQO_ERR_SYNTAX, 0, 0},
      {"short vertex lines ignored", H + Object("a", "\tvertex 2 {\n\t\t1 2\n\n\t\t1 2 3 4\n\t}\n") + E, MQO_OK, 1, 0,
       [](const CCentigrade& s) {
         // Of the two vertex lines that follow the count, only "1 2 3 4" is kept, and its third
         // value goes to z. The two-value line and the blank line add nothing.
         ASSERT_EQ(Added(s).m_vertices.size(), 1u);
         EXPECT_FLOAT_EQ(Added(s).m_vertices[0].m_z, 3);
       }},
      {"end of file in a face chunk",
       H + "Material 1 {\n\"m\"\n}\n" + "Object \"a\" {\n\tvisible 0\n" + kQuadVertices + "\tface 2 {\n\t\t3 V(0 1 2)\n",
       MQO_ERR_EOF, 0, 0},

      // ---- faces ----
      {"material base and UV padding",
       H + "Material 2 {\n\"m\"\n\"n\"\n}\n" +
           Object("a", kQuadVertices + "\tface 3 {\n\t\t3 V(0 1 2)\n\t\t4 V(0 1 2 3) M(1) UV(1 2 3 4 5 6 7 8)\n"
                                       "\t\t2 V(2 3) M(0)\n\t}\n") + E,
       MQO_OK, 1, 2, [](const CCentigrade& s) {
         // The file's M values are offset by the materials already in the scene, one here. So M(1)
         // becomes 2, and a face with no M, or with M(0), gets 1.
         ASSERT_EQ(Added(s).m_faces.size(), 3u);
         EXPECT_EQ(Face(s, 0).m_material, 1);  // the file's first material
         EXPECT_EQ(Face(s, 1).m_material, 2);
         EXPECT_EQ(Face(s, 2).m_material, 1);
         // A face without UV gets one pair of zeros per corner, three for the triangle.
         ASSERT_EQ(Face(s, 0).m_uvs.size(), 3u);
         EXPECT_EQ(Face(s, 0).m_uvs[2].m_u, 0);
         EXPECT_EQ(Face(s, 1).m_vertices, (std::vector<int>{0, 1, 2, 3}));
         EXPECT_FLOAT_EQ(Face(s, 1).m_uvs[3].m_u, 7);
         EXPECT_FLOAT_EQ(Face(s, 1).m_uvs[3].m_v, 8);
         EXPECT_EQ(Face(s, 2).m_uvs.size(), 2u);
         // One edge-selection flag per corner of the quad.
         EXPECT_EQ(Face(s, 1).m_edgeSelected.size(), 4u);
       }},
      {"UID between M and UV", H + Object("a", kQuadVertices + "\tface 1 {\n\t\t3 V(0 1 2) M(0) UID(5) UV(1 1 2 2 3 3)\n\t}\n") + E,
       MQO_OK, 1, 0, [](const CCentigrade& s) { EXPECT_FLOAT_EQ(Face(s, 0).m_uvs[2].m_v, 3); }},
      {"keys out of order are ignored", H + Object("a", kQuadVertices + "\tface 1 {\n\t\t3 V(0 1 2) UV(1 1 2 2 3 3) M(0)\n\t}\n") + E,
       MQO_OK, 1, 0, [](const CCentigrade& s) { EXPECT_FLOAT_EQ(Face(s, 0).m_uvs[1].m_u, 2); }},
      {"malformed parts drop the line",
       H + Object("a", kQuadVertices + "\tface 4 {\n\t\t3 V[0 1 2)\n\t\t3 V(0 1 2) M[0]\n\t\t3 V(0 1 2) UV(1 1 2 2 3 3]\n"
                                       "\t\t3 V(0 1 2)\n\t}\n") + E,
       MQO_OK, 1, 0, [](const CCentigrade& s) { EXPECT_EQ(Added(s).m_faces.size(), 1u); }},
      {"face line without V", H + Object("a", "\tface 1 {\n\t\t3 (0 1 2)\n\t}\n"), MQO_ERR_SYNTAX, 0, 0},
      {"corner count beyond the line", H + Object("a", "\tface 1 {\n\t\t9 V(0 1 2)\n\t}\n"), MQO_ERR_SYNTAX, 0, 0},
      {"huge corner count", H + Object("a", "\tface 1 {\n\t\t99999999999 V(0 1 2)\n\t}\n"), MQO_ERR_SYNTAX, 0, 0},
      {"negative corner count", H + Object("a", kQuadVertices + "\tface 1 {\n\t\t-2 V(0 1)\n\t\t3 V(0 1 2)\n\t}\n") + E,
       MQO_OK, 1, 0, [](const CCentigrade& s) { EXPECT_EQ(Added(s).m_faces.size(), 1u); }},
      {"faces of no or one corner", H + Object("a", kQuadVertices + "\tface 2 {\n\t\t0 V()\n\t\t1 V(0)\n\t}\n") + E, MQO_OK, 1, 0,
       [](const CCentigrade& s) { EXPECT_TRUE(Added(s).m_faces.empty()); }},
      {"corners outside the vertex list",
       H + Object("a", kQuadVertices + "\tface 3 {\n\t\t3 V(0 1 4)\n\t\t3 V(0 -1 2)\n\t\t3 V(1 2 3)\n\t}\n") + E, MQO_OK, 1, 0,
       [](const CCentigrade& s) {
         // Only the face whose corners all lie in 0..3 survives. V(0 1 4) and V(0 -1 2) drop their
         // whole line rather than being clamped.
         ASSERT_EQ(Added(s).m_faces.size(), 1u);
         EXPECT_EQ(Face(s, 0).m_vertices, (std::vector<int>{1, 2, 3}));
       }},
      {"material indices outside the file's materials",
       H + "Material 1 {\n\"m\"\n}\n" + Object("a", kQuadVertices + "\tface 2 {\n\t\t3 V(0 1 2) M(3)\n\t\t3 V(0 1 2) M(-1)\n\t}\n") + E,
       MQO_OK, 1, 1, [](const CCentigrade& s) {
         // M(3) lies past the file's single material and M(-1) below it. Both fall back to the
         // file's first material, which is 1 in the scene.
         EXPECT_EQ(Face(s, 0).m_material, 1);
         EXPECT_EQ(Face(s, 1).m_material, 1);
       }},
      {"faces of a file without materials", H + Object("a", kQuadVertices + "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n") + E, MQO_OK, 1,
       0, [](const CCentigrade& s) { EXPECT_EQ(Face(s, 0).m_material, 0); }},
      {"polygon of six corners becomes a fan",
       H + Object("a", "\tvertex 6 {\n" + std::string(6, ' ') + "\n0 0 0\n1 0 0\n2 1 0\n1 2 0\n0 2 0\n-1 1 0\n\t}\n"
                       "\tface 1 {\n\t\t6 V(0 1 2 3 4 5) M(0) UV(0 0 1 0 2 1 1 2 0 2 9 9)\n\t}\n") + E,
       MQO_OK, 1, 0, [](const CCentigrade& s) {
         // Six corners make four triangles fanned from corner 0: triangle k is (0, k+1, k+2), and
         // each carries the UVs of its own three corners.
         ASSERT_EQ(Added(s).m_faces.size(), 4u);
         const std::vector<std::vector<int>> fan = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
         for (int f = 0; f < 4; ++f) {
           EXPECT_EQ(Face(s, f).m_vertices, fan[f]);
           EXPECT_EQ(Face(s, f).m_material, 0);
           ASSERT_EQ(Face(s, f).m_uvs.size(), 3u);
         }
         // The last triangle (0 4 5) ends with corner 5's UV (9 9). The second, (0 2 3), has
         // corner 2's u of 2 in its middle slot.
         EXPECT_FLOAT_EQ(Face(s, 3).m_uvs[2].m_u, 9);
         EXPECT_FLOAT_EQ(Face(s, 1).m_uvs[1].m_u, 2);
       }},
  };
}

TEST(MqoReader, CasesTable) {
  // One recording host for the whole table, so any message from any case is caught in
  // host.messages.
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    CCentigrade scene;  // one default model, one default material
    // Kept so that a failed import can be shown to leave the current model where it was.
    const int currentModel = scene.m_currentModel;
    const int code = ImportText(scene, c.text);
    EXPECT_EQ(code, c.code);
    if (code != MQO_OK) { EXPECT_EQ(scene.m_currentModel, currentModel); }
    // Counts are growth over the default scene: the -1 takes away the model and material it starts
    // with.
    EXPECT_EQ(static_cast<int>(scene.m_models.size()) - 1, c.modelsAdded);
    EXPECT_EQ(static_cast<int>(scene.m_materials.size()) - 1, c.materialsAdded);
    // Skipped once a fatal failure has happened, because the checks index into models and faces
    // that the counts above may have shown to be missing.
    if (c.check && !HasFatalFailure()) c.check(scene);
  }
  // Bad files are reported only through the returned code: no case in the table, failing or not,
  // may put a message on the host.
  EXPECT_TRUE(host.messages.empty());
}

TEST(MqoReader, ImportAddsToTheScene) {
  // Three materials before: every M value of the file is shifted by 3.
  CCentigrade scene;
  scene.m_materials.resize(3);
  scene.m_materials[1].m_name = "b";
  scene.m_materials[2].m_name = "c";
  // Starting at model 0 makes the move to the imported model, index 1, visible.
  scene.m_currentModel = 0;
  const std::string text = H + "Material 2 {\n\"x\"\n\"y\"\n}\n" +
                           Object("a", kQuadVertices + "\tface 2 {\n\t\t3 V(0 1 2) M(1)\n\t\t3 V(0 1 2)\n\t}\n") + E;
  ASSERT_EQ(ImportText(scene, text), MQO_OK);
  ASSERT_EQ(scene.m_materials.size(), 5u);
  // M(1) maps to 3 + 1 = 4, and a face without M maps to 3 + 0 = 3.
  EXPECT_EQ(scene.m_models[1].m_faces[0].m_material, 4);
  EXPECT_EQ(scene.m_models[1].m_faces[1].m_material, 3);
  EXPECT_EQ(scene.m_currentModel, 1);

  // A second import of the same text adds everything again, under new names.
  ASSERT_EQ(ImportText(scene, text), MQO_OK);
  ASSERT_EQ(scene.m_models.size(), 3u);
  EXPECT_EQ(scene.m_materials.size(), 7u);
  EXPECT_NE(scene.m_models[2].m_name, scene.m_models[1].m_name);
  EXPECT_NE(scene.m_materials[5].m_name, scene.m_materials[3].m_name);
  // In the second import the base is five materials, so M(1) gives 5 + 1 = 6.
  EXPECT_EQ(scene.m_models[2].m_faces[0].m_material, 6);

  // A scene without materials gets the default one, even from a file of no chunks.
  CCentigrade bare;
  bare.m_materials.clear();
  bare.m_currentModel = 0;
  ASSERT_EQ(ImportText(bare, H + E), MQO_OK);
  // The single material is the default the import supplied. No model is added, and the current
  // model stays 0.
  EXPECT_EQ(bare.m_materials.size(), 1u);
  EXPECT_EQ(bare.m_models.size(), 1u);
  EXPECT_EQ(bare.m_currentModel, 0);
}

TEST(MqoReader, LinesOfAnyLength) {
  // A polygon of 3000 corners: its line runs far past any fixed line buffer.
  const int n = 3000;
  std::string vertices = "\tvertex " + std::to_string(n) + " {\n";
  std::string corners, uvs;
  for (int i = 0; i < n; ++i) {
    vertices += "\t\t" + std::to_string(i) + " 0 0\n";
    corners += (i ? " " : "") + std::to_string(i);
    uvs += (i ? " " : "") + std::to_string(i) + " 0.5";
  }
  vertices += "\t}\n";
  const std::string face = "\t\t" + std::to_string(n) + " V(" + corners + ") M(0) UV(" + uvs + ")\n";
  // Guards that the face line really is long: about 3000 corner numbers and 6000 UV numbers, well
  // over 20000 bytes.
  ASSERT_GT(face.size(), 20000u);
  CCentigrade scene;
  ASSERT_EQ(ImportText(scene, H + Object("big", vertices + "\tface 1 {\n" + face + "\t}\n") + E), MQO_OK);
  const CModel& m = scene.m_models[1];
  // A polygon of n corners fans into n - 2 triangles, 2998 here.
  ASSERT_EQ(m.m_faces.size(), static_cast<size_t>(n - 2));
  // The last triangle is (0, n-2, n-1) = (0, 2998, 2999). Its third UV is corner 2999's, with u =
  // 2999.
  EXPECT_EQ(m.m_faces.back().m_vertices, (std::vector<int>{0, n - 2, n - 1}));
  EXPECT_FLOAT_EQ(m.m_faces.back().m_uvs[2].m_u, n - 1);
}

TEST(MqoReader, TextureFailureShowsTheMessageAndKeepsTheName) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  CCentigrade scene;
  // A texture that fails to load does not fail the import. The material keeps the texture name and
  // still reads the col that follows it.
  ASSERT_EQ(ImportText(scene, H + "Material 1 {\n\"m\" tex(\"no such file.bmp\") col(0.1 0.2 0.3 1)\n}\n" + E), MQO_OK);
  ASSERT_EQ(scene.m_materials.size(), 2u);
  EXPECT_EQ(scene.m_materials[1].m_textureName, "no such file.bmp");
  EXPECT_FLOAT_EQ(scene.m_materials[1].m_red, 0.1f);
  // Exactly one message: the failure text, the file name and the system's text for ENOENT, each
  // separated by a newline.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], kestrin::Cp932("テクスチャファイルの読み込みに失敗しました") + "\nno such file.bmp\n" +
                                  kestrin::ErrorText(ENOENT));
}

TEST(MqoReader, MissingFileChangesNothing) {
  CCentigrade scene;
  // A path that does not exist fails and adds nothing to the scene.
  EXPECT_FALSE(ImportMqoFile(scene, "/nonexistent/folder/x.mqo").Succeeded());
  EXPECT_FALSE(ImportMqoFile(scene, "/dev/zero").opened);  // not a file: it would never end
  // A directory is refused before any reading, as is /dev/zero.
  EXPECT_FALSE(ImportMqoFile(scene, "/tmp").opened);
  EXPECT_EQ(scene.m_models.size(), 1u);
  EXPECT_EQ(scene.m_materials.size(), 1u);

  // A pipe named like an MQO file is refused at once, not waited on.
  const std::string fifo = fs::temp_directory_path() / ("kestrin-mqo-fifo-" + std::to_string(getpid()) + ".mqo");
  // A named pipe with the .mqo extension. The import runs in a child process, so a wait on the
  // pipe cannot hold up the rest of the run.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        CCentigrade target;
        const MqoImportResult result = ImportMqoFile(target, fifo);
        if (result.opened) return "opened";
        // The child returns empty for success. Otherwise it returns "opened" or the import's own
        // error text, which then shows in the parent's failure.
        return result.error.find("not a regular file") == std::string::npos ? result.error : "";
      },
      60);
  fs::remove(fifo);
  EXPECT_EQ(failure, "");
}

// A face chunk that claims two billion faces in a file of 80 MB: room is made for a few times
// the bytes left at most, not for as many of the shortest face lines as would fit (1.7 GB).
TEST(MqoReader, AClaimedCountReservesNoMoreThanTheFile) {
  // The point is that the reserve stays within an address-space limit, so without working limits
  // the test proves nothing.
  if (!fixtures::kAddressSpaceLimitWorks) GTEST_SKIP() << "address-space limits do not hold under the sanitizer";
  const std::string path = fs::temp_directory_path() / ("kestrin-mqo-claim-" + std::to_string(getpid()) + ".mqo");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // The face chunk claims 2147483647 faces but holds one line. The Blob data block after the
    // object makes the file about 80 MB long.
    const std::string text = H + Object("a", kQuadVertices + "\tface 2147483647 {\n\t\t3 V(0 1 2)\n\t}\n") +
                             "Blob [ 80000000 ]\n";
    std::fputs(text.c_str(), f);
    std::fseek(f, 80000000, SEEK_CUR);  // a hole: the block costs no disk
    // The end mark follows the skipped block, so the file is whole and must import successfully.
    std::fputs("\nEof\n", f);
    std::fclose(f);
  }
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        CCentigrade scene;
        const MqoImportResult result = ImportMqoFile(scene, path);
        // A failure reports its result code, for instance an out-of-memory refusal caused by a
        // reserve sized from the claimed count.
        if (!result.Succeeded()) return "code " + std::to_string(result.code);
        // Success must bring exactly one added model holding the one face actually written.
        return scene.m_models.size() == 2 && scene.m_models[1].m_faces.size() == 1 ? "" : "wrong content";
      },
      60, fixtures::kTestAddressSpace);
  fs::remove(path);
  EXPECT_EQ(failure, "");
}

}  // namespace
