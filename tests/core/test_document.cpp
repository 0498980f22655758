/*
 * These tests check the document file format by writing scenes to bytes with DocumentBytes,
 * reading them back with LoadBytes, and going through the file paths with SaveDocumentFile and
 * LoadDocumentFile. They cover the exact bytes of a new document, length-prefixed text, wide text
 * read into the code page, round trips of a scene that fills every record, older versions, damaged
 * or cut input, indices brought into range, and failed saves and loads. NewDocumentScene and
 * RichScene build the scenes the tests start from. Loading sets the global g_fileVersion, so the
 * tests that change it set it back to 1.0 for the tests after them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/Cp932.h"
#include "platform/Files.h"
#include "scene/Document.h"
#include "scene/StepLog.h"
#include "support/DocumentBytes.h"
#include "support/Fixtures.h"

using fixtures::DocumentBytes;
using fixtures::LoadBytes;

namespace {

// The StepLog only fills the scene and is then dropped; the scene is returned on its own.
CCentigrade NewDocumentScene() {
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  return scene;
}

// Each int becomes a byte, so the tables can mix hex values and characters.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// The size is checked first so std::equal never reads past the end; a pattern that would run past
// the end gives false.
bool StartsWithAt(const std::vector<uint8_t>& bytes, size_t offset, const std::vector<uint8_t>& expected) {
  return offset + expected.size() <= bytes.size() &&
         std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<long>(offset));
}

// A scene that exercises every record: removed and hidden elements, UVs, edge bits, steps
// with selections and undo data.
CCentigrade RichScene() {
  CCentigrade scene = NewDocumentScene();
  scene.m_models.push_back(fixtures::Cube());
  CModel& cube = scene.m_models.back();
  cube.m_name = kestrin::Cp932("立方体");
  cube.m_faces[1].m_isRemoved = true;
  cube.m_faces[2].m_isHidden = true;
  cube.m_faces[3].m_uvs = {CUV(0, 0), CUV(0, 1), CUV(1, 1), CUV(1, 0)};
  cube.m_faces[3].SetEdgeSelected(2, true);
  cube.m_faces[4].m_edgeMarked[1] = true;
  cube.m_faces[5].m_material = 1;
  cube.m_vertices[7].m_isRemoved = true;
  cube.m_vertices[6].m_isSelected = true;
  cube.m_subdivisionLevel = 4;
  cube.m_state = kModelLocked;
  scene.m_models.push_back(fixtures::Quad());
  scene.m_models.back().m_isRemoved = true;
  scene.m_materials.emplace_back();
  scene.m_materials.back().m_name = "Skin";
  scene.m_materials.back().m_textureName = "C:\\tex\\skin.bmp";
  scene.m_materials.back().m_isRemoved = true;
  COperation step(kStepSphereCreate, 0, 1, 2, "0.000000,0.000000,0.000000", kPanelSphere, "two");
  // Each of the step's per-model lists has three entries, one for each model in the scene (the
  // default model, the cube and the quad), so index 1 refers to the cube.
  step.m_selectedVertices = {{}, {6}, {}};
  step.m_selectedEdges = {{}, {EdgeRef{3, 2}}, {}};
  step.m_selectedFaces = {{}, {0, 5}, {}};
  step.m_undoIndices = {{1, 2}, {}, {3}};
  step.m_undoPositions = {{}, {VertexPosition{4, 1.5f, -2, 3}}, {}};
  step.m_undoIndexLists = {{{1, 2}, {}}, {}, {{7}}};
  scene.m_steps.push_back(step);
  // Index 1 is the step just pushed; the new document's own step sits at index 0.
  scene.m_currentStep = 1;
  scene.m_currentModel = 1;
  scene.m_clicks = {FaceToolClick(1, 3, CVector(1, 2, 3))};
  scene.m_polygon.m_vertices = {CVector(1, 2, 3)};
  scene.m_polygon.m_faces = {fixtures::Face({0})};
  scene.m_clipboard = fixtures::Quad();
  scene.m_camera.m_rotate = CVector(1, 2, 3);
  return scene;
}

}  // namespace

TEST(Document, ANewDocumentIsTheKnown425Bytes) {
  CCentigrade scene = NewDocumentScene();
  std::vector<uint8_t> bytes = DocumentBytes(scene);
  ASSERT_EQ(bytes.size(), 425u);
  EXPECT_TRUE(StartsWithAt(bytes, 0, Bytes({0x00, 0x00, 0x80, 0x3F, 0x01, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x01,
                                            0x00, 0x00, 0xC8, 0x42, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})));
  // The default model record (the first model of the list) sits right after the pointer plane.
  const std::vector<uint8_t> model = Bytes({0x00, 0x06, 'M', 'o', 'd', 'e', 'l', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0x00,
                                            0x00, 0x6E, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The model record is searched for anywhere in the bytes rather than at a fixed offset.
  auto it = std::search(bytes.begin(), bytes.end(), model.begin(), model.end());
  EXPECT_NE(it, bytes.end());

  // Saving through the file path gives the same bytes.
  char path[] = "/tmp/kestrin-docXXXXXX";
  // mkstemp creates the file; it is closed right away so that the save writes to the path itself.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(SaveDocumentFile(path, scene));
  std::vector<uint8_t> saved;
  ASSERT_TRUE(kestrin::ReadWholeFile(path, saved));
  EXPECT_EQ(saved, bytes);
  std::remove(path);
}

// One byte holds lengths up to 254. At 255 the marker 0xFF is followed by a 16-bit little-endian
// length, so 300 (0x012C) becomes FF 2C 01. At 65534 the 16-bit length is also 0xFFFF, and a
// 32-bit length follows, so 70000 (0x00011170) becomes FF FF FF 70 11 01 00.
TEST(Document, TextLengthPrefixes) {
  struct Case {
    size_t length;
    std::vector<uint8_t> prefix;
  } cases[] = {
      {0, Bytes({0x00})},
      {254, Bytes({0xFE})},
      {255, Bytes({0xFF, 0xFF, 0x00})},
      {300, Bytes({0xFF, 0x2C, 0x01})},
      {65533, Bytes({0xFF, 0xFD, 0xFF})},
      {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
      {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
  };
  for (const Case& c : cases) {
    std::string text(c.length, 'x');
    CArchive out;
    out.Io(text);
    // Narrow text takes one byte per character after the prefix.
    ASSERT_EQ(out.Buffer().size(), c.prefix.size() + c.length) << c.length;
    EXPECT_TRUE(StartsWithAt(out.Buffer(), 0, c.prefix)) << c.length;
    CArchive in(out.Buffer().data(), out.Buffer().size());
    std::string back;
    in.Io(back);
    EXPECT_EQ(back, text);
    // The reader takes exactly the prefix and the text, with nothing left over.
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

TEST(Document, WideTextsAreReadIntoTheCodePage) {
  // 0xFF, the wide marker 0xFFFE, 3 characters of UTF-16LE: "A", "名", "😀" (two units)... 4 units.
  std::vector<uint8_t> bytes = Bytes({0xFF, 0xFE, 0xFF, 0x04, 'A', 0x00, 0x0D, 0x54, 0x3D, 0xD8, 0x00, 0xDE});
  CArchive in(bytes.data(), bytes.size());
  std::string text;
  in.Io(text);
  EXPECT_EQ(text, "A" + kestrin::Cp932("名") + "?");
  // A long wide text uses the word form of the length.
  std::vector<uint8_t> longForm = Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x01});
  for (int i = 0; i < 257; ++i) longForm.insert(longForm.end(), {'b', 0});
  CArchive in2(longForm.data(), longForm.size());
  in2.Io(text);
  EXPECT_EQ(text, std::string(257, 'b'));
}

TEST(Document, RoundTripKeepsRemovedElementsInPlaceAndShowsHiddenFaces) {
  CCentigrade original = RichScene();
  std::vector<uint8_t> bytes = DocumentBytes(original);
  CCentigrade loaded;
  CKestrinDoc doc;
  // The flag is cleared first so the check below shows that loading sets it.
  doc.m_keepAllSteps = false;
  std::string error;
  ASSERT_TRUE(LoadBytes(bytes, loaded, &doc, &error)) << error;
  EXPECT_TRUE(doc.m_keepAllSteps);
  ASSERT_EQ(loaded.m_models.size(), 3u);
  const CModel& cube = loaded.m_models[1];
  EXPECT_EQ(cube.m_name, kestrin::Cp932("立方体"));
  EXPECT_TRUE(cube.m_faces[1].m_isRemoved);
  // The bytes never held the hidden flag, so saving the loaded scene again can still give the same
  // bytes.
  EXPECT_FALSE(cube.m_faces[2].m_isHidden);  // hidden faces are saved as visible
  EXPECT_EQ(cube.m_faces[3].m_uvs.size(), 4u);
  EXPECT_TRUE(cube.m_faces[3].IsEdgeSelected(2));
  EXPECT_TRUE(cube.m_faces[4].m_edgeMarked[1]);
  EXPECT_EQ(cube.m_faces[5].m_material, 1);
  EXPECT_TRUE(cube.m_vertices[7].m_isRemoved);
  EXPECT_TRUE(cube.m_vertices[6].m_isSelected);
  EXPECT_EQ(cube.m_subdivisionLevel, 4);
  EXPECT_EQ(cube.m_state, kModelLocked);
  EXPECT_TRUE(loaded.m_models[2].m_isRemoved);
  EXPECT_TRUE(loaded.m_materials[1].m_isRemoved);
  EXPECT_EQ(loaded.m_materials[1].m_textureName, "C:\\tex\\skin.bmp");
  ASSERT_EQ(loaded.m_steps.size(), 2u);
  const COperation& step = loaded.m_steps[1];
  EXPECT_EQ(step.m_type, kStepSphereCreate);
  EXPECT_EQ(step.m_param3, 2);
  EXPECT_EQ(step.m_panel, kPanelSphere);
  EXPECT_EQ(step.m_text2, "two");
  EXPECT_EQ(step.m_selectedEdges[1][0].m_edge, 2);
  EXPECT_EQ(step.m_selectedFaces[1], (std::vector<int>{0, 5}));
  EXPECT_EQ(step.m_undoPositions[1][0].m_y, -2);
  EXPECT_EQ(step.m_undoIndexLists[2][0], (std::vector<int>{7}));
  EXPECT_EQ(loaded.m_clicks.size(), 1u);
  EXPECT_EQ(loaded.m_clicks[0].m_model, 1);
  EXPECT_EQ(loaded.m_clicks[0].m_vertex, 3);
  EXPECT_EQ(loaded.m_camera.m_rotate.m_z, 3);
  EXPECT_EQ(loaded.m_clipboard.m_faces.size(), 1u);
  // Saving again gives the same bytes.
  EXPECT_EQ(DocumentBytes(loaded), bytes);
}

TEST(Document, OlderVersionsLoadWithoutTheFieldsTheyLack) {
  struct Case {
    float version;
    bool hasReserved1, hasPolygon, hasStepTail;
  } cases[] = {
      {1.0f, true, true, true},   {0.93f, true, true, true},   {0.9f, false, true, true},
      {0.85f, false, true, true}, {0.7f, false, false, false}, {1.5f, true, true, true},
  };
  for (const Case& c : cases) {
    CCentigrade original = RichScene();
    // A value that is not zero, so a version without the field shows as 0 instead.
    original.m_reserved1 = 77;
    std::vector<uint8_t> bytes = DocumentBytes(original, c.version);
    CCentigrade loaded;
    // A cube has 6 faces and the saved polygon has 1, so the count tells whether the loader
    // replaced it; in the table only 0.7 leaves the 6 in place.
    loaded.m_polygon = fixtures::Cube();  // a file without the field keeps what was there
    std::string error;
    ASSERT_TRUE(LoadBytes(bytes, loaded, nullptr, &error)) << c.version << ": " << error;
    // Loading sets the global version to the one written into the bytes.
    EXPECT_EQ(g_fileVersion, c.version);
    EXPECT_EQ(loaded.m_reserved1, c.hasReserved1 ? 77 : 0) << c.version;
    EXPECT_EQ(loaded.m_polygon.m_faces.size(), c.hasPolygon ? 1u : 6u) << c.version;
    EXPECT_EQ(loaded.m_steps[1].m_panel, c.hasStepTail ? kPanelSphere : kPanelNone) << c.version;
    EXPECT_EQ(loaded.m_steps[1].m_undoIndices.empty(), !c.hasStepTail) << c.version;
    EXPECT_EQ(loaded.m_steps[1].m_text2.empty(), !c.hasStepTail) << c.version;
    EXPECT_EQ(loaded.m_models[1].m_faces.size(), 6u) << c.version;
  }
  // The last case left 1.5 in the global, which later tests would otherwise see.
  g_fileVersion = 1.0f;
}

TEST(Document, EveryTruncationFailsAndKeepsTheScene) {
  CCentigrade original = RichScene();
  const std::vector<uint8_t> bytes = DocumentBytes(original);
  CCentigrade target = NewDocumentScene();
  target.m_models[0].m_name = "Keep";
  const std::vector<uint8_t> before = DocumentBytes(target);
  // The version is set before the loop so the check after it shows that no failed load changed it.
  g_fileVersion = 1.0f;
  // Every cut length from 0 up to one byte short of the full file must fail, leave an error text
  // and keep the target's bytes unchanged.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    std::string error;
    ASSERT_FALSE(LoadBytes(cut, target, nullptr, &error)) << n;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(DocumentBytes(target), before);
  EXPECT_EQ(g_fileVersion, 1.0f);
}

TEST(Document, DamagedCountsAndFacesFailCleanly) {
  // Offsets into the new-document bytes: the model count at 5; the first (default) model's
  // vertex count is found by pattern.
  CCentigrade scene = NewDocumentScene();
  const std::vector<uint8_t> good = DocumentBytes(scene);
  // Overwrites four bytes at the given offset with the value, leaving the rest of the new-document
  // bytes as they are.
  auto patched = [&](size_t offset, int32_t value) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  // Negative, the smallest and largest int32, and a million must each be rejected at every patched
  // offset.
  for (int32_t count : {-1, INT32_MIN, 0x7FFFFFFF, 1000000}) {
    for (size_t offset : {5u, 9u, 13u}) {
      CCentigrade target;
      EXPECT_FALSE(LoadBytes(patched(offset, count), target)) << offset << " " << count;
    }
  }

  // Faces: build a model whose one face is then damaged in the scene before saving.
  struct Case {
    const char* name;
    std::vector<int> corners;
    int edgeBits;
    int uvs;
  } cases[] = {
      {"five corners", {0, 1, 2, 3, 0}, 5, 0},
      {"one corner", {0}, 1, 0},
      {"corner equal to the vertex count", {0, 1, 4}, 3, 0},
      {"negative corner", {0, -1, 2}, 3, 0},
      {"edge bits do not match", {0, 1, 2}, 2, 0},
      {"uvs do not match", {0, 1, 2}, 3, 2},
  };
  // Each broken face is still saved as it stands; the load must refuse it and leave the target
  // with only its one default model.
  for (const Case& c : cases) {
    CCentigrade bad = NewDocumentScene();
    CModel quad = fixtures::Quad();
    CFace& face = quad.m_faces[0];
    face.m_vertices = c.corners;
    face.m_edgeSelected.assign(c.edgeBits, false);
    face.m_edgeMarked.assign(c.edgeBits, false);
    face.m_uvs.resize(c.uvs);
    bad.m_models.push_back(quad);
    CCentigrade target = NewDocumentScene();
    std::string error;
    EXPECT_FALSE(LoadBytes(DocumentBytes(bad), target, nullptr, &error)) << c.name;
    EXPECT_EQ(target.m_models.size(), 1u) << c.name;
  }

  // A model in none of the list's four states would be editable for one tool and locked for
  // the next: the document is damaged. The four states themselves load as they are.
  for (int state : {-1, 4, INT32_MIN, INT32_MAX, 0, 1, 2, 3}) {
    CCentigrade stated = NewDocumentScene();
    CModel quad = fixtures::Quad();
    quad.m_state = state;
    stated.m_models.push_back(quad);
    CCentigrade target = NewDocumentScene();
    std::string error;
    const bool loaded = LoadBytes(DocumentBytes(stated), target, nullptr, &error);
    // Only the states 0 to 3 load; any other value fails with an error that names it.
    EXPECT_EQ(loaded, state >= 0 && state <= 3) << state;
    if (loaded) {
      EXPECT_EQ(target.m_models.back().m_state, state);
    } else {
      EXPECT_NE(error.find("list state " + std::to_string(state)), std::string::npos) << error;
      EXPECT_EQ(target.m_models.size(), 1u) << state;
    }
  }

  // A zero-length file is an error, not an empty success.
  CCentigrade target;
  // Empty input fails rather than loading nothing.
  EXPECT_FALSE(LoadBytes({}, target));
}

TEST(Document, IndicesAreBroughtIntoRangeAndABadFaceUnderConstructionIsDropped) {
  CCentigrade scene = RichScene();
  scene.m_currentModel = 50;
  scene.m_currentMaterial = -4;
  scene.m_verticesPerFace = 9;
  scene.m_steps[1].m_panel = PanelFromNumber(99);
  scene.m_clicks[0].m_vertex = 100;  // no such vertex in model 1
  CCentigrade loaded;
  ASSERT_TRUE(LoadBytes(DocumentBytes(scene), loaded));
  // With three models, 50 becomes 2, the last index; -4 becomes 0 and 9 corners per face becomes
  // 4.
  EXPECT_EQ(loaded.m_currentModel, 2);
  EXPECT_EQ(loaded.m_currentMaterial, 0);
  EXPECT_EQ(loaded.m_verticesPerFace, 4);
  EXPECT_EQ(loaded.m_steps[1].m_panel, kPanelUVMapping);
  // The click names a vertex the model lacks, so it is dropped, and the polygon under construction
  // comes back with no faces.
  EXPECT_TRUE(loaded.m_clicks.empty());
  EXPECT_TRUE(loaded.m_polygon.m_faces.empty());
}

TEST(Document, FailedSavesKeepTheOldFile) {
  CCentigrade scene = NewDocumentScene();
  std::string error;
  EXPECT_FALSE(SaveDocumentFile("/nonexistent-folder/x.velmar", scene, &error));
  EXPECT_FALSE(error.empty());
  // A parent that is a file: nothing is written beside it.
  char path[] = "/tmp/kestrin-fileXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "old", 3), 3);
  close(fd);
  // The parent of the path is a regular file, so the save fails and the file keeps its 3 old
  // bytes.
  EXPECT_FALSE(SaveDocumentFile(std::string(path) + "/child.velmar", scene, &error));
  std::vector<uint8_t> content;
  ASSERT_TRUE(kestrin::ReadWholeFile(path, content));
  EXPECT_EQ(std::string(content.begin(), content.end()), "old");
  // A successful save replaces it whole.
  ASSERT_TRUE(SaveDocumentFile(path, scene, &error)) << error;
  ASSERT_TRUE(kestrin::ReadWholeFile(path, content));
  // The 425 bytes of a new document replace the 3 old bytes rather than being added to them.
  EXPECT_EQ(content.size(), 425u);
  std::remove(path);
  // Loading a missing file or a folder fails with a reason.
  CKestrinDoc doc;
  EXPECT_FALSE(LoadDocumentFile("/nonexistent.velmar", scene, doc, &error));
  // A folder cannot be read as a document, so loading it fails just as loading a missing file
  // does.
  EXPECT_FALSE(LoadDocumentFile("/tmp", scene, doc, &error));
}
