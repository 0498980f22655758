/*
 * Builds the six primitive meshes as vertex and face lists in a CModel, without GL.
 * GeneratePrimitive picks a generator by kind. Each generator resets the model and turns the
 * division vector into whole counts through CountsOf and ClampDivision, checked against the kind's
 * DivisionBounds. It then lays out vertices in a fixed row order and adds quads and triangles by
 * index into that order. UpdatePrimitivePreview feeds the tool's position, scale, divisions,
 * orientation and material into m_preview, and PrimitiveWireframe turns any model's live faces
 * into pairs of line ends for drawing.
 */
#include "operations/Primitives.h"

#include <cmath>

#include "platform/Pi.h"
#include "scene/Scene.h"

namespace {

// Sines and cosines in double on the single-precision angle, rounded back to single.
float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }

constexpr float kPi = kestrin::kPiF;
constexpr float kTwoPi = kestrin::kTwoPiF;
constexpr float kHalfPi = kestrin::kPiF / 2;

CVector Point(float x, float y, float z) { return CVector(x, y, z); }

// The corners are stored in argument order, which sets the face's winding.
void AddQuad(CModel& model, int material, int a, int b, int c, int d) {
  CFace face(material);
  face.m_vertices.reserve(4);
  face.AddVertex(a);
  face.AddVertex(b);
  face.AddVertex(c);
  face.AddVertex(d);
  model.m_faces.push_back(std::move(face));
}

void AddTriangle(CModel& model, int material, int a, int b, int c) {
  CFace face(material);
  face.m_vertices.reserve(3);
  face.AddVertex(a);
  face.AddVertex(b);
  face.AddVertex(c);
  model.m_faces.push_back(std::move(face));
}

// The three division counts of a primitive, from the x, y and z of the division vector; each
// generator reads only the ones it needs.
struct Counts {
  int a, b, c;
};

// Each axis is clamped against its own minimum and the shared maximum; for a kind without a family
// the default bounds are minimums of 1 and a maximum of 1, so every count becomes 1.
Counts CountsOf(PrimitiveKind kind, const CVector& divisions) {
  const DivisionBounds bounds = DivisionBoundsOf(kind);
  return {ClampDivision(divisions.m_x, bounds.m_minimum[0], bounds.m_maximum),
          ClampDivision(divisions.m_y, bounds.m_minimum[1], bounds.m_maximum),
          ClampDivision(divisions.m_z, bounds.m_minimum[2], bounds.m_maximum)};
}

}  // namespace

DivisionBounds DivisionBoundsOf(PrimitiveKind kind) {
  const PrimitiveFamily* family = PrimitiveFamilyOfKind(kind);
  if (!family) return {};
  DivisionBounds bounds;
  for (int axis = 0; axis < 3; ++axis) bounds.m_minimum[axis] = family->m_divisionMinimum[axis];
  bounds.m_maximum = family->m_divisionMaximum;
  return bounds;
}

int ClampDivision(float value, int minimum, int maximum) {
  // NaN fails every comparison below, so it is caught first rather than reaching the int
  // conversion. Example with bounds [1, 64]: 3.7 gives 3, positive infinity gives 64, negative
  // infinity gives 1.
  if (std::isnan(value)) return minimum;
  // Clamp as a float first: converting an out-of-range float to int is undefined.
  if (value < static_cast<float>(minimum)) return minimum;
  if (value > static_cast<float>(maximum)) return maximum;
  const int n = static_cast<int>(value);
  // Kept as a floor so that truncation never leaves the result under minimum.
  return n < minimum ? minimum : n;
}

void GeneratePrimitive(CModel& model, PrimitiveKind kind, const CVector& position, const CVector& size,
                       const CVector& divisions, int orientation, int material) {
  // Only the plane reads orientation; None leaves the model as it was, without a Reset.
  switch (kind) {
    case PrimitiveKind::Plane: model.GeneratePlane(position, size, divisions, orientation, material); break;
    case PrimitiveKind::Box: model.GenerateBox(position, size, divisions, material); break;
    case PrimitiveKind::Sphere: model.GenerateSphere(position, size, divisions, material); break;
    case PrimitiveKind::Cylinder: model.GenerateCylinder(position, size, divisions, material); break;
    case PrimitiveKind::Cone: model.GenerateCone(position, size, divisions, material); break;
    case PrimitiveKind::Ring: model.GenerateRing(position, size, divisions, material); break;
    case PrimitiveKind::None: break;
  }
}

void PrimitiveWireframe(const CModel& model, std::vector<CVector>& lineEnds) {
  // The output is cleared first, so it holds only this model's segments. A face of n corners adds
  // 2n points, and its closing edge runs from corner n-1 back to corner 0. Example: the quad
  // 4,5,6,7 gives the segments 4-5, 5-6, 6-7 and 7-4.
  lineEnds.clear();
  for (const CFace& face : LiveFaces(model.m_faces)) {
    const int n = face.CornerCount();
    if (n < 2 || !model.HasValidCorners(face)) continue;
    for (int i = 0; i < n; ++i) {
      const CVector& a = model.m_vertices[face.m_vertices[i]];
      const CVector& b = model.m_vertices[face.m_vertices[(i + 1) % n]];
      // Each end is a new CVector built from the three coordinates alone.
      lineEnds.emplace_back(a.m_x, a.m_y, a.m_z);
      lineEnds.emplace_back(b.m_x, b.m_y, b.m_z);
    }
  }
}

// Rebuilds m_preview from the current tool's kind and the scene's position, scale, divisions,
// plane orientation and material; for a tool that is not a primitive tool it returns false and
// leaves the preview alone.
bool CCentigrade::UpdatePrimitivePreview() {
  const PrimitiveKind kind = PrimitiveKindForTool(m_toolMode);
  if (kind == PrimitiveKind::None) return false;
  GeneratePrimitive(m_preview, kind, m_position, m_scale, m_divisions, m_planeOrientation, m_currentMaterial);
  return true;
}

// ---- generators ----
// Each coordinate is one float expression evaluated in the order written, with no sum regrouped
// or part hoisted: the vertices saved in a document or MQO file are these bits, and building
// the primitive again from the step's parameters (the preview, undo, a later session) must land
// on exactly them. VerticesFollowTheSinglePrecisionFormulas pins a few.

void CModel::GeneratePlane(CVector position, CVector size, CVector divisions, int orientation, int material) {
  Reset();
  const Counts c = CountsOf(PrimitiveKind::Plane, divisions);
  const int nx = c.a, ny = c.b;
  const float px = position.m_x, py = position.m_y, pz = position.m_z;
  const float sx = size.m_x, sy = size.m_y;
  // a and b are the cell sizes. Vertex (j,k) is stored at j*(ny+1)+k. Example: nx=2, ny=1, sx=4
  // gives a=2, six vertices, and a first face of 0,2,3,1.
  const float a = sx / static_cast<float>(nx);
  const float b = sy / static_cast<float>(ny);
  m_vertices.reserve(static_cast<size_t>(nx + 1) * (ny + 1));
  for (int j = 0; j <= nx; ++j) {
    for (int k = 0; k <= ny; ++k) {
      const float ja = static_cast<float>(j) * a;
      const float kb = static_cast<float>(k) * b;
      // Orientation 0 lays the plane in XZ at height py, 1 in XY at depth pz, and any other value
      // in YZ at px; size x spans X, Y or Z respectively, and size y spans the remaining axis.
      switch (orientation) {
        case 0: m_vertices.push_back(Point(px - sx * 0.5f + ja, py, pz - sy * 0.5f + kb)); break;
        case 1: m_vertices.push_back(Point(px - sy * 0.5f + kb, py - sx * 0.5f + ja, pz)); break;
        default: m_vertices.push_back(Point(px, py - sy * 0.5f + kb, pz - sx * 0.5f + ja)); break;
      }
    }
  }
  auto g = [ny](int j, int k) { return j * (ny + 1) + k; };
  m_faces.reserve(static_cast<size_t>(nx) * ny);
  for (int j = 0; j < nx; ++j)
    for (int k = 0; k < ny; ++k) AddQuad(*this, material, g(j, k), g(j + 1, k), g(j + 1, k + 1), g(j, k + 1));
}

void CModel::GenerateBox(CVector position, CVector size, CVector divisions, int material) {
  Reset();
  const Counts c = CountsOf(PrimitiveKind::Box, divisions);
  const int nx = c.a, ny = c.b, nz = c.c;
  const float px = position.m_x, py = position.m_y, pz = position.m_z;
  const float sx = size.m_x, sy = size.m_y, sz = size.m_z;
  const float dx = sx / static_cast<float>(nx), dy = sy / static_cast<float>(ny), dz = sz / static_cast<float>(nz);
  const float xmin = px - sx * 0.5f, xmax = sx * 0.5f + px;
  const float ymin = py - sy * 0.5f, ymax = sy * 0.5f + py;
  const float zmin = pz - sz * 0.5f, zmax = sz * 0.5f + pz;
  auto X = [&](int i) { return xmin + static_cast<float>(i) * dx; };
  auto Y = [&](int j) { return ymin + static_cast<float>(j) * dy; };
  auto Z = [&](int k) { return zmin + static_cast<float>(k) * dz; };

  // The surface lattice's vertex numbers follow from the six passes below, so they are
  // computed instead of stored (a full lattice would be cubic in the division count).
  const int sideX = (ny + 1) * (nz + 1);
  const int sideY = (nx - 1) * (nz + 1);
  const int sideZ = (nx - 1) * (ny - 1);
  // G maps a lattice point on the surface to its vertex number. The x sides own every point with i
  // at 0 or nx, the y sides own the rest with j at 0 or ny, and the z sides own those left over.
  // Example: nx=2, ny=nz=1 gives sideX=4, sideY=2, sideZ=0, twelve vertices, and
  // G(1,1,0)=8+2+0=10.
  auto G = [=](int i, int j, int k) {
    if (i == 0) return j * (nz + 1) + k;
    if (i == nx) return sideX + j * (nz + 1) + k;
    if (j == 0) return 2 * sideX + (i - 1) * (nz + 1) + k;
    if (j == ny) return 2 * sideX + sideY + (i - 1) * (nz + 1) + k;
    if (k == 0) return 2 * sideX + 2 * sideY + (i - 1) * (ny - 1) + (j - 1);
    return 2 * sideX + 2 * sideY + sideZ + (i - 1) * (ny - 1) + (j - 1);
  };

  m_vertices.reserve(static_cast<size_t>(2 * sideX + 2 * sideY + 2 * sideZ));
  // The six passes must keep the order and ranges that G assumes: both x sides j-major, then both
  // y sides with i from 1 to nx-1, then both z sides with i and j interior.
  for (int j = 0; j <= ny; ++j)
    for (int k = 0; k <= nz; ++k) m_vertices.push_back(Point(xmin, Y(j), Z(k)));
  for (int j = 0; j <= ny; ++j)
    for (int k = 0; k <= nz; ++k) m_vertices.push_back(Point(xmax, Y(j), Z(k)));
  for (int i = 1; i < nx; ++i)
    for (int k = 0; k <= nz; ++k) m_vertices.push_back(Point(X(i), ymin, Z(k)));
  for (int i = 1; i < nx; ++i)
    for (int k = 0; k <= nz; ++k) m_vertices.push_back(Point(X(i), ymax, Z(k)));
  for (int i = 1; i < nx; ++i)
    for (int j = 1; j < ny; ++j) m_vertices.push_back(Point(X(i), Y(j), zmin));
  for (int i = 1; i < nx; ++i)
    for (int j = 1; j < ny; ++j) m_vertices.push_back(Point(X(i), Y(j), zmax));

  m_faces.reserve(static_cast<size_t>(2) * (ny * nz + nx * nz + nx * ny));
  // Each loop covers one side of the box; opposite sides list their corners in mirrored order, so
  // their windings are reversed.
  for (int j = 0; j < ny; ++j)
    for (int k = 0; k < nz; ++k)
      AddQuad(*this, material, G(0, j, k), G(0, j + 1, k), G(0, j + 1, k + 1), G(0, j, k + 1));
  for (int j = 0; j < ny; ++j)
    for (int k = 0; k < nz; ++k)
      AddQuad(*this, material, G(nx, j, k), G(nx, j, k + 1), G(nx, j + 1, k + 1), G(nx, j + 1, k));
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k)
      AddQuad(*this, material, G(i, 0, k), G(i, 0, k + 1), G(i + 1, 0, k + 1), G(i + 1, 0, k));
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k)
      AddQuad(*this, material, G(i, ny, k), G(i + 1, ny, k), G(i + 1, ny, k + 1), G(i, ny, k + 1));
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      AddQuad(*this, material, G(i, j, 0), G(i + 1, j, 0), G(i + 1, j + 1, 0), G(i, j + 1, 0));
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      AddQuad(*this, material, G(i, j, nz), G(i, j + 1, nz), G(i + 1, j + 1, nz), G(i + 1, j, nz));
}

void CModel::GenerateSphere(CVector position, CVector size, CVector divisions, int material) {
  Reset();
  const Counts c = CountsOf(PrimitiveKind::Sphere, divisions);
  const int m = c.a, n = c.b;
  // r is half the x size; the y and z sizes are not read.
  const float r = size.m_x * 0.5f;
  m_vertices.reserve(static_cast<size_t>(n + 1) * m);
  // Row i sits at latitude phi, from -pi/2 at i=0 to +pi/2 at i=n, with m points around the Y
  // axis, so each pole row holds m points that coincide up to rounding. Vertex (i,j) is i*m+j.
  for (int i = 0; i <= n; ++i) {
    const float phi = static_cast<float>(i) * kPi / static_cast<float>(n) - kHalfPi;
    const float sinPhi = Sin(phi), cosPhi = Cos(phi);
    for (int j = 0; j < m; ++j) {
      const float theta = static_cast<float>(j) * kTwoPi / static_cast<float>(m);
      const CVector unit(Sin(theta) * cosPhi, sinPhi, Cos(theta) * cosPhi);
      m_vertices.push_back(position + unit * r);
    }
  }
  m_faces.reserve(static_cast<size_t>(n) * m);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      const int jn = (j + 1) % m;
      // The bottom row of faces fans triangles from vertex 0 and the top row fans them to vertex
      // n*m, the first point of the top pole row; every other row is quads. The i==0 test comes
      // first, so with n=1 every face is a bottom triangle.
      if (i == 0)
        AddTriangle(*this, material, 0, m + j, m + jn);
      else if (i == n - 1)
        AddTriangle(*this, material, i * m + j, (i + 1) * m, i * m + jn);
      else
        AddQuad(*this, material, i * m + j, (i + 1) * m + j, (i + 1) * m + jn, i * m + jn);
    }
  }
}

void CModel::GenerateCylinder(CVector position, CVector size, CVector divisions, int material) {
  Reset();
  const Counts c = CountsOf(PrimitiveKind::Cylinder, divisions);
  const int m = c.a, n = c.b;
  const float r = size.m_x * 0.5f;
  const float sy = size.m_y;
  m_vertices.reserve(static_cast<size_t>(n + 1) * m + 2);
  for (int i = 0; i <= n; ++i) {
    // Ring i sits at height i*sy/n - sy/2 relative to position, from -sy/2 at i=0 up to +sy/2 at
    // i=n.
    const float y = static_cast<float>(i) * sy / static_cast<float>(n) - sy * 0.5f;
    for (int j = 0; j < m; ++j) {
      const float theta = static_cast<float>(j) * kTwoPi / static_cast<float>(m);
      m_vertices.push_back(position + CVector(r * Sin(theta), y, r * Cos(theta)));
    }
  }
  // The two cap centres follow the (n+1)*m ring vertices. Example: m=8, n=1 gives ring vertices 0
  // to 15, the bottom centre 16 and the top centre 17.
  const int bottom = (n + 1) * m, top = bottom + 1;
  m_vertices.push_back(position + CVector(0, -0.5f * sy, 0));
  m_vertices.push_back(position + CVector(0, 0.5f * sy, 0));
  m_faces.reserve(static_cast<size_t>(n + 2) * m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const int jn = (j + 1) % m;
      AddQuad(*this, material, i * m + j, (i + 1) * m + j, (i + 1) * m + jn, i * m + jn);
    }
  for (int j = 0; j < m; ++j) AddTriangle(*this, material, bottom, j, (j + 1) % m);
  // The top fan lists its ring corners in the opposite direction to the bottom fan, so the two
  // caps wind opposite ways.
  for (int j = 0; j < m; ++j) AddTriangle(*this, material, top, n * m + (j + 1) % m, n * m + j);
}

void CModel::GenerateCone(CVector position, CVector size, CVector divisions, int material) {
  Reset();
  const Counts c = CountsOf(PrimitiveKind::Cone, divisions);
  const int m = c.a, n = c.b;
  const float sx = size.m_x, sy = size.m_y;
  m_vertices.reserve(static_cast<size_t>(n) * m + 2);
  for (int i = 0; i < n; ++i) {
    // Ring i has radius sx/2*(n-i)/n at height i*sy/n. Example: n=2, sx=2, sy=4 gives radius 1 at
    // y=0 and 0.5 at y=2, with the apex at y=4.
    const float rho = sx * 0.5f * static_cast<float>(n - i) / static_cast<float>(n);
    const float y = static_cast<float>(i) * sy / static_cast<float>(n);
    for (int j = 0; j < m; ++j) {
      const float theta = static_cast<float>(j) * kTwoPi / static_cast<float>(m);
      m_vertices.push_back(position + CVector(rho * Sin(theta), y, rho * Cos(theta)));
    }
  }
  const int base = n * m, apex = base + 1;
  m_vertices.push_back(Point(position.m_x, position.m_y, position.m_z));  // without the argument's flags
  m_vertices.push_back(position + CVector(0, sy, 0));
  m_faces.reserve(static_cast<size_t>(n + 1) * m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const int jn = (j + 1) % m;
      // The last row of rings closes on the apex with triangles instead of quads.
      if (i < n - 1)
        AddQuad(*this, material, i * m + jn, i * m + j, (i + 1) * m + j, (i + 1) * m + jn);
      else
        AddTriangle(*this, material, i * m + jn, i * m + j, apex);
    }
  for (int j = 0; j < m; ++j) AddTriangle(*this, material, base, j, (j + 1) % m);
}

void CModel::GenerateRing(CVector position, CVector size, CVector divisions, int material) {
  Reset();
  const Counts c = CountsOf(PrimitiveKind::Ring, divisions);
  const unsigned M = static_cast<unsigned>(c.a), N = static_cast<unsigned>(c.b);
  // R is half the x size, the distance from the axis to the middle of the tube; sy is the tube's
  // diameter.
  const float R = size.m_x * 0.5f;
  const float sy = size.m_y;
  m_vertices.reserve(static_cast<size_t>(M) * N);
  m_faces.reserve(static_cast<size_t>(M) * N);
  for (unsigned l = 0; l < M; ++l) {
    // The cross-section's turn about +Y, as the GL rotation builds it (degrees to radians in double).
    const float theta = static_cast<float>(l) * 360.0f / static_cast<float>(M);
    const double radians = static_cast<double>(theta) * kestrin::kPi / 180.0;
    const float cosT = static_cast<float>(std::cos(radians));
    const float sinT = static_cast<float>(std::sin(radians));
    for (unsigned u = 0; u < N; ++u) {
      // v starts at pi, so u=0 is the innermost point of each cross-section, at reach R - sy/2.
      // Example: M=4 puts the cross-sections at 0, 90, 180 and 270 degrees.
      const float v = static_cast<float>(u) * kTwoPi / static_cast<float>(N) + kPi;
      const float qx = Cos(v) * sy / 2.0f;
      const float qy = Sin(v) * sy / 2.0f;
      const float reach = R + qx;
      m_vertices.push_back(Point(position.m_x + cosT * reach, position.m_y + qy, position.m_z - sinT * reach));
      // Each quad is added together with its first vertex and can name vertices of the next
      // cross-section before they are pushed; ln wraps to 0 on the last section, which closes the
      // tube. Example: M=4, N=3, l=3, u=2 gives the corners 11, 9, 0, 2.
      const unsigned un = (u + 1) % N, ln = (l + 1) % M;
      AddQuad(*this, material, static_cast<int>(l * N + u), static_cast<int>(l * N + un),
              static_cast<int>(ln * N + un), static_cast<int>(ln * N + u));
    }
  }
}
