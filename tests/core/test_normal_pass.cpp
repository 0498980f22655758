// The normal pass on faces that no file can bring but an edit in progress might leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Pi.h"
#include "scene/Geometry.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"

using fixtures::ExpectVector;
using fixtures::Face;

TEST(NormalPass, CornersNamingNoVertexGetTheDefaultNormalAndNoListEntry) {
  CModel m = fixtures::TwoQuads();
  // The face normal comes from the first three corners, all in the list; the fourth is not.
  m.m_faces.push_back(Face({1, 4, 3, 6}));   // 6: past the vertex list
  m.m_faces.push_back(Face({1, 4, 3, -1}));  // before it
  m.UpdateNormals();
  ASSERT_EQ(m.m_vertexInfo.size(), 6u);
  EXPECT_EQ(m.m_vertexInfo[1].m_faceIndices, (std::vector<int>{0, 1, 2, 3}));
  for (int f : {2, 3}) {
    const CFace& face = m.m_faces[f];
    ASSERT_EQ(face.m_cornerNormals.size(), 4u);
    ExpectVector(face.GetCornerNormal(3), 0, 0, 1, "outside");
    EXPECT_TRUE(face.m_cornerNormals[3].m_faceIndices.empty());
    EXPECT_EQ(face.m_cornerNormals[0].m_faceIndices.size(), 4u);  // coplanar with both quads
  }
  ExpectVector(m.m_faces[0].GetCornerNormal(1), m.m_faces[0].m_normal.m_x, m.m_faces[0].m_normal.m_y,
               m.m_faces[0].m_normal.m_z, "flat");
}

TEST(NormalPass, AFaceOfMoreThanFourCornersKeepsNoCornerNormals) {
  CModel m;
  m.m_vertices = {CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(2, 0.5f, 0), CVector(1, 0, 0)};
  m.m_faces = {Face({0, 1, 2, 3, 4}), Face({0, 1, 2})};
  m.UpdateNormals();
  // Drawing and export fall back to the face normal for it.
  EXPECT_TRUE(m.m_faces[0].m_cornerNormals.empty());
  EXPECT_EQ(m.m_faces[1].m_cornerNormals.size(), 3u);
  EXPECT_EQ(m.m_vertexInfo[0].m_faceIndices, (std::vector<int>{0, 1}));
}

namespace {

// The normal pass's formula taken word for word, one corner at a time: the faces at the
// corner's vertex in face order (once per corner that names it), its own face always, the
// others if they pass the smoothing test; the sum made unit. With a `tolerance` the faces
// counted must still be the formula's, and each component within it of the formula's.
// Returns the largest difference of a component.
float ExpectTheFormulasNormals(const CModel& m, const char* what, float tolerance = 0) {
  const SmoothingTest smooths(kestrin::RadiansByTurn(m.m_smoothingAngle));
  std::vector<std::vector<int>> facesAt(m.m_vertices.size());
  for (int f = 0; f < static_cast<int>(m.m_faces.size()); ++f)
    if (!m.m_faces[f].m_isRemoved)
      for (int v : m.m_faces[f].m_vertices) facesAt[v].push_back(f);
  int differing = 0;
  float largest = 0;
  for (int i = 0; i < static_cast<int>(m.m_faces.size()); ++i) {
    const CFace& face = m.m_faces[i];
    const CVector& own = face.m_normal;
    for (size_t k = 0; k < face.m_cornerNormals.size(); ++k) {
      float x = 0, y = 0, z = 0;
      size_t count = 0;
      for (int f : facesAt[face.m_vertices[k]]) {
        const CVector& other = m.m_faces[f].m_normal;
        if (f != i && !smooths(other.m_x * own.m_x + other.m_y * own.m_y + other.m_z * own.m_z)) continue;
        x = x + other.m_x, y = y + other.m_y, z = z + other.m_z, ++count;
      }
      const float length = std::sqrt(x * x + y * y + z * z);
      const float scale = 1.0f / length;
      const CVector expected = length != 0.0f ? CVector(x * scale, y * scale, z * scale) : CVector(0, 0, 1);
      const CVector got = face.m_cornerNormals.Normal(k);
      const bool sameCount = face.m_cornerNormals.FaceCount(k) == std::min<size_t>(count, 0xFFFF);
      bool same = std::memcmp(&got.m_x, &expected.m_x, 4) == 0 && std::memcmp(&got.m_y, &expected.m_y, 4) == 0 &&
                  std::memcmp(&got.m_z, &expected.m_z, 4) == 0;
      if (!same && tolerance > 0) {
        const float d = std::max({std::fabs(got.m_x - expected.m_x), std::fabs(got.m_y - expected.m_y),
                                  std::fabs(got.m_z - expected.m_z)});
        largest = std::max(largest, d);
        same = d <= tolerance;
      }
      if (!(same && sameCount) && ++differing <= 3) ADD_FAILURE() << what << ": face " << i << " corner " << k;
    }
  }
  EXPECT_EQ(differing, 0) << what;
  return largest;
}

// `sides` triangles around vertex 0 at height `apex` over a circle of radius 100 (a flat disc
// for 0); the circle's points are slightly uneven, so no two faces have quite the same normal.
CModel Fan(int sides, float apex) {
  CModel m;
  m.m_vertices.emplace_back(0.0f, apex, 0.0f);
  for (int k = 0; k < sides; ++k) {
    const double a = 6.283185307179586 * k / sides;
    const double r = 100 + 0.01 * (k % 7);
    m.m_vertices.emplace_back(static_cast<float>(r * std::cos(a)), 0.0f, static_cast<float>(r * std::sin(a)));
  }
  for (int k = 0; k < sides; ++k) m.m_faces.push_back(Face({0, 1 + (k + 1) % sides, 1 + k}));
  return m;
}

// `sides` triangles from one apex over a circle of radius 100, each reaching an eighth of the
// way round (apex, point k, point k + sides / 8), so every face has a normal of its own and
// each smooths with the faces near it but not with those across; `shared` false gives every
// triangle corners of its own.
CModel SpreadFan(int sides, bool shared) {
  CModel m;
  auto point = [sides](int k) {
    const double a = 6.283185307179586 * (k % sides) / sides;
    return CVector(static_cast<float>(100 * std::cos(a)), 0.0f, static_cast<float>(100 * std::sin(a)));
  };
  const CVector apex(0, 150, 0);
  if (shared) {
    m.m_vertices.push_back(apex);
    for (int k = 0; k < sides; ++k) m.m_vertices.push_back(point(k));
  }
  for (int k = 0; k < sides; ++k) {
    if (shared) {
      m.m_faces.push_back(Face({0, 1 + k, 1 + (k + sides / 8) % sides}));
    } else {
      const int first = static_cast<int>(m.m_vertices.size());
      m.m_vertices.insert(m.m_vertices.end(), {apex, point(k), point(k + sides / 8)});
      m.m_faces.push_back(Face({first, first + 1, first + 2}));
    }
  }
  return m;
}

// The seconds the same faces may take when they crowd one vertex: many times what the pass takes
// on them apart, and a generous floor, for a busy machine.
unsigned DeadlineAfter(CModel apart) {
  const auto start = std::chrono::steady_clock::now();
  apart.UpdateNormals();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<unsigned>(std::max(10.0, std::ceil(100 * seconds)));
}

// A model whose crowded vertex the pass works through, at a smoothing angle.
struct FanCase {
  const char* what;
  CModel model;
  float angle;
};

}  // namespace

TEST(NormalPass, AVertexOfThousandsOfFacesGetsTheFormulasNormals) {
  // The middle of a fan is worked out once per vertex or per normal, not once per corner: the
  // normals must stay those of the formula, bit for bit, whichever way a vertex is done.
  std::vector<FanCase> cases;
  cases.push_back({"flat disc", Fan(3000, 0), 59.5f});
  cases.push_back({"low cone, every pair smoothed", Fan(3000, 10), 59.5f});
  cases.push_back({"steep cone, few pairs smoothed", Fan(2000, 300), 30});
  cases.push_back({"cone, nothing smoothed", Fan(3000, 10), 0});
  cases.push_back({"cone, everything smoothed", Fan(3000, 300), 360});
  CModel same;  // a file naming the same three vertices in every face
  same.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, 1, 0), CVector(0, 0, 1)};
  for (int k = 0; k < 3000; ++k) same.m_faces.push_back(Face(k % 3 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 3, 1}));
  cases.push_back({"the same faces over and over", same, 59.5f});
  CModel twice = Fan(500, 20);  // faces naming the middle twice, and a removed one
  for (int k = 1; k < 100; ++k) twice.m_faces.push_back(Face({0, k, 0}));
  twice.m_faces[7].m_isRemoved = true;
  cases.push_back({"the middle named twice", twice, 59.5f});
  cases.push_back({"the middle named twice, nothing smoothed", twice, 0});
  // Lines at the middle keep the normals they had: zero ones (as a file brings them), which
  // pass against nothing below 90 degrees and against everything finite above, and stored ones
  // that fail against themselves while some faces pass against them.
  CModel lines = Fan(500, 20);
  for (int k = 1; k <= 500; ++k) lines.m_faces.push_back(Face({0, k}));
  lines.m_faces.push_back(Face({0, 0}));  // a line naming the middle twice
  for (size_t f = 500; f < lines.m_faces.size(); f += 7) lines.m_faces[f].m_normal = CVector(-0.0f, 0.0f, -0.0f);
  cases.push_back({"lines with zero normals", lines, 59.5f});
  cases.push_back({"lines with zero normals, wide angle", lines, 120});
  cases.push_back({"lines with zero normals, nothing smoothed", lines, 0});
  CModel stored = lines;
  for (size_t f = 500; f < stored.m_faces.size(); f += 3) stored.m_faces[f].m_normal = CVector(0, 0.7f, 0);
  stored.m_faces[501].m_normal = CVector(0, 0.3f, 0);
  stored.m_faces[502].m_normal = CVector(std::nanf(""), 0, 0);
  cases.push_back({"lines with stored normals", stored, 59.5f});
  for (FanCase& c : cases) {
    c.model.m_smoothingAngle = c.angle;
    c.model.UpdateNormals();
    ExpectTheFormulasNormals(c.model, c.what);
  }
}

// A file of line faces that all share one vertex (each line's normal zero) once took the square
// of their number: 100,000 of them took as long as 20 s, where the same lines on vertices of
// their own took a fiftieth of a second. Shared, they take no longer than many times the lines
// apart (and a generous floor, for a busy machine), and every corner gets (0, 0, 1) from its
// own face alone.
TEST(NormalPass, LinesSharingOneVertexTakeAsLongAsLinesApart) {
  constexpr int kLines = 100000;
  auto lines = [](bool shared) {
    CModel m;
    m.m_vertices.assign(shared ? kLines + 1 : 2 * kLines, CVector(0, 0, 0));
    for (int k = 0; k < kLines; ++k) m.m_faces.push_back(shared ? Face({0, k + 1}) : Face({2 * k, 2 * k + 1}));
    return m;
  };
  const unsigned deadline = DeadlineAfter(lines(false));
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        CModel shared = lines(true);
        shared.UpdateNormals();
        for (const CFace& face : shared.m_faces) {
          for (size_t k = 0; k < 2; ++k) {
            const CVector n = face.m_cornerNormals.Normal(k);
            if (n.m_x != 0 || n.m_y != 0 || n.m_z != 1 || face.m_cornerNormals.FaceCount(k) != 1) return "wrong normal";
          }
        }
        return "";
      },
      deadline);
  EXPECT_EQ(failure, "") << "deadline " << deadline << " s";
}

// Past a budget of exact sums a crowded vertex sums its faces in another order: the faces
// counted at each corner stay the formula's, and the normals differ from the formula's by
// rounding only.
TEST(NormalPass, AVertexPastTheBudgetCountsTheFormulasFacesWithinRounding) {
  std::vector<FanCase> cases;
  cases.push_back({"spread fan", SpreadFan(6000, true), 59.5f});
  cases.push_back({"spread fan, narrow angle", SpreadFan(6000, true), 5});
  cases.push_back({"steep cone", Fan(5000, 300), 30});
  cases.push_back({"low cone", Fan(5000, 2), 0.5f});
  // Lines at the middle with stored normals: zero ones, ones that fail against themselves while
  // faces pass against them, NaN, an infinite one and a huge one.
  CModel stored = Fan(5000, 20);
  for (int k = 1; k <= 3000; ++k) stored.m_faces.push_back(Face({0, k}));
  for (size_t f = 5000; f < stored.m_faces.size(); f += 3) stored.m_faces[f].m_normal = CVector(0, 0.7f, 0);
  for (size_t f = 5001; f < stored.m_faces.size(); f += 3) stored.m_faces[f].m_normal = CVector(0, 0, 0);
  stored.m_faces[5002].m_normal = CVector(std::nanf(""), 0, 0);
  stored.m_faces[5005].m_normal = CVector(0, INFINITY, 0);
  stored.m_faces[5008].m_normal = CVector(0, -3e30f, 1);
  cases.push_back({"lines with stored normals", stored, 59.5f});
  cases.push_back({"lines with stored normals, wide angle", stored, 120});
  for (FanCase& c : cases) {
    c.model.m_smoothingAngle = c.angle;
    c.model.UpdateNormals();
    const float largest = ExpectTheFormulasNormals(c.model, c.what, 3e-5f);
    std::printf("%s: largest difference %g\n", c.what, static_cast<double>(largest));
  }
}

// A fan of 100,000 triangles whose normals all differ once took the square of their number at
// its apex (16 s). Shared, its triangles take no longer than many times the same triangles
// apart (and a generous floor, for a busy machine), and the apex corners count the formula's
// faces.
TEST(NormalPass, AFanOfDistinctNormalsTakesAsLongAsItsTrianglesApart) {
  constexpr int kSides = 100000;
  const unsigned deadline = DeadlineAfter(SpreadFan(kSides, false));
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        CModel shared = SpreadFan(kSides, true);
        shared.UpdateNormals();
        const SmoothingTest smooths(kestrin::RadiansByTurn(shared.m_smoothingAngle));
        for (int i = 0; i < kSides; i += 997) {
          const CVector& own = shared.m_faces[i].m_normal;
          double x = 0, y = 0, z = 0;
          size_t count = 0;
          for (const CFace& other : shared.m_faces) {
            const CVector& n = other.m_normal;
            if (&other != &shared.m_faces[i] && !smooths(n.m_x * own.m_x + n.m_y * own.m_y + n.m_z * own.m_z)) continue;
            x += n.m_x, y += n.m_y, z += n.m_z, ++count;
          }
          const double length = std::sqrt(x * x + y * y + z * z);
          const CVector got = shared.m_faces[i].m_cornerNormals.Normal(0);
          if (shared.m_faces[i].m_cornerNormals.FaceCount(0) != std::min<size_t>(count, 0xFFFF)) return "wrong count";
          if (std::fabs(got.m_x - x / length) > 3e-5 || std::fabs(got.m_y - y / length) > 3e-5 ||
              std::fabs(got.m_z - z / length) > 3e-5) {
            return "wrong normal";
          }
        }
        return "";
      },
      deadline);
  EXPECT_EQ(failure, "") << "deadline " << deadline << " s";
}
