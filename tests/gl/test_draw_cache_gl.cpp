// The view keeps the arrays it draws models from between frames. Whatever road an edit takes
// (tools, panels, undo, plain writes into the records), the next frame must show the model as
// it is: a frame drawn from the kept arrays equals one drawn from arrays built afresh, pixel
// for pixel, and both equal the drawing done face by face in immediate mode.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>
#include <QOpenGLContext>
#include <algorithm>
#include <map>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "operations/FaceToolActions.h"
#include "operations/PanelActions.h"
#include "operations/Subdivision.h"
#include "platform/Host.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"
#include "scene/ViewMath.h"
#include "tests/support/FakeStepList.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFixtures.h"
#include "viewport/ModelArrays.h"
#include "viewport/OffscreenGL.h"
#include "viewport/SceneGL.h"
#include "image/DibStream.h"

namespace {

// A material with an 8 x 8 texture of coloured squares, so that texture coordinates show.
CMaterial TexturedMaterial() {
  fixtures::BmpSpec spec;
  spec.width = spec.height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool odd = ((x / 2) + (y / 2)) % 2 != 0;
      spec.pixels.insert(spec.pixels.end(), {uint8_t(odd ? 255 : 20), uint8_t(x * 30), uint8_t(odd ? 40 : 230)});
    }
  const fixtures::Bytes file = fixtures::MakeBmp(spec);
  CMaterial material;
  material.m_textureName = "squares.bmp";
  auto image = std::make_shared<DibStream>();
  EXPECT_TRUE(ReadBmpMemory(file.data(), file.size(), *image));
  material.m_image = image;
  return material;
}

CMaterial Coloured(float r, float g, float b) {
  CMaterial material;
  material.m_red = r, material.m_green = g, material.m_blue = b;
  material.m_specular = 0.4f;
  material.UpdateGLColors();
  return material;
}

bool SameImages(const QImage& a, const QImage& b) { return a.size() == b.size() && a == b; }

const panels::RadioControl& Radio(panels::RadioAct act) {
  for (const panels::RadioControl& control : panels::RadioControls())
    if (control.m_act == act) return control;
  ADD_FAILURE() << "no radio for that act";
  return panels::RadioControls().front();
}

// The program's scene and step log drawing into an offscreen context.
class DrawCacheGL : public fixtures::ProgramGLTest {
 protected:
  void SetUp() override {
    ProgramGLTest::SetUp();
    BuildScene();
  }

  // A subdivided sphere (level 4) and a plain box, three materials (one textured), a few
  // selected vertices, selected and marked edges; grid and axes off.
  void BuildScene() {
    CCentigrade& s = theScene;
    s.Reset();
    s.m_viewWidth = kWidth;
    s.m_viewHeight = kHeight;
    s.m_camera.m_rotate = CVector(25, 35, 0);
    s.m_zoom = 160;
    s.m_showGrid = s.m_showAxis = false;
    s.m_materials = {Coloured(0.8f, 0.3f, 0.3f), TexturedMaterial(), Coloured(0.2f, 0.7f, 0.3f)};
    CModel sphere, box;
    sphere.GenerateSphere(CVector(-110, 0, 0), CVector(170, 170, 170), CVector(10, 8, 1), 0);
    sphere.m_subdivisionLevel = 4;
    box.GenerateBox(CVector(110, 0, 0), CVector(150, 150, 150), CVector(2, 2, 2), 0);
    for (CModel* m : {&sphere, &box}) {
      m->AssignDefaultUVs();
      for (size_t f = 0; f < m->m_faces.size(); ++f) {
        CFace& face = m->m_faces[f];
        face.m_material = static_cast<int>(f % 3);
        if (f % 5 == 0) face.m_edgeSelected[0] = true;
        if (f % 7 == 0) face.m_edgeMarked[1] = true;
      }
      for (size_t v = 0; v < m->m_vertices.size(); v += 4) m->m_vertices[v].m_isSelected = true;
      m->UpdateNormals();
    }
    s.m_models = {sphere, box};
    s.m_currentModel = 0;
    s.m_currentMaterial = 0;
    theStepLog.StartNewDocument(false);
  }

  // The edit cases below use these.
 public:
  QImage Frame() {
    theScene.Render();
    theScene.DrawScene();
    return gl.Grab();
  }

  // The frame drawn from the kept arrays, after checking it against arrays built afresh.
  QImage ExpectKeptArraysFollow(const std::string& when) {
    const QImage kept = Frame();
    ViewDrawCache().Clear();
    const QImage fresh = Frame();
    EXPECT_TRUE(SameImages(kept, fresh)) << when << ": the kept arrays show the model as it was";
    return kept;
  }

  // Selection helpers: clear everything, then select as a range selection does (the vertices
  // that pass the test, and the edges and faces they close).
  void SelectVertices(int model, const std::function<bool(const CVector&)>& test) {
    theScene.ClearSelection();
    CModel& m = theScene.m_models[model];
    for (CVector& v : m.m_vertices) v.m_isSelected = v.m_isMarked = test(v);
    m.SelectFromMarkedVertices(true, true);
    m.ClearVertexMarks();
  }
  void SelectFaces(int model, const std::function<bool(int)>& test) {
    theScene.ClearSelection();
    CModel& m = theScene.m_models[model];
    for (int f = 0; f < static_cast<int>(m.m_faces.size()); ++f)
      if (test(f)) {
        m.m_faces[f].m_isSelected = true;
        m.m_faces[f].SetAllEdgesSelected(true);
        for (int v : m.m_faces[f].m_vertices) m.m_vertices[v].m_isSelected = true;
      }
  }
  COperation* OnRadio(panels::RadioAct act) {
    const panels::RadioControl& control = Radio(act);
    theStepLog.m_currentPanel = control.m_panel;
    return panels::RadioPanelActions(theScene, theStepLog).OnRadio(control.m_panel, control.m_index);
  }
};

struct EditCase {
  const char* name;
  std::function<void(DrawCacheGL&)> edit;
};

// What the subdivided sphere (model 0) and the plain box (model 1) go through.
std::vector<EditCase> EditCases() {
  auto upper = [](const CVector& v) { return v.m_y > 30; };
  auto right = [](const CVector& v) { return v.m_x > 150; };
  return {
      {"move panel",
       [=](DrawCacheGL& t) {
         t.SelectVertices(0, upper);
         panels::TransformPanelActions().OnRelativeMove(0, "25");
       }},
      {"drag, normals at the release",
       [=](DrawCacheGL& t) {
         t.SelectVertices(1, right);
         theScene.MoveSelection(CVector(0, 30, 0));
         t.ExpectKeptArraysFollow("during the drag");
         theScene.UpdateAllNormals();
       }},
      {"weld",
       [=](DrawCacheGL& t) {
         t.SelectVertices(1, right);
         t.OnRadio(panels::RadioAct::WeldSelected);
       }},
      {"extrude",
       [=](DrawCacheGL& t) {
         t.SelectFaces(1, [](int f) { return f < 4; });
         theScene.ExtrudeSelectedRegions(theStepLog.AddWorkStep(kStepExtrudeRegionCommand, 0, 0, 0, CString()));
         theScene.MoveSelectedFacesAlongNormals(-40);
         theScene.UpdateAllNormals();
       }},
      {"paint",
       [=](DrawCacheGL& t) {
         t.SelectFaces(0, [](int f) { return f % 2 == 0; });
         theScene.m_currentMaterial = 1;
         t.OnRadio(panels::RadioAct::PaintSelected);
       }},
      {"UV projection",
       [=](DrawCacheGL& t) {
         t.SelectFaces(0, [](int) { return true; });
         theScene.m_toolMode = kStepUVMoveDrag;
         theScene.m_position = CVector(-110, 0, 0);
         theScene.m_scale = CVector(40, 40, 40);
       }},
      {"flip",
       [=](DrawCacheGL& t) {
         t.SelectFaces(1, [](int f) { return f % 3 == 0; });
         t.OnRadio(panels::RadioAct::FlipSelected);
       }},
      {"hide",
       [=](DrawCacheGL& t) {
         t.SelectFaces(0, [](int f) { return f % 4 == 0; });
         panels::SelectPanelActions().OnCommand(panels::SelectCommand::Hide);
       }},
      {"select and fix",
       [=](DrawCacheGL& t) {
         t.SelectVertices(1, upper);
         t.ExpectKeptArraysFollow("selected");
         panels::SelectPanelActions().OnCommand(panels::SelectCommand::Fix);
       }},
      {"marks",
       [=](DrawCacheGL&) {
         for (CFace& face : theScene.m_models[1].m_faces) face.m_edgeMarked.assign(face.CornerCount(), true);
       }},
      {"subdivision levels",
       [=](DrawCacheGL& t) {
         theScene.m_models[0].m_subdivisionLevel = 2;
         t.ExpectKeptArraysFollow("sphere at level 2");
         theScene.m_models[1].m_subdivisionLevel = 8;
       }},
      {"freeze", [=](DrawCacheGL& t) { t.OnRadio(panels::RadioAct::FreezeCurrent); }},
      {"mirror copy",
       [=](DrawCacheGL& t) {
         t.SelectFaces(1, [](int) { return true; });
         theScene.m_models[1].m_vertices[0].m_x += 40;
         t.ExpectKeptArraysFollow("moved");
         t.OnRadio(panels::RadioAct::MirrorYZ);
       }},
      {"triangulate",
       [=](DrawCacheGL& t) {
         t.SelectFaces(0, [](int f) { return f % 3 == 1; });
         theScene.m_models[0].m_subdivisionLevel = 2;
         t.ExpectKeptArraysFollow("level 2");
         t.OnRadio(panels::RadioAct::TriangulateAll);
       }},
      {"smoothing angle",
       [=](DrawCacheGL&) {
         theScene.m_models[1].m_smoothingAngle = 100;
         theScene.m_models[1].UpdateNormals();
       }},
      {"materials",
       [=](DrawCacheGL& t) {
         theScene.m_materials[0].m_isRemoved = true;
         t.ExpectKeptArraysFollow("removed");
         theScene.m_materials.erase(theScene.m_materials.begin() + 2);
       }},
      {"model list",
       [=](DrawCacheGL& t) {
         std::swap(theScene.m_models[0], theScene.m_models[1]);
         t.ExpectKeptArraysFollow("swapped");
         theScene.m_models[0].m_state = kModelHiddenLocked;
         t.ExpectKeptArraysFollow("hidden");
         theScene.m_models.pop_back();
       }},
      {"undo",
       [=](DrawCacheGL& t) {
         t.SelectVertices(0, upper);
         panels::TransformPanelActions().OnRelativeMove(1, "-30");
         t.ExpectKeptArraysFollow("moved");
         t.SelectFaces(1, [](int f) { return f < 6; });
         theScene.m_currentMaterial = 2;
         t.OnRadio(panels::RadioAct::PaintSelected);
         t.ExpectKeptArraysFollow("painted");
         theScene.UndoStep();
         t.ExpectKeptArraysFollow("paint undone");
         theScene.UndoStep();
       }},
      {"copy and paste",
       [=](DrawCacheGL& t) {
         t.SelectFaces(1, [](int f) { return f < 8; });
         theScene.Copy();
         theScene.m_currentModel = 0;
         theScene.Paste();
       }},
  };
}

TEST_F(DrawCacheGL, EveryEditShowsOnTheNextFrame) {
  for (const EditCase& c : EditCases()) {
    SCOPED_TRACE(c.name);
    BuildScene();
    ViewDrawCache().Clear();
    const QImage before = Frame();
    ASSERT_TRUE(SameImages(before, Frame())) << "a second frame from the kept arrays";
    c.edit(*this);
    const QImage after = ExpectKeptArraysFollow("after the edit");
    EXPECT_FALSE(SameImages(before, after)) << "the edit shows";
  }
}

TEST_F(DrawCacheGL, StampsTellTheirPartsApart) {
  // Each change moves exactly the stamps of the arrays it shows in: a selection or a mark
  // never has a subdivided surface refined again, and a normal never has its edges rebuilt.
  struct Case {
    const char* name;
    std::function<void(CModel&)> change;
    bool shape, normals, edgeFlags, vertexFlags;
  };
  const Case cases[] = {
      {"position", [](CModel& m) { m.m_vertices[3].m_y += 0.5f; }, true, false, false, false},
      {"vertex added", [](CModel& m) { m.m_vertices.emplace_back(1, 2, 3); }, true, false, false, true},
      {"corner", [](CModel& m) { m.m_faces[2].m_vertices[1] = m.m_faces[2].m_vertices[0]; }, true, false, false, false},
      {"UV", [](CModel& m) { m.m_faces[4].m_uvs[2].m_v = 0.25f; }, true, false, false, false},
      {"material", [](CModel& m) { m.m_faces[1].m_material = 7; }, true, false, false, false},
      {"face removed", [](CModel& m) { m.m_faces[0].m_isRemoved = true; }, true, false, false, false},
      {"face hidden", [](CModel& m) { m.m_faces[5].m_isHidden = true; }, true, false, false, false},
      {"face normal", [](CModel& m) { m.m_faces[3].m_normal.m_z = -m.m_faces[3].m_normal.m_z; }, false, true, false, false},
      {"corner normal", [](CModel& m) {
         CornerNormals& normals = m.m_faces[3].m_cornerNormals;
         const CVector n = normals.Normal(2);
         normals.Set(2, n.m_x + 0.5f, n.m_y, n.m_z, normals.FaceCount(2));
       }, false, true, false, false},
      {"edge selected", [](CModel& m) { m.m_faces[6].m_edgeSelected[3] = true; }, false, false, true, false},
      {"edge marked", [](CModel& m) { m.m_faces[6].m_edgeMarked[0] = true; }, false, false, true, false},
      {"vertex selected", [](CModel& m) { m.m_vertices[2].m_isSelected = true; }, false, false, false, true},
      {"vertex hidden", [](CModel& m) { m.m_vertices[2].m_isHidden = true; }, false, false, false, true},
      {"vertex removed", [](CModel& m) { m.m_vertices[2].m_isRemoved = true; }, false, false, false, true},
      {"face selected", [](CModel& m) { m.m_faces[1].m_isSelected = true; }, false, false, false, false},
      // A quad's corners turned round (a flip) or rotated by two: the same corner values in
      // another order.
      {"corners turned round", [](CModel& m) {
         std::reverse(m.m_faces[4].m_vertices.begin(), m.m_faces[4].m_vertices.end());
       }, true, false, false, false},
      {"corners rotated by two", [](CModel& m) {
         std::rotate(m.m_faces[4].m_vertices.begin(), m.m_faces[4].m_vertices.begin() + 2,
                     m.m_faces[4].m_vertices.end());
       }, true, false, false, false},
  };
  CModel model = fixtures::Grid(3, 3, 10);
  model.AssignDefaultUVs();
  model.UpdateNormals();
  const ModelStamps before = StampModel(model);
  EXPECT_EQ(StampModel(model), before) << "a stamp depends on nothing but the model";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CModel changed = model;
    c.change(changed);
    const ModelStamps after = StampModel(changed);
    EXPECT_EQ(after.shape != before.shape, c.shape);
    EXPECT_EQ(after.normals != before.normals, c.normals);
    EXPECT_EQ(after.edgeFlags != before.edgeFlags, c.edgeFlags);
    EXPECT_EQ(after.vertexFlags != before.vertexFlags, c.vertexFlags);
  }
  // Values that trade places are told apart too.
  CModel swapped = model;
  std::swap(swapped.m_vertices[1], swapped.m_vertices[2]);
  EXPECT_NE(StampModel(swapped).shape, before.shape);
  CModel mirrored = model;
  for (int v : {0, 5}) mirrored.m_vertices[v].m_y = -mirrored.m_vertices[v].m_y;
  EXPECT_NE(StampModel(mirrored).shape, before.shape);
}

TEST_F(DrawCacheGL, StampsOfALargeModelSeeEveryPiece) {
  // A large model is stamped in pieces read side by side: a change anywhere still shows, and
  // the same model always gets the same stamp.
  CModel model = fixtures::Grid(300, 300, 1);  // 90,000 faces, 90,601 vertices
  model.AssignDefaultUVs();
  const ModelStamps before = StampModel(model);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(StampModel(model), before);
  const size_t lastFace = model.m_faces.size() - 1, lastVertex = model.m_vertices.size() - 1;
  struct Case {
    const char* name;
    std::function<void(CModel&)> change;
    uint64_t ModelStamps::*moved;
  };
  const Case cases[] = {
      {"first corner", [](CModel& m) { m.m_faces[0].m_vertices[1] = m.m_faces[0].m_vertices[0]; }, &ModelStamps::corners},
      {"last UV", [&](CModel& m) { m.m_faces[lastFace].m_uvs[3].m_u += 0.5f; }, &ModelStamps::shape},
      {"last position", [&](CModel& m) { m.m_vertices[lastVertex].m_z += 1; }, &ModelStamps::positions},
      {"middle edge", [](CModel& m) { m.m_faces[45000].m_edgeSelected[2] = true; }, &ModelStamps::edgeFlags},
      {"middle vertex", [](CModel& m) { m.m_vertices[45300].m_isSelected = true; }, &ModelStamps::vertexFlags},
      {"normal", [&](CModel& m) { m.m_faces[lastFace - 1].m_normal.m_x = 0.5f; }, &ModelStamps::normals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CModel changed = model;
    c.change(changed);
    EXPECT_NE(StampModel(changed).*c.moved, before.*c.moved);
  }
  // Faces that trade places across pieces.
  CModel swapped = model;
  std::swap(swapped.m_faces[10], swapped.m_faces[lastFace - 10]);
  EXPECT_NE(StampModel(swapped).corners, before.corners);
}

// ---- the plainest drawing of the same picture: faces one batch each in immediate mode, the
// edges of every face, every corner's point ----

void ReferenceFaces(const CModel& model, bool smooth, std::vector<CMaterial>& materials) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
  glEnable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  for (size_t i = 0; i < materials.size(); ++i) {
    materials[i].ApplyGL();
    float u = 0, v = 0;
    for (const CFace& face : model.m_faces) {
      const int n = face.CornerCount();
      if (face.m_material != static_cast<int>(i) || face.m_isRemoved || face.m_isHidden || (n != 3 && n != 4))
        continue;
      // A quad as the two triangles GL cuts it into, as the view draws it.
      static const int kQuad[6] = {0, 1, 3, 1, 2, 3};
      glBegin(GL_TRIANGLES);
      float corner[4][2];
      for (int k = 0; k < n; ++k) {
        if (k < static_cast<int>(face.m_uvs.size())) u = face.m_uvs[k].m_u, v = -face.m_uvs[k].m_v;
        corner[k][0] = u, corner[k][1] = v;
      }
      for (int j = 0; j < (n == 3 ? 3 : 6); ++j) {
        const int k = n == 3 ? j : kQuad[j];
        const CVector normal = face.GetCornerNormal(k);
        const CVector& p = model.m_vertices[face.m_vertices[k]];
        glTexCoord2f(corner[k][0], corner[k][1]);
        glNormal3f(-normal.m_x, -normal.m_y, -normal.m_z);
        glVertex3f(p.m_x, p.m_y, p.m_z);
      }
      glEnd();
    }
  }
  glPopAttrib();
}

void ReferenceSurface(int refinement, const CModel& model, std::vector<CMaterial>& materials) {
  SubdivisionSurface s;
  if (!BuildSubdivisionSurface(refinement, model, s)) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  for (size_t i = 0; i < materials.size(); ++i) {
    if (materials[i].m_isRemoved) continue;
    materials[i].ApplyGL();
    glBegin(GL_QUADS);
    for (int f = 0; f < s.FaceCount(); ++f) {
      if (s.m_materials[f] != static_cast<int>(i)) continue;
      for (int c = 0; c < 4; ++c) {
        const int v = s.m_quads[4 * f + c];
        glTexCoord2f(s.m_texCoords[8 * f + 2 * c], s.m_texCoords[8 * f + 2 * c + 1]);
        glNormal3f(-s.m_normals[v].m_x, -s.m_normals[v].m_y, -s.m_normals[v].m_z);
        glVertex3f(s.m_positions[v].m_x, s.m_positions[v].m_y, s.m_positions[v].m_z);
      }
    }
    glEnd();
  }
  glPopAttrib();
}

// Lines and points go to GL as arrays of every corner, as the view always sent them: the
// colour of a line given by glColor and that of a vertex inside glBegin can round apart.
void DrawArray(GLenum mode, const std::vector<float>& positions, const std::vector<float>& colours = {}) {
  if (positions.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions.data());
  if (!colours.empty()) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, colours.data());
  }
  glDrawArrays(mode, 0, static_cast<GLsizei>(positions.size() / 3));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}

void Add(std::vector<float>& list, const CVector& p) { list.insert(list.end(), {p.m_x, p.m_y, p.m_z}); }

const float kSelected[3] = {0.5f, 0.9f, 0.7f};
const float kSelectedFixed[3] = {0.25f, 0.45f, 0.35f};
const float kPlain[3] = {0.9f, 0.5f, 0.7f};

// Every edge of every face, or (`once`) every edge once: in the kind it has in any face that
// shares it (marked before selected before plain), in the direction of its first face.
void ReferenceEdges(const CModel& model, bool fixed, bool once) {
  struct Edge {
    int from, to, kind;
  };
  std::vector<Edge> edges;
  std::map<std::pair<int, int>, size_t> seen;
  for (const CFace& face : model.m_faces) {
    const int n = face.CornerCount();
    if (face.m_isRemoved || face.m_isHidden || n < 2 || n > 4) continue;
    for (int e = 0; e < (n == 2 ? 1 : n); ++e) {
      const Edge edge{face.m_vertices[e], face.m_vertices[(e + 1) % n],
                      face.m_edgeMarked[e] ? 0 : (face.m_edgeSelected[e] ? 1 : 2)};
      const auto key = std::minmax(edge.from, edge.to);
      auto [it, added] = seen.emplace(key, edges.size());
      if (!once || added)
        edges.push_back(edge);
      else
        edges[it->second].kind = std::min(edges[it->second].kind, edge.kind);
    }
  }
  std::vector<float> lists[3];
  for (const Edge& e : edges) {
    Add(lists[e.kind], model.m_vertices[e.from]);
    Add(lists[e.kind], model.m_vertices[e.to]);
  }
  glLineWidth(3);
  glColor3f(0.75f, 0.75f, 0);
  DrawArray(GL_LINES, lists[0]);
  glLineWidth(1);
  glColor3fv(fixed ? kSelectedFixed : kSelected);
  DrawArray(GL_LINES, lists[1]);
  glColor3fv(kPlain);
  DrawArray(GL_LINES, lists[2]);
}

// Every corner's vertex, also where several corners share one.
void ReferencePoints(const CModel& model, bool fixed) {
  std::vector<float> positions, colours;
  for (const CFace& face : model.m_faces) {
    if (face.m_isRemoved || face.m_isHidden) continue;
    for (int v : face.m_vertices) {
      const CVector& p = model.m_vertices[v];
      if (p.m_isRemoved || p.m_isHidden) continue;
      Add(positions, p);
      const float* c = p.m_isSelected ? (fixed ? kSelectedFixed : kSelected) : kPlain;
      colours.insert(colours.end(), c, c + 3);
    }
  }
  DrawArray(GL_POINTS, positions, colours);
}

// The models of a frame (faces or surfaces, then edges, then points) drawn that way, with the
// view's projection, camera and light.
QImage ReferenceFrame(CCentigrade& s, OffscreenGL& gl, bool edgesOnce = true) {
  s.Render();
  s.DrawScene();  // leaves the view's projection loaded
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetUpLighting();
  glLoadMatrixf(s.m_modelview);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  if (s.m_showFaces)
    for (const CModel& m : s.m_models) {
      if (m.m_isRemoved || m.m_state >= kModelHiddenLocked) continue;
      const int refinement = UsableRefinementCount(m);
      if (refinement > 0)
        ReferenceSurface(refinement, m, s.m_materials);
      else
        ReferenceFaces(m, s.m_smoothShading, s.m_materials);
    }
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  if (s.m_showEdges)
    for (const CModel& m : s.m_models)
      if (!m.m_isRemoved && m.m_state < kModelHiddenLocked) ReferenceEdges(m, s.m_selectionFixed, edgesOnce);
  if (s.m_showVertices)
    for (const CModel& m : s.m_models)
      if (!m.m_isRemoved && m.m_state < kModelHiddenLocked) ReferencePoints(m, s.m_selectionFixed);
  glFinish();
  return gl.Grab();
}

TEST_F(DrawCacheGL, FramesFromArraysEqualTheDrawingFaceByFace) {
  CCentigrade& s = theScene;
  // Points shared by several faces, some coinciding with other points of another colour; a
  // face without UVs after a face with them; hidden and removed faces; edges selected or
  // marked in one face and not in the other.
  CModel& box = s.m_models[1];
  box.m_vertices[5] = box.m_vertices[2];
  box.m_vertices[2].m_isSelected = !box.m_vertices[5].m_isSelected;
  box.m_faces[3].m_uvs.clear();
  box.m_faces[4].m_isHidden = true;
  box.m_faces[7].m_isRemoved = true;
  box.UpdateNormals();
  s.m_models[0].m_faces[9].m_isHidden = true;
  s.m_materials[2].m_isRemoved = true;
  struct View {
    const char* name;
    bool smooth, fixed, faces, points;
    int sphereLevel;
  };
  const View views[] = {
      {"default", true, false, true, true, 4},
      {"flat, selection fixed", false, true, true, true, 2},
      {"no faces", true, false, false, true, 8},
      {"no subdivision", true, false, true, true, 0},
      {"no points", true, false, true, false, 4},
  };
  s.m_showEdges = true;
  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    s.m_smoothShading = view.smooth;
    s.m_selectionFixed = view.fixed;
    s.m_showFaces = view.faces;
    s.m_showVertices = view.points;
    s.m_models[0].m_subdivisionLevel = view.sphereLevel;
    const QImage arrays = Frame();
    const QImage reference = ReferenceFrame(s, gl);
    EXPECT_TRUE(SameImages(arrays, reference));
    EXPECT_FALSE(SameImages(arrays, QImage(arrays.size(), arrays.format()))) << "something is drawn";
  }
}

// A drag, a move, rotate or scale, and an undo that only move vertices keep the subdivided
// surface's refined topology and evaluate its positions and normals again: each frame is the
// face-by-face drawing of a surface refined from scratch, and the last equals a frame whose
// arrays were all built anew.
TEST_F(DrawCacheGL, MovingVerticesOfASubdividedModelKeepsItsTopology) {
  CCentigrade& s = theScene;
  s.m_showEdges = s.m_showVertices = true;
  const QImage still = Frame();
  const ModelDrawCache& sphere = ViewDrawCache().Entry(0);
  const int builds = sphere.SurfaceTopologyBuilds();
  ASSERT_GT(builds, 0);
  SelectVertices(0, [](const CVector& v) { return v.m_y > 30; });
  const std::function<void()> moves[] = {
      [] { theScene.MoveSelection(CVector(0, 12, 0)); },
      [] { theScene.MoveSelection(CVector(5, 9, -4)); },
      [] { theScene.RotateSelectionY(20); },
      [] { theScene.ScaleSelectionByDrag(0.2f, 0.2f, 0.2f); },
  };
  QImage frame;
  for (size_t i = 0; i < std::size(moves); ++i) {
    SCOPED_TRACE(i);
    moves[i]();
    frame = Frame();
    EXPECT_EQ(sphere.SurfaceTopologyBuilds(), builds) << "the topology was refined again";
    EXPECT_TRUE(SameImages(frame, ReferenceFrame(s, gl)));
  }
  EXPECT_FALSE(SameImages(frame, still)) << "the moves show";
  // A step of the move panel and its undo move vertices only as well.
  theScene.UpdateAllNormals();
  const QImage beforeStep = Frame();
  panels::TransformPanelActions().OnRelativeMove(1, "-30");
  const QImage moved = Frame();
  EXPECT_FALSE(SameImages(moved, beforeStep));
  theScene.UndoStep();
  const QImage undone = Frame();
  EXPECT_FALSE(SameImages(undone, moved)) << "the undo shows";
  EXPECT_EQ(sphere.SurfaceTopologyBuilds(), builds);
  EXPECT_TRUE(SameImages(undone, ReferenceFrame(s, gl)));
  ViewDrawCache().Clear();
  EXPECT_TRUE(SameImages(undone, Frame())) << "built from scratch";
}

TEST_F(DrawCacheGL, ChangesOfASubdividedModelsTopologyRefineItAgain) {
  // Whatever the topology of the surface depends on (corners, faces, UVs, materials, face
  // flags, the level) shows on the next frame, also when vertices moved in the same edit.
  struct Case {
    const char* name;
    std::function<void(CModel&)> change;
  };
  const Case cases[] = {
      {"faces added",
       [](CModel& m) {
         // A square both ways round, on new vertices: one side faces the camera.
         const int first = static_cast<int>(m.m_vertices.size());
         for (const CVector& p : {CVector(-250, -120, 120), CVector(20, -120, 120), CVector(20, 120, 120),
                                  CVector(-250, 120, 120)})
           m.m_vertices.push_back(p);
         for (const std::vector<int>& corners : {std::vector<int>{first, first + 1, first + 2, first + 3},
                                                 std::vector<int>{first + 3, first + 2, first + 1, first}}) {
           CFace face;
           face.SetVertices(corners);
           face.m_material = 2;
           m.m_faces.push_back(face);
         }
       }},
      {"level", [](CModel& m) { m.m_subdivisionLevel = 2; }},
      {"level 8 and a vertex moved",
       [](CModel& m) {
         m.m_subdivisionLevel = 8;
         m.m_vertices[30].m_x += 20;
       }},
      {"UV seams",
       [](CModel& m) {
         for (size_t f = 1; f < m.m_faces.size(); f += 3) m.m_faces[f].m_uvs[1].m_u += 0.4f;
       }},
      {"materials",
       [](CModel& m) {
         for (size_t f = 0; f < m.m_faces.size(); f += 3) m.m_faces[f].m_material = 1;
       }},
      {"faces hidden",
       [](CModel& m) {
         for (size_t f = 0; f < m.m_faces.size(); f += 4) m.m_faces[f].m_isHidden = true;
       }},
      {"faces removed",
       [](CModel& m) {
         for (size_t f = 2; f < m.m_faces.size(); f += 4) m.m_faces[f].m_isRemoved = true;
       }},
      {"corners turned round",
       [](CModel& m) {
         for (size_t f = 0; f < m.m_faces.size(); f += 2) {
           std::reverse(m.m_faces[f].m_vertices.begin(), m.m_faces[f].m_vertices.end());
           std::reverse(m.m_faces[f].m_uvs.begin(), m.m_faces[f].m_uvs.end());
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildScene();
    ViewDrawCache().Clear();
    const QImage before = Frame();
    c.change(theScene.m_models[0]);
    const QImage after = ExpectKeptArraysFollow("changed");
    EXPECT_FALSE(SameImages(before, after)) << "the change shows";
    EXPECT_TRUE(SameImages(after, ReferenceFrame(theScene, gl)));
  }
}

// The window pixel each vertex of the drawn models falls in, by the view's projection.
std::vector<std::pair<int, int>> VertexPixels(const CCentigrade& s) {
  float projection[16];
  viewmath::ViewProjection(projection, s.m_viewAngle, s.m_viewWidth, s.m_viewHeight);
  std::vector<std::pair<int, int>> pixels;
  for (const CModel& m : s.m_models)
    for (const CVector& v : m.m_vertices) {
      const double p[4] = {v.m_x, v.m_y, v.m_z, 1};
      double eye[4] = {}, clip[4] = {};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) eye[r] += s.m_modelview[c * 4 + r] * p[c];
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) clip[r] += projection[c * 4 + r] * eye[c];
      if (clip[3] <= 0) continue;
      pixels.emplace_back(static_cast<int>(std::floor((clip[0] / clip[3] + 1) / 2 * s.m_viewWidth)),
                          static_cast<int>(std::floor((clip[1] / clip[3] + 1) / 2 * s.m_viewHeight)));
    }
  return pixels;
}

TEST_F(DrawCacheGL, AFanOfManyFacesDrawsAsTheDrawingFaceByFace) {
  // The middle of a fan has as many edges as the fan has faces, and (flat-shaded, on a cone)
  // as many normals: the arrays still hold every edge once and draw what the reference does.
  CCentigrade& s = theScene;
  constexpr int kSides = 600;
  CModel fan;
  fan.m_vertices.emplace_back(0, 120, 0);
  for (int k = 0; k < kSides; ++k) {
    const double a = 2 * 3.14159265358979 * k / kSides;
    fan.m_vertices.emplace_back(static_cast<float>(150 * std::cos(a)), 0.0f, static_cast<float>(150 * std::sin(a)));
  }
  for (int k = 0; k < kSides; ++k) {
    CFace face;
    face.SetVertices({0, 1 + (k + 1) % kSides, 1 + k});
    face.m_material = k % 2;
    fan.m_faces.push_back(face);
  }
  fan.AssignDefaultUVs();
  fan.m_smoothingAngle = 0;  // every face its own normal
  fan.UpdateNormals();
  for (int k = 0; k < kSides; k += 7) fan.m_faces[k].m_edgeSelected[0] = true;  // a spoke, in one face only
  for (int k = 0; k < kSides; k += 11) fan.m_faces[k].m_edgeMarked[1] = true;   // a rim edge
  EdgeArrays edges;
  BuildEdgeLists(fan, edges);
  EXPECT_EQ(edges.marked.size() + edges.selected.size() + edges.plain.size(), 2u * 2 * kSides);
  s.m_models = {fan};
  s.m_smoothShading = false;
  s.m_showEdges = s.m_showVertices = true;
  EXPECT_TRUE(SameImages(Frame(), ReferenceFrame(s, gl)));
}

TEST_F(DrawCacheGL, EdgesDrawnOnceDifferFromEdgesDrawnEachFaceOnlyAtLinePixels) {
  // Two faces run through their common edge in opposite directions, and which pixels at a
  // line's ends (and, on an exact tie, where a line steps) belong to it depends on its
  // direction. Drawn once, an edge stays where it was: a pixel that changed lies in a vertex's
  // point or beside a pixel that both pictures show as the edge, and fewer pixels change than
  // the edges have ends. (Where the faces gave an edge different kinds, the second line also
  // showed through the first here and there; the edge drawn once has its first kind.)
  CCentigrade& s = theScene;
  int edgeEnds = 0;
  for (CModel& m : s.m_models)
    for (CFace& f : m.m_faces) {
      f.SetAllEdgesSelected(false);
      std::fill(f.m_edgeMarked.begin(), f.m_edgeMarked.end(), false);
      edgeEnds += f.CornerCount();  // an edge has two faces and two ends
    }
  // The plain edge colour (GL may round its blue either way).
  auto isEdge = [](QRgb c) { return qRed(c) == 230 && qGreen(c) == 128 && (qBlue(c) == 178 || qBlue(c) == 179); };
  s.m_showEdges = true;
  for (bool points : {true, false})
    for (int level : {0, 4}) {
      SCOPED_TRACE(testing::Message() << (points ? "points" : "no points") << ", level " << level);
      s.m_showVertices = points;
      s.m_models[0].m_subdivisionLevel = level;
      const QImage once = Frame();
      const QImage each = ReferenceFrame(s, gl, false);
      ASSERT_EQ(once.size(), each.size());
      const std::vector<std::pair<int, int>> vertices = VertexPixels(s);
      int differing = 0;
      for (int y = 1; y + 1 < once.height(); ++y)
        for (int x = 1; x + 1 < once.width(); ++x) {
          if (once.pixel(x, y) == each.pixel(x, y)) continue;
          ++differing;
          const int glY = once.height() - 1 - y;
          // A point is six pixels square around its vertex's pixel.
          bool explained = points && std::any_of(vertices.begin(), vertices.end(), [&](const std::pair<int, int>& v) {
            return std::abs(v.first - x) <= 3 && std::abs(v.second - glY) <= 3;
          });
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              explained |= (dx || dy) && isEdge(once.pixel(x + dx, y + dy)) && isEdge(each.pixel(x + dx, y + dy));
          EXPECT_TRUE(explained) << x << ", " << glY;
        }
      EXPECT_LT(differing, edgeEnds);
    }
}

}  // namespace
