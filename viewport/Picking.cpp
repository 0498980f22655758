#include "viewport/Picking.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "operations/Extrude.h"
#include "scene/ViewMath.h"
#include "viewport/GizmoTables.h"
#include "viewport/SceneGL.h"

namespace {

void Vertex(const CVector& v) { glVertex3f(v.m_x, v.m_y, v.m_z); }

void NamedTriangles(GLuint name, const CVector* vertices, const gizmo::Triangle* triangles, int count) {
  glPushName(name);
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < count; ++i)
    for (int k : triangles[i]) Vertex(vertices[k]);
  glEnd();
  glPopName();
}

// Each handle is drawn under its own pick name; the gizmo's boxes are kept in handle order
// (the three axes, then the free box at the centre).
GLuint PickName(GizmoAxis handle) { return static_cast<GLuint>(GizmoAxisNumber(handle)); }

void NamedBox(GizmoAxis handle) {
  NamedTriangles(PickName(handle), &gizmo::BoxVertices()[8 * GizmoAxisNumber(handle)], gizmo::BoxTriangles().data(),
                 12);
}


}  // namespace

void PickMoveGizmo() {
  NamedBox(kGizmoFree);
  for (GizmoAxis axis : kGizmoAxes)
    NamedTriangles(PickName(axis), &gizmo::ArrowVertices()[5 * GizmoAxisNumber(axis)], gizmo::ArrowTriangles().data(),
                   4);
}

void PickRotateGizmo() {
  NamedBox(kGizmoFree);
  for (GizmoAxis axis : kGizmoAxes)
    NamedTriangles(PickName(axis), &gizmo::BallVertices()[26 * GizmoAxisNumber(axis)], gizmo::BallTriangles().data(),
                   48);
}

void PickScaleGizmo() {
  for (GizmoAxis handle : {kGizmoFree, kGizmoZ, kGizmoY, kGizmoX}) NamedBox(handle);
}

void PickMatrix(float out[16], double x, double y, double w, double h, const int viewport[4]) {
  viewmath::Identity(out);
  if (w <= 0 || h <= 0) return;
  viewmath::Translate(out, static_cast<float>((viewport[2] - 2 * (x - viewport[0])) / w),
                      static_cast<float>((viewport[3] - 2 * (y - viewport[1])) / h), 0);
  viewmath::Scale(out, static_cast<float>(viewport[2] / w), static_cast<float>(viewport[3] / h), 1);
}

// ---- models under names ----

void CModel::PickVertices() const {
  if (!IsEditable()) return;
  for (const CFace& face : LiveVisibleFaces(m_faces)) {
    if (!HasValidCorners(face)) continue;
    for (int v : face.m_vertices) {
      const CVector& p = m_vertices[v];
      if (!p.IsLiveAndVisible()) continue;
      glPushName(static_cast<GLuint>(v));
      glBegin(GL_POINTS);
      Vertex(p);
      glEnd();
      glPopName();
    }
  }
}

void CModel::PickEdges() const {
  if (!IsEditable()) return;
  GLuint number = 0;
  for (const CFace& face : LiveVisibleFaces(m_faces)) {
    const int count = EdgeNumberCount(face);
    // Numbers are consumed even by a face that cannot be drawn, so they stay in step with
    // FindEdgeByNumber.
    if (count > 0 && HasValidCorners(face)) {
      const int n = face.CornerCount();
      for (int e = 0; e < count; ++e) {
        glPushName(number + e);
        glBegin(GL_LINES);
        Vertex(m_vertices[face.m_vertices[e]]);
        Vertex(m_vertices[face.m_vertices[(e + 1) % n]]);
        glEnd();
        glPopName();
      }
    }
    number += count;
  }
}

void CModel::PickFaces() const {
  if (!IsEditable()) return;
  for (int f = 0; f < static_cast<int>(m_faces.size()); ++f) {
    const CFace& face = m_faces[f];
    if (!face.IsLiveAndVisible()) continue;
    const int n = face.CornerCount();
    if ((n != 3 && n != 4) || !HasValidCorners(face)) continue;
    glPushName(static_cast<GLuint>(f));
    glBegin(n == 3 ? GL_TRIANGLES : GL_QUADS);
    for (int v : face.m_vertices) Vertex(m_vertices[v]);
    glEnd();
    glPopName();
  }
}

// ---- the pass ----

namespace {

// The square around a click that counts as hit, in logical pixels; larger for the face tools.
constexpr double kPickSize = 4, kFaceToolPickSize = 8;

struct PickRegion {
  double x = 0, y = 0, w = kPickSize, h = kPickSize;  // centre in device pixels (y downwards) and size
};

template <typename DrawModel>
void DrawBlock(CCentigrade& scene, GLuint block, DrawModel draw) {
  glPushName(block);
  for (size_t i = 0; i < scene.m_models.size(); ++i) {
    glPushName(static_cast<GLuint>(i));
    draw(scene.m_models[i]);
    glPopName();
  }
  glPopName();
}

// One selection-mode drawing of what the tool can hit; the hit count, negative when the
// buffer overflowed.
int SelectionPass(CCentigrade& scene, const PickRegion& region, std::vector<GLuint>& buffer) {
  int viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The renderer draws into the whole view; use its size even before the first frame set it.
  const int width = viewmath::ViewportPixels(scene.m_viewWidth), height = viewmath::ViewportPixels(scene.m_viewHeight);
  if (width > 0 && height > 0) {
    viewport[0] = viewport[1] = 0;
    viewport[2] = width;
    viewport[3] = height;
    glViewport(0, 0, width, height);
  }
  glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
  glRenderMode(GL_SELECT);
  glInitNames();
  // Back faces must be hit too; the next frame turns culling on again.
  glDisable(GL_CULL_FACE);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  float pick[16], perspective[16], projection[16];
  double pickX = region.x, pickY = scene.m_viewHeight - region.y;
  // Mesa's selection reports every polygon at depth 0 when the region is centred exactly on
  // the viewport; a sixty-fourth of a pixel aside the nearest face wins again.
  if (2 * (pickX - viewport[0]) == viewport[2] && 2 * (pickY - viewport[1]) == viewport[3]) pickX += 1.0 / 64;
  PickMatrix(pick, pickX, pickY, region.w, region.h, viewport);
  viewmath::ViewProjection(perspective, scene.m_viewAngle, scene.m_viewWidth, scene.m_viewHeight);
  viewmath::Multiply(pick, perspective, projection);
  glLoadMatrixf(projection);

  glMatrixMode(GL_MODELVIEW);
  float modelview[16];
  viewmath::CameraModelview(scene.m_camera, scene.m_zoom, modelview);
  glLoadMatrixf(modelview);
  glPushAttrib(GL_ALL_ATTRIB_BITS);

  const int gizmoList = ShownGizmoList(scene);
  if (gizmoList >= 0) {
    glPushName(PICK_GIZMO);
    glPushName(PICK_GIZMO);
    glPushMatrix();
    MultGizmoMatrix(scene);
    switch (gizmoList) {
      case LIST_MOVE_GIZMO: PickMoveGizmo(); break;
      case LIST_ROTATE_GIZMO: PickRotateGizmo(); break;
      case LIST_SCALE_GIZMO: PickScaleGizmo(); break;
      default: break;
    }
    glPopMatrix();
    glPopName();
    glPopName();
  }
  if (PickDrawsVertices(scene)) DrawBlock(scene, PICK_VERTEX, [](const CModel& m) { m.PickVertices(); });
  if (PickDrawsEdges(scene)) DrawBlock(scene, PICK_EDGE, [](const CModel& m) { m.PickEdges(); });
  if (PickDrawsFaces(scene)) DrawBlock(scene, PICK_FACE, [](const CModel& m) { m.PickFaces(); });

  glPopAttrib();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glFlush();
  glMatrixMode(GL_MODELVIEW);
  return glRenderMode(GL_RENDER);
}

}  // namespace

bool CCentigrade::Pick(int x, int y, StepLog* log) {
  // The click tolerance is logical pixels: as wide on a dense screen as on another.
  const double ratio = PixelRatio(*this);
  PickRegion region;
  region.x = x;
  region.y = y;
  region.w = region.h = kPickSize * ratio;
  if (m_toolMode == kStepRangeSelectTool) {
    // The band is kept with its start corner at the smaller x and y.
    if (m_rubberBand[0] > m_rubberBand[2]) std::swap(m_rubberBand[0], m_rubberBand[2]);
    if (m_rubberBand[1] > m_rubberBand[3]) std::swap(m_rubberBand[1], m_rubberBand[3]);
    const long long x0 = m_rubberBand[0], y0 = m_rubberBand[1], x1 = m_rubberBand[2], y1 = m_rubberBand[3];
    region.x = static_cast<double>((x0 + x1) / 2);
    region.y = static_cast<double>((y0 + y1) / 2);
    region.w = static_cast<double>(std::max(x1 - x0, 1LL));
    region.h = static_cast<double>(std::max(y1 - y0, 1LL));
  } else if (IsFaceToolClick(m_toolMode)) {
    region.w = region.h = kFaceToolPickSize * ratio;
  }

  // The extrude tools build their new faces before the pass so that the click can hit them.
  const bool extruded = log && BuildExtrudeForPick(*this, *log);

  std::vector<GLuint> buffer(kSelectionBufferWords);
  int hits = SelectionPass(*this, region, buffer);
  if (hits < 0) {
    // Too many hits for the buffer: draw again into one that holds a record per element.
    const size_t bound = std::min(PickBufferBound(*this), static_cast<size_t>(INT_MAX));
    if (bound > buffer.size()) {
      buffer.assign(bound, 0);
      hits = SelectionPass(*this, region, buffer);
    }
    if (hits < 0) hits = 0;
  }

  m_gizmoAxis = kGizmoNone;
  if (hits > 0) {
    // A built extrusion counts as handled, so that the drag moves it and the release records it.
    const bool handled = ProcessHits(hits, buffer.data(), buffer.size(), log) || extruded;
    // A click that did nothing records nothing, so it must not move the centre the primitives,
    // the UV plane and the gizmo share either.
    if (handled) UpdateGizmoCenter();
    return handled;
  }
  return DragsWithoutHit(m_toolMode) || extruded;
}
