// Drawing the scene with fixed-function GL. Faces, edges and points go to GL in batches
// (client-side arrays in face order) rather than one glBegin per face: the picture is the
// same and large models stay interactive on a software renderer. The frame draws each model
// from arrays kept between frames (viewport/ModelArrays.h), built again only when what they
// show changed: orbiting the camera around a subdivided model never refines it again.
#include "viewport/SceneGL.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <cmath>
#include <exception>
#include <new>
#include <vector>

#include "image/DibStream.h"
#include "operations/PolygonTool.h"
#include "operations/Primitives.h"
#include "operations/Subdivision.h"
#include "operations/UvProjection.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/ViewMath.h"
#include "viewport/GizmoTables.h"
#include "viewport/MaterialGL.h"
#include "viewport/ModelArrays.h"

namespace {

GLuint g_listBase = 0;

// Vertex dots and lines, in logical pixels; marked edges are drawn thicker.
constexpr float kPointSize = 6.0f;
constexpr float kLineWidth = 1.0f;
constexpr float kMarkedLineWidth = 3.0f;
// The ratio of the frame being drawn.
float g_pixelRatio = 1.0f;

void Message(const char* text) { kestrin::CurrentHost().ShowMessage(kestrin::Cp932(text)); }

void Vertex(const CVector& v) { glVertex3f(v.m_x, v.m_y, v.m_z); }

void Triangles(const CVector* vertices, const gizmo::Triangle* triangles, int count) {
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < count; ++i)
    for (int k : triangles[i]) Vertex(vertices[k]);
  glEnd();
}

void GreyGizmoLines() {
  glColor3f(0.5f, 0.5f, 0.5f);
  glBegin(GL_LINES);
  const auto& arrows = gizmo::ArrowVertices();
  for (int a = 0; a < 3; ++a) {
    glVertex3f(0, 0, 0);
    Vertex(arrows[5 * a + 4]);
  }
  glEnd();
}

const float kAxisColours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};

void BuildAxisGridLists() {
  glNewList(g_listBase + LIST_AXES, GL_COMPILE);
  glBegin(GL_LINES);
  glNormal3f(0, 0, 1);
  glColor3f(1, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(600, 0, 0);
  glColor3f(0, 1, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 600, 0);
  glColor3f(0, 0, 1);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, 600);
  glEnd();
  glEndList();

  const float grey[3] = {91 / 255.0f, 105 / 255.0f, 91 / 255.0f};
  glNewList(g_listBase + LIST_GREY_AXES, GL_COMPILE);
  glColor3fv(grey);
  glBegin(GL_LINES);
  glVertex3f(0, 0, 0);
  glVertex3f(500, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, 500);
  glEnd();
  glEndList();

  // The positive halves of the X and Z centre lines are left to the axes.
  glNewList(g_listBase + LIST_GRID, GL_COMPILE);
  glColor3fv(grey);
  glBegin(GL_LINES);
  for (float a = -500; a <= 500; a += 50) {
    glVertex3f(a, 0, -500);
    glVertex3f(a, 0, a == 0 ? 0.0f : 500.0f);
  }
  for (float a = -500; a <= 500; a += 50) {
    glVertex3f(-500, 0, a);
    glVertex3f(a == 0 ? 0.0f : 500.0f, 0, a);
  }
  glEnd();
  glEndList();
}

void BuildGizmoList(DisplayList list) {
  glNewList(g_listBase + list, GL_COMPILE);
  glNormal3f(0, 0, 1);
  const auto& boxes = gizmo::BoxVertices();
  if (list == LIST_SCALE_GIZMO) {
    for (int b = 0; b < 4; ++b) {
      glColor3fv(kAxisColours[b]);
      Triangles(&boxes[8 * b], gizmo::BoxTriangles().data(), 12);
    }
  } else {
    for (int a = 0; a < 3; ++a) {
      glColor3fv(kAxisColours[a]);
      if (list == LIST_MOVE_GIZMO)
        Triangles(&gizmo::ArrowVertices()[5 * a], gizmo::ArrowTriangles().data(), 4);
      else
        Triangles(&gizmo::BallVertices()[26 * a], gizmo::BallTriangles().data(), 48);
    }
    glColor3fv(kAxisColours[3]);
    Triangles(&boxes[24], gizmo::BoxTriangles().data(), 12);
  }
  GreyGizmoLines();
  glEndList();
}

bool ModelIsDrawn(const CModel& model) { return !model.m_isRemoved && model.IsShown(); }

const float kSelected[3] = {0.5f, 0.9f, 0.7f};
const float kSelectedFixed[3] = {0.25f, 0.45f, 0.35f};
const float kPlain[3] = {0.9f, 0.5f, 0.7f};
const float kMarked[3] = {0.75f, 0.75f, 0.0f};

// The arrays the frame draws the models from.
DrawCache g_drawCache;

// Pushes every attribute and pops them again however the scope is left.
class AttribScope {
 public:
  AttribScope() { glPushAttrib(GL_ALL_ATTRIB_BITS); }
  ~AttribScope() { glPopAttrib(); }
  AttribScope(const AttribScope&) = delete;
  AttribScope& operator=(const AttribScope&) = delete;
};

// Lit faces: for each material in list order (removed ones too, unless `skipRemoved`), its GL
// state, then its run of the arrays.
void DrawLitArrays(const LitArrays& arrays, std::vector<CMaterial>& materials, bool skipRemoved) {
  if (!arrays.vertices.empty()) glInterleavedArrays(GL_T2F_N3F_V3F, 0, arrays.vertices.data());
  for (size_t i = 0; i < materials.size(); ++i) {
    if (skipRemoved && materials[i].m_isRemoved) continue;
    materials[i].ApplyGL();
    const MaterialRun* run = arrays.RunOf(static_cast<int>(i));
    if (run && !arrays.vertices.empty())
      glDrawRangeElements(GL_TRIANGLES, run->firstVertex, run->lastVertex, run->count, GL_UNSIGNED_INT,
                          arrays.indices.data() + run->first);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void DrawFaceArrays(const LitArrays& arrays, bool smooth, std::vector<CMaterial>& materials) {
  const AttribScope attributes;
  glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
  glEnable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  DrawLitArrays(arrays, materials, false);
}

// The subdivided surface is always smooth-shaded, and skips removed materials.
void DrawSurfaceArrays(const LitArrays& arrays, std::vector<CMaterial>& materials) {
  const AttribScope attributes;
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  DrawLitArrays(arrays, materials, true);
}

void DrawLines(const std::vector<float>& ends) {
  if (ends.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, ends.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(ends.size() / 3));
  glDisableClientState(GL_VERTEX_ARRAY);
}

// `vertices`: how many the ends may name.
void DrawLines(const std::vector<unsigned int>& ends, size_t vertices) {
  if (!ends.empty() && vertices > 0)
    glDrawRangeElements(GL_LINES, 0, static_cast<GLuint>(vertices - 1), static_cast<GLsizei>(ends.size()),
                        GL_UNSIGNED_INT, ends.data());
}

void DrawEdgeArrays(const EdgeArrays& edges, const CModel& model, bool fixed) {
  if (model.m_vertices.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, kVertexStride, VertexPositions(model));
  // Highlighted edges first, then the plain ones; widths are logical pixels.
  const size_t vertices = model.m_vertices.size();
  glLineWidth(kMarkedLineWidth * g_pixelRatio);
  glColor3fv(kMarked);
  DrawLines(edges.marked, vertices);
  glLineWidth(kLineWidth * g_pixelRatio);
  glColor3fv(fixed ? kSelectedFixed : kSelected);
  DrawLines(edges.selected, vertices);
  glColor3fv(kPlain);
  DrawLines(edges.plain, vertices);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawPointArrays(const PointArrays& points) {
  if (points.positions.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, points.positions.data());
  glColorPointer(3, GL_FLOAT, 0, points.colours.data());
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.positions.size() / 3));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}

const float* SelectedPointColour(bool fixed) { return fixed ? kSelectedFixed : kSelected; }

}  // namespace

void SetUpLighting() {
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
  const GLfloat position[] = {0, 0, 1, 0};
  const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1};
  const GLfloat white[] = {1, 1, 1, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
}

int GizmoListForTool(ToolMode toolMode) {
  switch (toolMode) {
    case kStepMoveDrag: case kStepUVMoveDrag:
      return LIST_MOVE_GIZMO;
    case kStepRotateDrag: case kStepUVRotateDrag:
      return LIST_ROTATE_GIZMO;
    case kStepScaleDrag: case kStepUVSizeDrag:
      return LIST_SCALE_GIZMO;
    default:
      // A primitive's move and size drags; its division tool has no drag, and no gizmo.
      if (IsPrimitiveMoveTool(toolMode)) return LIST_MOVE_GIZMO;
      if (IsPrimitiveSizeTool(toolMode)) return LIST_SCALE_GIZMO;
      return -1;
  }
}

int ShownGizmoList(const CCentigrade& scene) {
  const bool shown = scene.m_gizmoVisible || scene.IsPrimitiveOrUVTool();
  return shown ? GizmoListForTool(scene.m_toolMode) : -1;
}

void MultGizmoMatrix(const CCentigrade& scene) {
  glTranslatef(scene.m_position.m_x, scene.m_position.m_y, scene.m_position.m_z);
  const float s = scene.m_zoom != 0 ? 60.0f / scene.m_zoom : 1.0f;
  glScalef(s, s, s);
}

float PixelRatio(const CCentigrade& scene) {
  const float ratio = scene.m_pixelRatio;
  return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0f;
}

// ---- context ----

int CCentigrade::CreateGLContext(bool firstContext) {
  if (firstContext) Reset();
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) {
    Message("wglMakeCurrent::Error");
    return -1;
  }
  if (!context->isValid()) {
    Message("wglCreateContext::Error");
    return -1;
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHT0);
  glEnable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 2.0f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPointSize(kPointSize);
  glLineWidth(kLineWidth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  ClearBackground();
  // Pictures larger than this GL takes are refused when they are read, with the reason.
  GLint largestTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
  if (largestTexture > 0) LowerTextureSideLimit(largestTexture);
  // A new context has none of the old one's names: textures upload again on first use.
  ForgetMaterialTextures(*this);
  g_drawCache.Clear();
  g_listBase = glGenLists(6);
  BuildAxisGridLists();
  BuildGizmoList(LIST_MOVE_GIZMO);
  BuildGizmoList(LIST_ROTATE_GIZMO);
  BuildGizmoList(LIST_SCALE_GIZMO);
  return 0;
}

void CCentigrade::ReleaseGLContext() {
  if (!QOpenGLContext::currentContext()) {
    Message("Release HGLRC Failed....");
    return;
  }
  ReleaseMaterialTextures(*this);
  g_drawCache.Clear();
  if (g_listBase) glDeleteLists(g_listBase, 6);
  g_listBase = 0;
}

void CCentigrade::ClearBackground() {
  glClearColor(m_backgroundColor.red / 255.0f, m_backgroundColor.green / 255.0f, m_backgroundColor.blue / 255.0f, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

namespace {

// Brings the matrix and attribute stacks back to their depths at construction when the scope
// is left by an exception, so a frame cut short leaves the next one a sound state.
class StackRestorer {
 public:
  StackRestorer() : m_exceptions(std::uncaught_exceptions()) {
    glGetIntegerv(GL_MATRIX_MODE, &m_mode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &m_modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &m_projection);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &m_attrib);
  }
  ~StackRestorer() {
    if (std::uncaught_exceptions() <= m_exceptions) return;
    Pop(GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH, m_modelview);
    Pop(GL_PROJECTION, GL_PROJECTION_STACK_DEPTH, m_projection);
    GLint depth = 0;
    for (glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth); depth > m_attrib; --depth) glPopAttrib();
    glMatrixMode(static_cast<GLenum>(m_mode));
  }
  StackRestorer(const StackRestorer&) = delete;
  StackRestorer& operator=(const StackRestorer&) = delete;

 private:
  static void Pop(GLenum mode, GLenum query, GLint target) {
    glMatrixMode(mode);
    GLint depth = 0;
    for (glGetIntegerv(query, &depth); depth > target; --depth) glPopMatrix();
  }
  int m_exceptions;
  GLint m_mode = GL_MODELVIEW, m_modelview = 1, m_projection = 1, m_attrib = 0;
};

// Set when a subdivided surface could not be drawn for want of memory.
bool g_surfaceRanShortOfMemory = false;

// The projection, the viewport, the light and the camera, computed as picking computes them.
void LoadViewMatrices(CCentigrade& scene) {
  glMatrixMode(GL_PROJECTION);
  float projection[16];
  viewmath::ViewProjection(projection, scene.m_viewAngle, scene.m_viewWidth, scene.m_viewHeight);
  glLoadMatrixf(projection);
  glViewport(0, 0, viewmath::ViewportPixels(scene.m_viewWidth), viewmath::ViewportPixels(scene.m_viewHeight));

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetUpLighting();
  viewmath::CameraModelview(scene.m_camera, scene.m_zoom, scene.m_modelview);
  glLoadMatrixf(scene.m_modelview);
}

// Each drawn model's faces, lit and textured: its subdivided surface where it has one.
void DrawModelFaces(CCentigrade& scene) {
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  g_drawCache.BeginFrame(scene.m_models.size());
  if (scene.m_showFaces) {
    for (size_t i = 0; i < scene.m_models.size(); ++i) {
      const CModel& model = scene.m_models[i];
      if (!ModelIsDrawn(model)) continue;
      ModelDrawCache& arrays = g_drawCache.Entry(i);
      // A level whose surface would pass the face budget draws the plain faces.
      const int refinement = arrays.UsableRefinement(model);
      bool drawn = false;
      if (refinement > 0) {
        try {
          const LitArrays* surface = nullptr;
          if (arrays.Surface(refinement, model, surface)) DrawSurfaceArrays(*surface, scene.m_materials);
          drawn = true;
        } catch (const std::bad_alloc&) {
          // The plain faces stand in for a surface there is no memory for; the view says so.
          arrays.DropSurface();
          g_surfaceRanShortOfMemory = true;
        }
      }
      if (drawn) {
        arrays.DropFaces();
      } else {
        arrays.DropSurface();
        DrawFaceArrays(arrays.Faces(model), scene.m_smoothShading, scene.m_materials);
      }
    }
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
}

void DrawGridAndAxes(const CCentigrade& scene) {
  if (!g_listBase) return;
  if (scene.m_showGrid) glCallList(g_listBase + LIST_GRID);
  if (scene.m_showAxis)
    glCallList(g_listBase + LIST_AXES);
  else if (scene.m_showGrid)
    glCallList(g_listBase + LIST_GREY_AXES);
}

void DrawEdgesAndVertices(const CCentigrade& scene) {
  if (!scene.m_showEdges && !scene.m_showVertices) return;
  const std::vector<CModel>& models = scene.m_models;
  const bool fixed = scene.m_selectionFixed;
  // Lines and points are opaque: blending them gives the same pixels at a cost per pixel.
  glPushAttrib(GL_COLOR_BUFFER_BIT);
  glDisable(GL_BLEND);
  if (scene.m_showEdges)
    for (size_t i = 0; i < models.size(); ++i)
      if (ModelIsDrawn(models[i])) DrawEdgeArrays(g_drawCache.Entry(i).Edges(models[i]), models[i], fixed);
  if (scene.m_showVertices)
    for (size_t i = 0; i < models.size(); ++i)
      if (ModelIsDrawn(models[i]))
        DrawPointArrays(g_drawCache.Entry(i).Points(models[i], SelectedPointColour(fixed), kPlain, fixed ? 1 : 0));
  glPopAttrib();
}

// The active tool's preview (a primitive, the face under construction, the UV plane) and the
// gizmo, over the models.
void DrawToolOverlays(const CCentigrade& scene) {
  glClear(GL_DEPTH_BUFFER_BIT);
  const ToolMode tool = scene.m_toolMode;
  glPushMatrix();
  if (PrimitiveKindForTool(tool) != PrimitiveKind::None) {
    std::vector<CVector> ends;
    PrimitiveWireframe(scene.m_preview, ends);
    std::vector<float> lines;
    for (const CVector& p : ends) lines.insert(lines.end(), {p.m_x, p.m_y, p.m_z});
    glColor3f(0, 1, 1);
    DrawLines(lines);
  }
  if (IsFaceToolClick(tool)) scene.m_polygon.DrawPolygonInProgress();
  if (IsUVTool(tool)) DrawUVProjectionPlane(scene.m_position, scene.m_rotation, scene.m_scale);
  glPopMatrix();

  const int gizmoList = ShownGizmoList(scene);
  if (gizmoList >= 0 && g_listBase) {
    glPushMatrix();
    MultGizmoMatrix(scene);
    glCallList(g_listBase + gizmoList);
    glPopMatrix();
  }
}

}  // namespace

bool TakeDrawingShortOfMemory() {
  const bool was = g_surfaceRanShortOfMemory;
  g_surfaceRanShortOfMemory = false;
  return was;
}

DrawCache& ViewDrawCache() { return g_drawCache; }

// ---- the frame ----

void CCentigrade::DrawScene() {
  const StackRestorer stacks;
  // Dots and lines keep their look on a dense screen: their sizes are logical pixels.
  g_pixelRatio = PixelRatio(*this);
  glPointSize(kPointSize * g_pixelRatio);
  glLineWidth(kLineWidth * g_pixelRatio);
  ClearBackground();
  glPushMatrix();
  LoadViewMatrices(*this);
  DrawModelFaces(*this);
  DrawGridAndAxes(*this);
  DrawEdgesAndVertices(*this);
  DrawToolOverlays(*this);
  glPopMatrix();

  // The window-pixel overlays of the range and knife tools.
  if (m_toolMode == kStepRangeSelectTool) {
    DrawRubberBand(std::min(m_rubberBand[0], m_rubberBand[2]), std::min(m_rubberBand[1], m_rubberBand[3]),
                   std::max(m_rubberBand[0], m_rubberBand[2]), std::max(m_rubberBand[1], m_rubberBand[3]));
  }
  if (m_toolMode == kStepKnifeDrag) DrawRubberLine(m_knifeLine[0], m_knifeLine[1], m_knifeLine[2], m_knifeLine[3]);
}

namespace {
// Window-pixel overlays drawn with XOR, so drawing one twice erases it; they lie over the scene.
template <typename F>
void XorOverlay(float w, float h, F draw) {
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -1, 1);
  glViewport(-1, -1, static_cast<GLsizei>(w) + 2, static_cast<GLsizei>(h) + 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_COLOR_LOGIC_OP);
  glLogicOp(GL_XOR);
  // Without this the second drawing would fail the depth test against the first one's
  // depth, and the overlay could not erase itself.
  glDisable(GL_DEPTH_TEST);
  glColor3f(0, 1, 1);
  draw(static_cast<int>(h));
  glFlush();
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_COLOR_LOGIC_OP);
  glPopMatrix();
}
}  // namespace

// ---- the polygon tool's face and the UV plane ----

void CModel::DrawPolygonInProgress() const {
  glPushMatrix();
  glColor3f(0, 1, 1);
  glBegin(GL_POINTS);
  for (const CVector& v : m_vertices) Vertex(v);
  glEnd();
  if (!m_faces.empty()) {
    const CFace& face = m_faces[0];
    const int c = face.CornerCount();
    const GLenum mode = c == 2 ? GL_LINES : (c == 3 ? GL_TRIANGLES : (c == 4 ? GL_QUADS : 0));
    if (mode != 0 && HasValidCorners(face)) {
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      glBegin(mode);
      for (int k = 0; k < c; ++k) Vertex(m_vertices[face.m_vertices[k]]);
      glEnd();
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      glColor3f(1, 1, 1);
      glDisable(GL_CULL_FACE);
      if (c >= 3) {
        glBegin(mode);
        for (int k = 0; k < c; ++k) Vertex(m_vertices[face.m_vertices[k]]);
        glEnd();
      }
    }
  }
  glPopMatrix();
}

void DrawUVProjectionPlane(const CVector& p, const CVector& r, const CVector& s) {
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor3f(0, 1, 1);
  glDisable(GL_CULL_FACE);
  glTranslatef(p.m_x, p.m_y, p.m_z);
  glRotatef(r.m_z, 0, 0, 1);
  glRotatef(r.m_y, 0, 1, 0);
  glRotatef(r.m_x, 1, 0, 0);
  glTranslatef(-p.m_x, -p.m_y, -p.m_z);
  const float hx = s.m_x * 0.5f, hz = s.m_z * 0.5f;
  glBegin(GL_QUADS);
  glVertex3f(p.m_x - hx, p.m_y, p.m_z - hz);
  glVertex3f(p.m_x + hx, p.m_y, p.m_z - hz);
  glVertex3f(p.m_x + hx, p.m_y, p.m_z + hz);
  glVertex3f(p.m_x - hx, p.m_y, p.m_z + hz);
  glEnd();
  glEnable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void CCentigrade::DrawRubberBand(int left, int top, int right, int bottom) {
  XorOverlay(m_viewWidth, m_viewHeight, [&](int h) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glRecti(left, h - top, right, h - bottom);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  });
}

void CCentigrade::DrawRubberLine(int x0, int y0, int x1, int y1) {
  XorOverlay(m_viewWidth, m_viewHeight, [&](int h) {
    glBegin(GL_LINES);
    glVertex2i(x0, h - y0);
    glVertex2i(x1, h - y1);
    glEnd();
  });
}
