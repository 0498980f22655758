// The normal pass gives exactly the normals it always gave: every face normal, every corner
// normal (bit for bit, flags included), how many faces each corner averaged and every vertex's
// face list, for the real MQO files and for generated meshes at many smoothing angles, the
// exact boundaries among them. The digests in golden/normals.txt were taken from the pass as
// it was first written; set KESTRIN_WRITE_NORMALS_GOLDEN=1 to write them again (only ever on
// purpose, after checking why they changed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "exchange/MqoReader.h"
#include "support/Fixtures.h"
#include "support/TestData.h"

namespace {

const char* const kGoldenPath = KESTRIN_SOURCE_DIR "/tests/core/golden/normals.txt";

// FNV-1a over the bits of everything the normal pass derives.
class Digest {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) m_value = (m_value ^ p[i]) * 0x100000001b3ull;
  }
  void Add(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Add(&bits, 4);
  }
  void Add(uint64_t v) { Add(&v, 8); }
  void Add(const CVector& v) {
    Add(v.m_x);
    Add(v.m_y);
    Add(v.m_z);
    const unsigned char flags[4] = {v.m_isRemoved, v.m_isHidden, v.m_isSelected, v.m_isMarked};
    Add(flags, 4);
  }
  uint64_t Value() const { return m_value; }

 private:
  uint64_t m_value = 0xcbf29ce484222325ull;
};

struct Summary {
  size_t faces = 0, corners = 0;
  uint64_t digest = 0;
};

Summary Summarise(const CModel& model) {
  Digest d;
  Summary s;
  s.faces = model.m_faces.size();
  for (const CFace& face : model.m_faces) {
    d.Add(face.m_normal);
    const size_t n = face.m_cornerNormals.size();
    d.Add(static_cast<uint64_t>(n));
    for (size_t k = 0; k < n; ++k) {
      d.Add(face.GetCornerNormal(static_cast<int>(k)));
      d.Add(static_cast<uint64_t>(face.m_cornerNormals[k].m_faceIndices.size()));
    }
    s.corners += n;
  }
  d.Add(static_cast<uint64_t>(model.m_vertexInfo.size()));
  for (size_t v = 0; v < model.m_vertexInfo.size(); ++v) {
    const auto& faces = model.m_vertexInfo[v].m_faceIndices;
    d.Add(static_cast<uint64_t>(faces.size()));
    for (int f : faces) d.Add(static_cast<uint64_t>(f));
  }
  s.digest = d.Value();
  return s;
}

// A small deterministic generator (no library distribution, whose results may vary).
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed) {}
  uint32_t Next() {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(m_state >> 33);
  }
  // -1..1 in steps of 1/1024
  float Unit() { return static_cast<float>(static_cast<int>(Next() % 2049) - 1024) / 1024.0f; }

 private:
  uint64_t m_state;
};

// Points on a circle from the rational parametrisation, so that no library function decides
// the positions: t in [-1, 1] covers a half circle, mirrored for the other half.
void CirclePoint(int i, int count, float& c, float& s) {
  const int half = count / 2;
  const int j = i % half;
  const float t = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(half);
  c = (1 - t * t) / (1 + t * t);
  s = 2 * t / (1 + t * t);
  if (i >= half) {
    c = -c;
    s = -s;
  }
}

int GridIndex(int i, int j, int columns) { return i * columns + j; }

// A closed quad grid over (ring, around): vertex (i, j) at position(i, j).
CModel ClosedGrid(int rings, int around, const std::function<CVector(int, int)>& position) {
  CModel m;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < around; ++j) m.m_vertices.push_back(position(i, j));
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < around; ++j) {
      const int i1 = (i + 1) % rings, j1 = (j + 1) % around;
      m.m_faces.push_back(fixtures::Face({GridIndex(i, j, around), GridIndex(i1, j, around), GridIndex(i1, j1, around),
                                          GridIndex(i, j1, around)}));
    }
  return m;
}

// A torus whose tube is a polygon with two sharp creases (a flattened profile), so that
// smoothing angles decide which rings are averaged across.
CModel CreasedTorus() {
  const int rings = 24, around = 16;
  return ClosedGrid(rings, around, [&](int i, int j) {
    float ci, si, cj, sj;
    CirclePoint(i, rings, ci, si);
    CirclePoint(j, around, cj, sj);
    // Flatten the tube's top and bottom: creases where the flat parts meet the round ones.
    if (sj > 0.7f) sj = 0.7f;
    if (sj < -0.5f) sj = -0.5f + 0.25f * (sj + 0.5f);
    const float radius = 3.0f + cj;
    return CVector(radius * ci, sj, radius * si);
  });
}

// A sphere made from a subdivided cube, each point scaled onto the unit sphere; its poles and
// seams give corners shared by three faces.
CModel CubeSphere(int k) {
  CModel m;
  std::map<std::tuple<int, int, int>, int> index;
  auto vertex = [&](int x, int y, int z) {
    auto [it, added] = index.try_emplace({x, y, z}, static_cast<int>(m.m_vertices.size()));
    if (added) {
      const float fx = static_cast<float>(2 * x - k), fy = static_cast<float>(2 * y - k),
                  fz = static_cast<float>(2 * z - k);
      const float length = std::sqrt(fx * fx + fy * fy + fz * fz);
      m.m_vertices.emplace_back(fx / length, fy / length, fz / length);
    }
    return it->second;
  };
  // Six sides, each a k x k grid, wound alike.
  for (int side = 0; side < 6; ++side) {
    const int axis = side / 2;
    const int at = side % 2 ? k : 0;
    for (int a = 0; a < k; ++a)
      for (int b = 0; b < k; ++b) {
        auto p = [&](int u, int v) {
          int c[3];
          c[axis] = at;
          c[(axis + 1) % 3] = side % 2 ? u : v;
          c[(axis + 2) % 3] = side % 2 ? v : u;
          return vertex(c[0], c[1], c[2]);
        };
        m.m_faces.push_back(fixtures::Face({p(a, b), p(a + 1, b), p(a + 1, b + 1), p(a, b + 1)}));
      }
  }
  return m;
}

// A rough terrain of triangles and quads with random heights: dihedral angles of every size,
// plus the awkward cases: removed faces and vertices, lines, a face naming a vertex twice,
// faces whose first corners are collinear or coincide.
CModel RoughTerrain(uint64_t seed) {
  Random r(seed);
  const int side = 14;
  CModel m;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x)
      m.m_vertices.emplace_back(static_cast<float>(x), r.Unit() * 1.5f, static_cast<float>(y));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x, b = a + 1, c = a + side + 2, d = a + side + 1;
      if (r.Next() % 3 == 0) {
        m.m_faces.push_back(fixtures::Face({a, d, c}));
        m.m_faces.push_back(fixtures::Face({a, c, b}));
      } else {
        m.m_faces.push_back(fixtures::Face({a, d, c, b}));
      }
    }
  for (size_t f = 0; f < m.m_faces.size(); f += 17) m.m_faces[f].m_isRemoved = true;
  for (size_t v = 5; v < m.m_vertices.size(); v += 29) m.m_vertices[v].m_isRemoved = true;
  m.m_faces.push_back(fixtures::Face({0, 1}));
  m.m_faces.back().m_normal = CVector(0.25f, 0.5f, 0.75f);
  m.m_faces.push_back(fixtures::Face({20, 21, 36, 20}));
  m.m_faces.push_back(fixtures::Face({40, 40, 41}));
  // Collinear first corners (a degenerate normal (0, 0, 1)).
  m.m_vertices.emplace_back(100, 0, 0);
  m.m_vertices.emplace_back(101, 0, 0);
  m.m_vertices.emplace_back(102, 0, 0);
  const int last = static_cast<int>(m.m_vertices.size());
  m.m_faces.push_back(fixtures::Face({last - 3, last - 2, last - 1, 50}));
  return m;
}

// A fan of triangles around one vertex whose neighbours fold by exactly the listed angles
// (built from exact float cosines of a few hinge angles), so that limits fall on the fold.
CModel Hinges() {
  CModel m;
  m.m_vertices.emplace_back(0, 0, 0);
  m.m_vertices.emplace_back(1, 0, 0);
  const float folds[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0.6f, 0.8f}, {0.8f, 0.6f}, {-0.6f, 0.8f}, {0.28f, 0.96f}};
  for (const auto& f : folds) {
    const int base = static_cast<int>(m.m_vertices.size());
    m.m_vertices.emplace_back(0.5f, 1, 0);
    m.m_vertices.emplace_back(0.5f, -f[0], -f[1]);
    m.m_faces.push_back(fixtures::Face({0, 1, base}));
    m.m_faces.push_back(fixtures::Face({1, 0, base + 1}));
  }
  return m;
}

const float kAngles[] = {0.0f,   0.01f, 1.0f,    10.0f, 30.0f,   36.869897f, 45.0f,   53.130102f, 59.5f,  60.0f,
                         73.74f, 89.99f, 90.0f,  90.01f, 120.0f,  143.1301f, 179.9f,  180.0f,   181.0f, 360.0f,
                         -5.0f,  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};

std::string AngleName(float angle) {
  std::ostringstream s;
  s.precision(9);
  s << angle;
  return s.str();
}

using Cases = std::vector<std::pair<std::string, CModel>>;

// The generated cases: each its name and its model with normals computed.
Cases BuiltCases() {
  Cases cases;
  const std::pair<const char*, CModel> meshes[] = {
      {"cube", fixtures::Cube()},        {"cube-sphere", CubeSphere(6)},      {"creased-torus", CreasedTorus()},
      {"terrain-1", RoughTerrain(1)},    {"terrain-2", RoughTerrain(2)},      {"hinges", Hinges()},
  };
  for (const auto& [name, mesh] : meshes) {
    for (float angle : kAngles) {
      CModel m = mesh;
      m.m_smoothingAngle = angle;
      m.UpdateNormals();
      cases.emplace_back(std::string(name) + "@" + AngleName(angle), std::move(m));
    }
  }
  // A pass over a model whose normals were computed before, after an edit removed and moved
  // things: stale lists must not leak into the new ones.
  {
    CModel m = RoughTerrain(3);
    m.UpdateNormals();
    m.m_faces[3].m_isRemoved = true;
    m.m_vertices[30].m_isRemoved = true;
    m.m_vertices[31].m_y += 2.0f;
    m.m_vertices.emplace_back(7, 7, 7);
    m.m_smoothingAngle = 30;
    m.UpdateNormals();
    cases.emplace_back("terrain-3-edited", std::move(m));
  }
  return cases;
}

// Every model of the test data's MQO files at its own smoothing angle, 90 and 180 degrees.
Cases TestDataCases() {
  Cases cases;
  const std::filesystem::path folder = std::filesystem::path(fixtures::TestDataFolder()) / "mqo";
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".mqo") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    CCentigrade scene;
    scene.m_models.clear();
    scene.m_materials.clear();
    if (!ImportMqoFile(scene, path.string()).Succeeded()) continue;
    for (size_t i = 0; i < scene.m_models.size(); ++i) {
      CModel& model = scene.m_models[i];
      const float own = model.m_smoothingAngle;
      std::vector<float> angles = {own};
      for (float other : {90.0f, 180.0f})
        if (other != own) angles.push_back(other);
      for (float angle : angles) {
        CModel m = model;
        m.m_smoothingAngle = angle;
        m.UpdateNormals();
        cases.emplace_back("mqo/" + path.filename().string() + "#" + std::to_string(i) + "@" + AngleName(angle),
                           std::move(m));
      }
    }
  }
  return cases;
}

std::string Line(const CModel& model) {
  const Summary s = Summarise(model);
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(s.digest));
  return std::to_string(s.faces) + ' ' + std::to_string(s.corners) + ' ' + digest;
}

// Writes the record of every case, the test data's included where it is there.
void WriteRecord() {
  std::filesystem::create_directories(std::filesystem::path(kGoldenPath).parent_path());
  std::ofstream out(kGoldenPath, std::ios::binary);
  out << "# case faces corners digest\n";
  Cases cases = BuiltCases();
  if (fixtures::HasTestData())
    for (auto& c : TestDataCases()) cases.push_back(std::move(c));
  for (const auto& [name, model] : cases) out << name << ' ' << Line(model) << '\n';
}

std::map<std::string, std::string> ReadRecord() {
  std::map<std::string, std::string> golden;
  std::ifstream in(kGoldenPath, std::ios::binary);
  EXPECT_TRUE(in) << kGoldenPath;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    golden[line.substr(0, space)] = line.substr(space + 1);
  }
  return golden;
}

}  // namespace

TEST(NormalsGolden, EveryCornerNormalIsTheOneRecorded) {
  if (std::getenv("KESTRIN_WRITE_NORMALS_GOLDEN")) {
    WriteRecord();
    GTEST_SKIP() << "wrote " << kGoldenPath;
  }
  const std::map<std::string, std::string> golden = ReadRecord();
  ASSERT_FALSE(golden.empty());
  for (const auto& [name, model] : BuiltCases()) {
    const auto it = golden.find(name);
    if (it == golden.end()) {
      ADD_FAILURE() << "no record for " << name;
      continue;
    }
    EXPECT_EQ(Line(model), it->second) << name;
  }
}

// A test-data folder may hold files the record does not know: those are left unchecked.
TEST(NormalsGolden, EveryCornerNormalOfTheTestDataIsTheOneRecorded) {
  SKIP_WITHOUT_TEST_DATA();
  if (std::getenv("KESTRIN_WRITE_NORMALS_GOLDEN")) GTEST_SKIP() << "the record is being written";
  const std::map<std::string, std::string> golden = ReadRecord();
  ASSERT_FALSE(golden.empty());
  for (const auto& [name, model] : TestDataCases()) {
    const auto it = golden.find(name);
    if (it == golden.end()) continue;
    EXPECT_EQ(Line(model), it->second) << name;
  }
}
