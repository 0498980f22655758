// The normal pass on faces that no file can bring but an edit in progress might leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/Pi.h"
#include "scene/Geometry.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/MemoryLimit.h"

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

// The seconds the same faces may take when they crowd one vertex: a hundred times what the pass
// takes on them apart, and at least ten, for a busy machine.
unsigned DeadlineAfter(CModel apart) {
  const auto start = std::chrono::steady_clock::now();
  apart.UpdateNormals();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<unsigned>(std::max(10.0, std::ceil(100 * seconds)));
}

// `crowded` vertices each shared by `faces` triangles whose other two corners are their own and
// lie anywhere near it, so that no two normals at a crowded vertex are alike; the triangles in
// random order.
CModel CrowdedVertices(int crowded, int faces) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> near(-10, 10);
  CModel m;
  for (int c = 0; c < crowded; ++c) m.m_vertices.emplace_back(near(random) * 10, near(random) * 10, near(random) * 10);
  for (int c = 0; c < crowded; ++c) {
    for (int t = 0; t < faces; ++t) {
      const int first = static_cast<int>(m.m_vertices.size());
      for (int k = 0; k < 2; ++k) {
        const CVector& middle = m.m_vertices[c];
        m.m_vertices.emplace_back(middle.m_x + near(random), middle.m_y + near(random), middle.m_z + near(random));
      }
      m.m_faces.push_back(Face({c, first, first + 1}));
    }
  }
  std::shuffle(m.m_faces.begin(), m.m_faces.end(), random);
  return m;
}

// The sanitizer build is not optimised: there the vertex sums' vector code runs several times
// slower beside the plain code of an ordinary mesh than it does in a build a user runs.
constexpr double kUnoptimisedSlack = fixtures::kUnderAddressSanitizer ? 4 : 1;
// Timings are taken side by side this many times (once where the build is slow).
constexpr int kRounds = fixtures::kUnderAddressSanitizer ? 1 : 2;

// The fastest of a few passes over `m`, in seconds.
double FastestPass(CModel& m) {
  double fastest = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    m.UpdateNormals();
    fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return fastest;
}

// Past every budget of the pass, the corners at vertex 0 of `m` (every `step`th face there)
// against the formula in double: the faces counted may differ from the formula's only by faces
// whose angle to the corner's own lies within `bandDegrees` of the smoothing angle, and the
// normal by at most `maxDegrees`. Empty when they hold, else what failed.
std::string DiffersOnlyNearTheAngle(const CModel& m, int step, double bandDegrees, double maxDegrees) {
  const SmoothingTest smooths(kestrin::RadiansByTurn(m.m_smoothingAngle));
  const double kDegree = 3.14159265358979 / 180;
  const double limit = m.m_smoothingAngle * kDegree, band = bandDegrees * kDegree;
  const FaceIndexList faces = m.m_vertexInfo.Faces(0);
  double widest = 0;
  for (size_t j = 0; j < faces.size(); j += static_cast<size_t>(step)) {
    const int i = faces[j];
    const CFace& face = m.m_faces[i];
    const CVector& own = face.m_normal;
    size_t count = 0, near = 0;
    double x = 0, y = 0, z = 0;
    for (int f : faces) {
      const CVector& n = m.m_faces[f].m_normal;
      const float dot = n.m_x * own.m_x + n.m_y * own.m_y + n.m_z * own.m_z;
      near += std::fabs(std::acos(std::clamp<double>(dot, -1, 1)) - limit) <= band;
      if (f != i && !smooths(dot)) continue;
      x += n.m_x, y += n.m_y, z += n.m_z, ++count;
    }
    const size_t k = static_cast<size_t>(std::find(face.m_vertices.begin(), face.m_vertices.end(), 0) -
                                         face.m_vertices.begin());
    const size_t got = face.m_cornerNormals.FaceCount(k);
    count = std::min<size_t>(count, 0xFFFF);  // what a corner keeps
    if (std::max(got, count) - std::min(got, count) > near)
      return "face " + std::to_string(i) + " counts " + std::to_string(got) + " of the formula's " +
             std::to_string(count) + ", " + std::to_string(near) + " near the angle";
    const double length = std::sqrt(x * x + y * y + z * z);
    const CVector n = face.m_cornerNormals.Normal(k);
    const double cosine = (n.m_x * x + n.m_y * y + n.m_z * z) / length;
    widest = std::max(widest, std::acos(std::min(1.0, cosine)) / kDegree);
  }
  std::printf("smoothing %g degrees: widest normal difference %.2f degrees\n", m.m_smoothingAngle, widest);
  return widest <= maxDegrees ? "" : "normals " + std::to_string(widest) + " degrees apart";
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
// their own took a fiftieth of a second. Shared, they finish within a hundred times the lines
// apart (or ten seconds, for a busy machine, whichever is longer: the square of their number
// would take far more), and every corner gets (0, 0, 1) from its own face alone.
TEST(NormalPass, LinesSharingOneVertexFinishWithinAHundredTimesLinesApart) {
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
// its apex (16 s). Shared, its triangles finish within a hundred times the same triangles apart
// (or ten seconds, whichever is longer: a guard against the square; the tests below hold the
// pass to a few times), and the apex corners count the formula's faces but for those near the
// smoothing angle.
TEST(NormalPass, AFanOfDistinctNormalsFinishesWithinAHundredTimesItsTrianglesApart) {
  constexpr int kSides = 100000;
  const unsigned deadline = DeadlineAfter(SpreadFan(kSides, false));
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        CModel shared = SpreadFan(kSides, true);
        shared.UpdateNormals();
        return DiffersOnlyNearTheAngle(shared, 997, 8, 5);
      },
      deadline);
  EXPECT_EQ(failure, "") << "deadline " << deadline << " s";
}

// Vertices shared by two thousand triangles each, every normal its own and the triangles in
// random order, once took fifty to a hundred times what a grid of as many corners in random order
// takes (each vertex was summed exactly, a corner at a time, reading normals scattered over the
// whole model). The whole pass now spends a bounded share on exact sums; its crowded vertices take
// about six times the grid (fifteen leaves room for a busy machine).
TEST(NormalPass, CrowdedVerticesInAnyOrderTakeAFewTimesAGridOfAsManyCorners) {
  CModel crowded = CrowdedVertices(125, 2048);
  CModel grid = fixtures::Grid(439, 439);
  std::mt19937 random(3);
  std::shuffle(grid.m_faces.begin(), grid.m_faces.end(), random);
  ASSERT_NEAR(4.0 * grid.m_faces.size(), 3.0 * crowded.m_faces.size(), 5000.0);  // as many corners
  double gridSeconds = 1e9, crowdedSeconds = 1e9;
  for (int round = 0; round < kRounds; ++round) {  // side by side, so that a busy moment falls on both
    gridSeconds = std::min(gridSeconds, FastestPass(grid));
    crowdedSeconds = std::min(crowdedSeconds, FastestPass(crowded));
  }
  std::printf("grid %.3f s, crowded %.3f s\n", gridSeconds, crowdedSeconds);
  EXPECT_LT(crowdedSeconds, 15 * kUnoptimisedSlack * gridSeconds);
  // What the pass works out beforehand stays a small share of the model: 256 MiB more address
  // space than the process has is room for several times its sums.
  if (fixtures::kAddressSpaceLimitWorks) {
    const uint64_t limit = static_cast<uint64_t>(fixtures::AddressSpaceKb()) * 1024 + (uint64_t{256} << 20);
    const std::string failure = fixtures::RunInChild(
        [&]() -> std::string {
          crowded.UpdateNormals();
          return crowded.m_faces[0].m_cornerNormals.size() == 3 ? "" : "no corner normals";
        },
        120, limit);
    EXPECT_EQ(failure, "");
  }
}

// One vertex of 200,000 triangles whose normals spread over every direction once took a
// thousand times the same triangles apart (each corner read a tree of them all, near the edge of
// the smoothing test everywhere). Past every budget of the pass its faces are grouped by
// direction: it takes about seven times the triangles apart (fifteen leaves room for a busy
// machine), every corner counts the formula's faces but for those near the smoothing angle, and
// its normal stays within a few degrees of the formula's.
TEST(NormalPass, AVertexPastEveryBudgetCountsTheFormulasFacesButThoseNearTheAngle) {
  CModel shared = CrowdedVertices(1, 200000);
  CModel apart = shared;
  for (CFace& face : apart.m_faces) {  // each triangle's middle a vertex of its own
    face.m_vertices[0] = static_cast<int>(apart.m_vertices.size());
    apart.m_vertices.push_back(apart.m_vertices[0]);
  }
  double apartSeconds = 1e9, sharedSeconds = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    apartSeconds = std::min(apartSeconds, FastestPass(apart));
    sharedSeconds = std::min(sharedSeconds, FastestPass(shared));
  }
  std::printf("apart %.3f s, shared %.3f s\n", apartSeconds, sharedSeconds);
  EXPECT_LT(sharedSeconds, 15 * kUnoptimisedSlack * apartSeconds);

  for (const float angle : {59.5f, 20.0f, 120.0f}) {
    shared.m_smoothingAngle = angle;
    shared.UpdateNormals();
    EXPECT_EQ(DiffersOnlyNearTheAngle(shared, 4999, 8, 5), "") << angle << " degrees";
  }
}

namespace {

// The float with the bits `bits` (a NaN of a chosen payload and sign, say).
float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// `n` lines from vertex 0, each to a vertex of its own, with stored normal `normal(k)` (a line
// keeps the normal its file gives it).
template <typename Normal>
CModel LinesAtOneVertex(int n, Normal normal) {
  CModel m;
  m.m_vertices.emplace_back(0.0f, 0.0f, 0.0f);
  for (int k = 0; k < n; ++k) {
    m.m_vertices.emplace_back(static_cast<float>(k % 1000), static_cast<float>(k / 1000), 1.0f);
    m.m_faces.push_back(Face({0, k + 1}));
    m.m_faces.back().m_normal = normal(k);
  }
  return m;
}

// A unit normal of its own for each k, spread over every direction.
CVector SpreadNormal(int k) {
  const double z = 1 - 2 * (k + 0.5) / 100003.0, a = 2.399963229728653 * k;  // the golden angle
  const double r = std::sqrt(1 - z * z);
  return CVector(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), static_cast<float>(z));
}

// A NaN with payload `k` (never zero), quiet or signalling, either sign.
float NaNNumber(int k) {
  const uint32_t sign = (k & 1) ? 0x80000000u : 0;
  const uint32_t quiet = (k & 2) ? 0x00400000u : 0;
  return FromBits(sign | 0x7F800000u | quiet | (1 + static_cast<uint32_t>(k) % 0x3FFFFFu));
}

}  // namespace

// A normal with a NaN component passes the smoothing test against no face, not even another
// NaN: each corner of such a face takes its own face alone. Each distinct NaN once read the
// whole vertex, outside every budget: a fan of 200,000 triangles whose rim corners were NaN of
// distinct bits took 35 s, where its finite self took under a second. Now NaN and infinite
// normals, of every sign and payload, cost no more than a few times the same vertex with finite
// normals (fifteen leaves room for a busy machine), and the corners keep the formula's normals.
TEST(NormalPass, NonFiniteNormalsAtACrowdedVertexCostWhatFiniteOnesDo) {
  constexpr int kFaces = 100000;
  struct Case {
    const char* what;
    CModel model, finite;  // the shape, and the same shape with finite numbers
    float angle;
  };
  std::vector<Case> cases;
  {
    CModel nan = Fan(kFaces, 300);
    for (size_t v = 1; v < nan.m_vertices.size(); ++v) nan.m_vertices[v].m_x = NaNNumber(static_cast<int>(v));
    cases.push_back({"a fan whose rim corners are NaN", nan, Fan(kFaces, 300), 30});
  }
  const CModel finiteLines = LinesAtOneVertex(kFaces, SpreadNormal);
  cases.push_back({"lines with NaN normals", LinesAtOneVertex(kFaces, [](int k) {
                     return CVector(NaNNumber(k), NaNNumber(k + 7), NaNNumber(k + 13));
                   }), finiteLines, 59.5f});
  cases.push_back({"lines with one NaN component", LinesAtOneVertex(kFaces, [](int k) {
                     const CVector n = SpreadNormal(k);
                     return k % 3 == 0   ? CVector(NaNNumber(k), n.m_y, -0.0f)
                            : k % 3 == 1 ? CVector(-0.0f, NaNNumber(k), n.m_z)
                                         : CVector(n.m_x, 0.0f, NaNNumber(k));
                   }), finiteLines, 59.5f});
  cases.push_back({"lines with infinite normals", LinesAtOneVertex(kFaces, [](int k) {
                     const CVector n = SpreadNormal(k);
                     const float inf = (k & 1) ? -INFINITY : INFINITY;
                     return k % 3 == 0 ? CVector(inf, n.m_y, -0.0f) : CVector(n.m_x, -inf, n.m_z);
                   }), finiteLines, 59.5f});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.model.m_smoothingAngle = c.finite.m_smoothingAngle = c.angle;
    double finiteSeconds = 1e9, seconds = 1e9;
    for (int round = 0; round < kRounds; ++round) {  // side by side, so that a busy moment falls on both
      finiteSeconds = std::min(finiteSeconds, FastestPass(c.finite));
      const auto start = std::chrono::steady_clock::now();
      c.model.UpdateNormals();
      seconds = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%s: finite %.3f s, as given %.3f s\n", c.what, finiteSeconds, seconds);
    EXPECT_LT(seconds, 15 * kUnoptimisedSlack * finiteSeconds);
    // A corner whose face's normal has a NaN component counts its own face alone.
    size_t wrong = 0;
    for (const CFace& face : c.model.m_faces) {
      const CVector& n = face.m_normal;
      if (!(std::isnan(n.m_x) || std::isnan(n.m_y) || std::isnan(n.m_z))) continue;
      for (size_t k = 0; k < face.m_cornerNormals.size(); ++k) wrong += face.m_cornerNormals.FaceCount(k) != 1;
    }
    EXPECT_EQ(wrong, 0u);
  }

  // Within the exact budget, every kind of number mixed at one vertex keeps the formula's
  // normals bit for bit.
  CModel mixed = Fan(2000, 20);
  for (int k = 1; k <= 2000; ++k) mixed.m_faces.push_back(Face({0, k}));
  for (size_t f = 2000; f < mixed.m_faces.size(); ++f) {
    const int k = static_cast<int>(f);
    const CVector n = SpreadNormal(k);
    const float inf = (k & 1) ? -INFINITY : INFINITY;
    const CVector kinds[] = {CVector(NaNNumber(k), n.m_y, n.m_z), CVector(inf, n.m_y, -0.0f),
                             CVector(-0.0f, -0.0f, -0.0f), n, CVector(n.m_x, NaNNumber(k), inf)};
    mixed.m_faces[f].m_normal = kinds[f % 5];
  }
  for (const float angle : {0.0f, 59.5f, 120.0f, 360.0f}) {
    mixed.m_smoothingAngle = angle;
    mixed.UpdateNormals();
    ExpectTheFormulasNormals(mixed, "every kind of number");
  }
}

// Vertices of a few dozen faces, every normal its own and the faces in random order, were summed
// a corner at a time: each corner read all the vertex's normals from wherever their faces lay in
// the model, so vertices of 64 triangles took two and a half times a grid of as many corners in
// random order (four times, the whole open of 100,000 such vertices included). Such vertices are
// now summed whole, from their normals gathered once: they take about what the grid takes (twice
// leaves room for a busy machine), with the formula's normals bit for bit at every size.
TEST(NormalPass, VerticesOfAFewDozenFacesTakeAboutWhatAGridOfAsManyCornersTakes) {
  for (const int faces : {9, 16, 17, 40, 64, 65}) {
    CModel few = CrowdedVertices(200, faces);
    for (const float angle : {0.0f, 59.5f, 180.0f}) {
      few.m_smoothingAngle = angle;
      few.UpdateNormals();
      ExpectTheFormulasNormals(few, ("vertices of " + std::to_string(faces) + " faces").c_str());
    }
  }
  // Large enough that the model's normals are far from the processor's caches (under the
  // sanitizer, whose checks outweigh the caches, a quarter of it keeps the run short).
  const int side = fixtures::kUnderAddressSanitizer ? 500 : 1000;
  CModel grid = fixtures::Grid(side, side);
  std::mt19937 random(3);
  std::shuffle(grid.m_faces.begin(), grid.m_faces.end(), random);
  CModel crowded = CrowdedVertices(4 * side * side / 3 / 64, 64);
  ASSERT_NEAR(4.0 * grid.m_faces.size(), 3.0 * crowded.m_faces.size(), 200.0);  // as many corners
  double gridSeconds = 1e9, crowdedSeconds = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    gridSeconds = std::min(gridSeconds, FastestPass(grid));
    crowdedSeconds = std::min(crowdedSeconds, FastestPass(crowded));
  }
  std::printf("grid %.3f s, vertices of 64 faces %.3f s\n", gridSeconds, crowdedSeconds);
  EXPECT_LT(crowdedSeconds, 2 * kUnoptimisedSlack * gridSeconds);
}
