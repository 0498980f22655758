#include "scene/Records.h"

#include <algorithm>
#include <ostream>

#include "image/DibStream.h"

// ---- CFace ----

void CFace::AddVertex(int vertex) {
  m_vertices.push_back(vertex);
  m_edgeSelected.push_back(false);
  m_edgeMarked.push_back(false);
}

void CFace::SetVertices(const std::vector<int>& vertices) {
  m_vertices.clear();
  m_edgeSelected.clear();
  m_edgeMarked.clear();
  for (int v : vertices) AddVertex(v);
}

void CFace::SetAllEdgesSelected(bool value) {
  m_edgeSelected.assign(m_vertices.size(), value);
}

void CFace::SelectIfEdgeSelected() {
  if (m_isRemoved) return;
  if (std::find(m_edgeSelected.begin(), m_edgeSelected.end(), true) == m_edgeSelected.end()) return;
  m_isSelected = true;
  SetAllEdgesSelected(true);
}

void CFace::MarkVertices(std::vector<CVector>& vertices) const {
  if (m_isRemoved) return;
  const int n = CornerCount();
  if (m_isSelected || m_isMarked) {
    for (int v : m_vertices) vertices[v].m_isMarked = true;
  }
  // A line looks at its one edge only; triangles and quads at every edge.
  const int edges = EdgeCount();
  for (int i = 0; i < edges; ++i) {
    const bool selected = i < static_cast<int>(m_edgeSelected.size()) && m_edgeSelected[i];
    const bool marked = i < static_cast<int>(m_edgeMarked.size()) && m_edgeMarked[i];
    if (!selected && !marked) continue;
    vertices[m_vertices[i]].m_isMarked = true;
    vertices[m_vertices[(i + 1) % n]].m_isMarked = true;
  }
}

void CFace::Flip() {
  if (!IsLiveAndVisible()) return;
  const int n = CornerCount();
  std::reverse(m_vertices.begin(), m_vertices.end());
  // UVs and corner normals travel with their corners, so a texture stays where it was.
  if (static_cast<int>(m_uvs.size()) == n) std::reverse(m_uvs.begin(), m_uvs.end());
  if (static_cast<int>(m_cornerNormals.size()) == n) m_cornerNormals.Reverse();
  // Edge j of the flipped face joins old corners n-1-j and n-2-j: old edge (n-2-j) mod n.
  auto moveBits = [n](EdgeBits& bits) {
    if (static_cast<int>(bits.size()) != n || n == 0) return;
    const EdgeBits old = bits;
    for (int j = 0; j < n; ++j) bits[j] = old[((n - 2 - j) % n + n) % n];
  };
  moveBits(m_edgeSelected);
  moveBits(m_edgeMarked);
}

// ---- CModel ----

void CModel::Reset() {
  m_isRemoved = false;
  m_name = "Model1";
  m_vertices.clear();
  m_faces.clear();
  m_vertexInfo.clear();
  m_mirrorAxis = 0;
  m_smoothingAngle = 59.5f;
  m_state = kModelEditable;
  m_subdivisionLevel = 0;
}

void CModel::Append(const CModel& other) {
  const int offset = static_cast<int>(m_vertices.size());
  m_faces.reserve(m_faces.size() + other.m_faces.size());
  for (const CFace& face : other.m_faces) {
    m_faces.push_back(face);
    for (int& v : m_faces.back().m_vertices) v += offset;
  }
  m_vertices.insert(m_vertices.end(), other.m_vertices.begin(), other.m_vertices.end());
}

// ---- CMaterial ----

CMaterial::CMaterial() = default;

CMaterial::CMaterial(const CMaterial& other) : m_name() { *this = other; }

CMaterial::~CMaterial() = default;

namespace {

// The numbers a copy and a move both carry over: the stored values and the derived GL state.
// Names, the image and the texture name are the callers' own business.
void CopyMaterialValues(CMaterial& to, const CMaterial& from) {
  to.m_isRemoved = from.m_isRemoved;
  to.m_red = from.m_red;
  to.m_green = from.m_green;
  to.m_blue = from.m_blue;
  to.m_opacity = from.m_opacity;
  to.m_diffuse = from.m_diffuse;
  to.m_ambient = from.m_ambient;
  to.m_emission = from.m_emission;
  to.m_specular = from.m_specular;
  to.m_power = from.m_power;
  std::copy(std::begin(from.m_glDiffuse), std::end(from.m_glDiffuse), to.m_glDiffuse);
  std::copy(std::begin(from.m_glAmbient), std::end(from.m_glAmbient), to.m_glAmbient);
  std::copy(std::begin(from.m_glSpecular), std::end(from.m_glSpecular), to.m_glSpecular);
  std::copy(std::begin(from.m_glEmission), std::end(from.m_glEmission), to.m_glEmission);
  to.m_glComponents = from.m_glComponents;
  to.m_glFormat = from.m_glFormat;
}

}  // namespace

CMaterial& CMaterial::operator=(const CMaterial& other) {
  if (this == &other) return *this;
  CopyMaterialValues(*this, other);
  m_name = other.m_name;
  m_textureName = other.m_textureName;
  m_alphaPlaneName = other.m_alphaPlaneName;
  m_bumpName = other.m_bumpName;
  // The copy uploads its own texture: a GL name shared by two materials would be deleted under
  // the other one when either is released. The decoded picture never changes, so it is shared.
  m_textureId = 0;
  m_image = other.m_image;
  return *this;
}

CMaterial::CMaterial(CMaterial&& other) noexcept : m_name() { *this = std::move(other); }

CMaterial& CMaterial::operator=(CMaterial&& other) noexcept {
  if (this == &other) return *this;
  CopyMaterialValues(*this, other);
  m_name = std::move(other.m_name);
  m_textureName = std::move(other.m_textureName);
  m_alphaPlaneName = std::move(other.m_alphaPlaneName);
  m_bumpName = std::move(other.m_bumpName);
  m_textureId = std::move(other.m_textureId);
  m_image = std::move(other.m_image);
  return *this;
}

// ---- CAnimation ----

CVector CAnimation::Translate(float dx, float dy, float dz) {
  m_translate.m_x += dx;
  m_translate.m_y += dy;
  m_translate.m_z += dz;
  return m_translate;
}

CVector CAnimation::Rotate(float dx, float dy, float dz) {
  m_rotate.m_x += dx;
  m_rotate.m_y += dy;
  m_rotate.m_z += dz;
  return m_rotate;
}

// ---- panels ----

std::ostream& operator<<(std::ostream& out, Panel panel) { return out << PanelNumber(panel); }
