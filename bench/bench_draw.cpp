// Frames of the view, beside the same geometry drawn from a vertex array in the same GL
// context and run: a model of 100,000 quads, and a model of 10,000 quads at subdivision level
// 4 (two refinement steps, 160,000 quads) once its first frame has refined it. Needs a display
// (scripts/bench.sh runs it under Xvfb).
#include <GL/gl.h>
#include <malloc.h>

#include <QGuiApplication>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "BenchUtil.h"
#include "operations/Subdivision.h"
#include "scene/Scene.h"
#include "scene/ViewMath.h"
#include "viewport/ModelArrays.h"
#include "viewport/OffscreenGL.h"
#include "viewport/SceneGL.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

CModel Grid(int side, float spacing) {
  CModel model;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) model.m_vertices.emplace_back((x * 2.0f - side) * spacing, (y * 2.0f - side) * spacing, 0.0f);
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

// Positions and normals (negated, as the view sends them) of one vertex array.
struct Arrays {
  std::vector<float> positions, normals;
  void Add(const CVector& p, const CVector& n) {
    positions.insert(positions.end(), {p.m_x, p.m_y, p.m_z});
    normals.insert(normals.end(), {-n.m_x, -n.m_y, -n.m_z});
  }
};

// The same camera, projection and light as the view's frame.
void SetUpViewLikeTheFrame(CCentigrade& scene) {
  scene.Render();
  float projection[16];
  viewmath::ViewProjection(projection, scene.m_viewAngle, kWidth, kHeight);
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetUpLighting();
  glLoadMatrixf(scene.m_modelview);
}

// One frame of the baseline: the arrays lit, in one draw call; `finish` waits for GL.
void BaselineFrame(CCentigrade& scene, const Arrays& arrays, GLenum mode, bool finish = true) {
  SetUpViewLikeTheFrame(scene);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LIGHTING);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, arrays.positions.data());
  glNormalPointer(GL_FLOAT, 0, arrays.normals.data());
  glDrawArrays(mode, 0, static_cast<GLsizei>(arrays.positions.size() / 3));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  if (finish) glFinish();
}

void ViewFrame(CCentigrade& scene) {
  scene.Render();
  scene.DrawScene();
  glFinish();
}

// The best of several frames of each side, each a frame after the first as a view draws
// them, one after another: the sides take turns in rounds of a few frames, so that both see
// the same load of the machine, and the first frame of a round is not timed (a frame drawn
// right after the other side's pays for the renderer's memory and caches the other side
// used: about a tenth of a frame, either way).
struct Times {
  double ours = 1e300, theirs = 1e300;
};
Times BestFrames(const std::function<void()>& ours, const std::function<void()>& theirs) {
  constexpr int kRounds = 6, kTimed = 2;
  Times t;
  for (int round = 0; round < kRounds; ++round) {
    theirs();
    for (int i = 0; i < kTimed; ++i) t.theirs = std::min(t.theirs, bench::BestOf(1, theirs));
    ours();
    for (int i = 0; i < kTimed; ++i) t.ours = std::min(t.ours, bench::BestOf(1, ours));
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  // The renderer takes and frees tens of megabytes every frame. The executables' heap keeps
  // freed memory for reuse by its own setting (platform/heap). Built with the C library's heap
  // instead, a frame that frees them at the top of the heap hands them back to the system and
  // faults them in again on the next frame (the baseline alone, frame after frame, took four
  // times as long as after a frame of ours) until a large block has been freed; here both sides
  // start in the later state: freed memory stays with the process, blocks up to the largest the
  // allocator would come to keep in the heap are served from it. (No effect on jemalloc.)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  SetDefaultSurfaceFormat();
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  OffscreenGL gl;
  std::string error;
  if (!gl.Create(kWidth, kHeight, &error)) {
    std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
    return 1;
  }
  CCentigrade& scene = theScene;
  scene.CreateGLContext(true);
  scene.m_viewWidth = kWidth;
  scene.m_viewHeight = kHeight;

  // ---- 100,000 quads ----
  scene.m_models[0] = Grid(316, 1);  // 99,856 quads
  {
    // The baseline: every quad as two triangles, positions and normals in one vertex array.
    const CModel& model = scene.m_models[0];
    Arrays triangles;
    for (const CFace& face : model.m_faces)
      for (int k : {0, 1, 2, 0, 2, 3}) triangles.Add(model.m_vertices[face.m_vertices[k]], face.GetCornerNormal(k));
    // A second baseline, for information: the least GL work the default view asks for, that
    // is the triangles, then every edge once as a line and every vertex as a point.
    std::vector<float> lines, points;
    std::set<std::pair<int, int>> edges;
    for (const CFace& face : model.m_faces)
      for (int k = 0; k < 4; ++k) {
        const int a = face.m_vertices[k], b = face.m_vertices[(k + 1) % 4];
        if (!edges.insert(std::minmax(a, b)).second) continue;
        for (int v : {a, b})
          lines.insert(lines.end(), {model.m_vertices[v].m_x, model.m_vertices[v].m_y, model.m_vertices[v].m_z});
      }
    for (const CVector& v : model.m_vertices) points.insert(points.end(), {v.m_x, v.m_y, v.m_z});
    auto baseline = [&] { BaselineFrame(scene, triangles, GL_TRIANGLES); };
    auto allBaseline = [&] {
      BaselineFrame(scene, triangles, GL_TRIANGLES, false);
      glDisable(GL_LIGHTING);
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, lines.data());
      glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() / 3));
      glVertexPointer(3, GL_FLOAT, 0, points.data());
      glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 3));
      glDisableClientState(GL_VERTEX_ARRAY);
      glFinish();
    };
    auto view = [&] { ViewFrame(scene); };
    scene.m_showEdges = scene.m_showVertices = false;
    const Times faces = BestFrames(view, baseline);
    scene.m_showEdges = scene.m_showVertices = true;
    const Times full = BestFrames(view, baseline);
    const Times fullAll = BestFrames(view, allBaseline);

    std::printf("model of %zu quads, %dx%d\n", model.m_faces.size(), kWidth, kHeight);
    bench::Report("frame, faces shown", faces.ours, "vertex-array triangles", faces.theirs, 1.3);
    bench::Report("frame, faces+edges+points", full.ours, "vertex-array triangles", full.theirs, 2.0);
    bench::ReportBeside("frame, faces+edges+points", fullAll.ours, "v.-array tri.+lines+points", fullAll.theirs);
  }

  // ---- 10,000 quads at level 4 ----
  scene.m_models[0] = Grid(100, 3);
  scene.m_models[0].m_subdivisionLevel = 4;
  {
    const CModel& model = scene.m_models[0];
    // The baseline: the refined quads with their normals in one vertex array.
    SubdivisionSurface surface;
    BuildSubdivisionSurface(RefinementCountFromLevel(model.m_subdivisionLevel), model, surface);
    Arrays quads;
    for (int v : surface.m_quads) quads.Add(surface.m_positions[v], surface.m_normals[v]);
    auto baseline = [&] { BaselineFrame(scene, quads, GL_QUADS); };
    auto view = [&] { ViewFrame(scene); };
    scene.m_showEdges = scene.m_showVertices = true;
    const double first = bench::BestOf(1, view);
    const Times full = BestFrames(view, baseline);
    scene.m_showEdges = scene.m_showVertices = false;
    const Times faces = BestFrames(view, baseline);
    // A drag: every frame follows a move of one vertex; the surface's topology is kept and its
    // positions and normals evaluated again.
    scene.m_showEdges = scene.m_showVertices = true;
    float lift = 0;
    auto dragged = [&] {
      scene.m_models[0].m_vertices[5050].m_z = (lift += 0.5f);
      ViewFrame(scene);
    };
    // Each drag frame beside a still frame of the same view, in one run of rounds.
    const Times drag = BestFrames(dragged, view);

    // What the view keeps of the surface between frames: its arrays, the buffers of the
    // evaluation and OpenSubdiv's refiner (all the allocator hands out for one more).
    const size_t keptHere = ViewDrawCache().Entry(0).SurfaceKeptBytes();
    const size_t before = bench::HeapInUse();
    size_t keptAll = 0;
    {
      SurfaceArrays kept;
      kept.Build(RefinementCountFromLevel(model.m_subdivisionLevel), model);
      keptAll = bench::HeapInUse() - before;
    }

    std::printf("model of %zu quads at level 4 (%d refined quads), %dx%d; first frame %.3f s\n",
                model.m_faces.size(), surface.FaceCount(), kWidth, kHeight, first);
    bench::Report("level 4, faces+edges+points", full.ours, "vertex-array refined quads", full.theirs, 1.5);
    bench::Report("level 4, faces shown", faces.ours, "vertex-array refined quads", faces.theirs, 1.5);
    bench::Report("level 4, drag frame", drag.ours, "the still frame, f.+e.+p.", drag.theirs, 1.5);
    std::printf("kept per subdivided model between frames: %.1f MiB (arrays and buffers %.1f MiB, the refiner "
                "the rest)\n",
                keptAll / 1048576.0, keptHere / 1048576.0);
  }
  scene.ReleaseGLContext();
  return 0;
}
