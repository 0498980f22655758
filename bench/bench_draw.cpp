// One frame of a model of 100,000 quads, beside the same triangles drawn from a vertex array
// in the same GL context and run. Needs a display (scripts/bench.sh runs it under Xvfb).
#include <GL/gl.h>

#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "scene/Scene.h"
#include "scene/ViewMath.h"
#include "viewport/SceneGL.h"
#include "viewport/OffscreenGL.h"

namespace {

CModel Grid(int side) {
  CModel model;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) model.m_vertices.emplace_back(x * 2.0f - side, y * 2.0f - side, 0.0f);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x;
      CFace face;
      face.SetVertices({a, a + side + 1, a + side + 2, a + 1});
      model.m_faces.push_back(face);
    }
  model.AssignDefaultUVs();
  model.UpdateNormals();
  return model;
}

}  // namespace

int main(int argc, char** argv) {
  SetDefaultSurfaceFormat();
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  OffscreenGL gl;
  std::string error;
  if (!gl.Create(800, 600, &error)) {
    std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
    return 1;
  }
  CCentigrade& scene = theScene;
  scene.CreateGLContext(true);
  scene.m_viewWidth = 800;
  scene.m_viewHeight = 600;
  scene.m_models[0] = Grid(316);  // 99,856 quads
  const CModel& model = scene.m_models[0];

  // The baseline: every quad as two triangles, positions and normals in one vertex array.
  std::vector<float> positions, normals;
  for (const CFace& face : model.m_faces) {
    for (int k : {0, 1, 2, 0, 2, 3}) {
      const CVector& p = model.m_vertices[face.m_vertices[k]];
      const CVector n = face.GetCornerNormal(k);
      positions.insert(positions.end(), {p.m_x, p.m_y, p.m_z});
      normals.insert(normals.end(), {-n.m_x, -n.m_y, -n.m_z});
    }
  }
  // The same camera, projection and light as the view's frame.
  scene.Render();
  float projection[16];
  viewmath::Perspective(projection, scene.m_viewAngle, 800.0 / 600.0, 100, 10000);
  glViewport(0, 0, 800, 600);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetUpLighting();
  glLoadMatrixf(scene.m_modelview);
  const double baseline = bench::BestOf(5, [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glFinish();
  });

  scene.m_showEdges = scene.m_showVertices = false;
  const double faces = bench::BestOf(5, [&] {
    scene.Render();
    scene.DrawScene();
    glFinish();
  });
  scene.m_showEdges = scene.m_showVertices = true;
  const double full = bench::BestOf(5, [&] {
    scene.Render();
    scene.DrawScene();
    glFinish();
  });

  std::printf("model of %zu quads, 800x600\n", model.m_faces.size());
  bench::Report("frame, faces shown", faces, "vertex-array triangles", baseline, 1.5);
  bench::Report("frame, faces+edges+points", full, "vertex-array triangles", baseline, 1.5);
  scene.ReleaseGLContext();
  return 0;
}
