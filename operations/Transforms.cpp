/*
 * Moves, rotates and scales the vertices that the transforms act on, across the scene's models.
 * Each CModel member passes a per-vertex change to ForSelection, which applies it to every
 * selected or marked vertex of an editable model and counts them. Each CCentigrade member calls
 * the matching CModel member on every model and adds up the counts. Under the primitive or UV
 * tools, moves and typed sets change nothing and return 0, and scales grow m_scale instead.
 * Rotations get their sine and cosine once, from RotationSinCos, and hand the same pair to every
 * model.
 */
#include "operations/Transforms.h"

#include <cmath>

#include "platform/Numbers.h"
#include "platform/Pi.h"

namespace {


// Marked vertices count here as well as selected ones; SetSelected below tests the selection
// alone.
bool IsActedOn(const CVector& v) { return v.m_isSelected || v.m_isMarked; }

// Applies `change` to every selected or marked vertex of an editable model.
template <typename Change>
int ForSelection(CModel& model, Change change) {
  // A model that is not editable returns 0, so it adds nothing to the scene's sum.
  if (!model.IsEditable()) return 0;
  int count = 0;
  for (CVector& v : model.m_vertices) {
    if (!IsActedOn(v)) continue;
    change(v);
    ++count;
  }
  return count;
}

// Writes `value` into the one coordinate that `axis` points to, for selected vertices only. When
// the step has an undo list at `modelIndex`, each old position is pushed with its vertex index
// before it is overwritten. With a null step, nothing is recorded.
int SetSelected(CModel& model, float value, COperation* step, int modelIndex, float CVector::*axis) {
  if (!model.IsEditable()) return 0;
  std::vector<VertexPosition>* undo = nullptr;
  if (step && IsIndex(step->m_undoPositions, modelIndex))
    undo = &step->m_undoPositions[modelIndex];
  int count = 0;
  const int n = static_cast<int>(model.m_vertices.size());
  for (int i = 0; i < n; ++i) {
    CVector& v = model.m_vertices[i];
    if (!v.m_isSelected) continue;
    if (undo) undo->push_back(VertexPosition{i, v.m_x, v.m_y, v.m_z});
    v.*axis = value;
    ++count;
  }
  return count;
}

float RadiansOf(float degrees, int axis) {
  // Z turns the other way (a quotient by -360 is the negated quotient, bit for bit).
  return kestrin::RadiansByTurn(axis == 2 ? -degrees : degrees);
}

}  // namespace

// The angle goes through double for the sine and cosine and is narrowed back to float. One pair
// then serves every vertex of every model.
void RotationSinCos(float degrees, int axis, float& s, float& c) {
  const float r = RadiansOf(degrees, axis);
  s = static_cast<float>(std::sin(static_cast<double>(r)));
  c = static_cast<float>(std::cos(static_cast<double>(r)));
}

CString FormatPivot(const CVector& pivot) { return kestrin::FormatF3(pivot.m_x, pivot.m_y, pivot.m_z); }

// Returns one list per model, with an empty list for a model that is not editable, so that list i
// always belongs to m_models[i].
std::vector<std::vector<VertexPosition>> SelectionPositions(const CCentigrade& scene) {
  std::vector<std::vector<VertexPosition>> positions(scene.m_models.size());
  for (size_t i = 0; i < scene.m_models.size(); ++i) {
    const CModel& model = scene.m_models[i];
    if (!model.IsEditable()) continue;
    for (size_t v = 0; v < model.m_vertices.size(); ++v) {
      const CVector& p = model.m_vertices[v];
      if (IsActedOn(p)) positions[i].push_back(VertexPosition{static_cast<int>(v), p.m_x, p.m_y, p.m_z});
    }
  }
  return positions;
}

// ---- CModel ----

int CModel::TranslateSelected(float dx, float dy, float dz) {
  // Counts every vertex it acts on, even for a zero offset; MoveSelection turns that case into 0.
  return ForSelection(*this, [&](CVector& v) {
    v.m_x += dx;
    v.m_y += dy;
    v.m_z += dz;
  });
}

int CModel::SetSelectedX(float value, COperation* step, int modelIndex) {
  return SetSelected(*this, value, step, modelIndex, &CVector::m_x);
}
int CModel::SetSelectedY(float value, COperation* step, int modelIndex) {
  return SetSelected(*this, value, step, modelIndex, &CVector::m_y);
}
int CModel::SetSelectedZ(float value, COperation* step, int modelIndex) {
  return SetSelected(*this, value, step, modelIndex, &CVector::m_z);
}

// With y and z taken from the pivot, y' = c*y + s*z and z' = c*z - s*y. For example, s = 1 and c =
// 0 move (0, 1, 0) about the origin to (0, 0, -1).
int CModel::RotateSelectedX(float s, float c, const CVector& o) {
  return ForSelection(*this, [&](CVector& v) {
    const float y = v.m_y - o.m_y, z = v.m_z - o.m_z;
    v.m_y = o.m_y + c * y + s * z;
    v.m_z = o.m_z + c * z - s * y;
  });
}

int CModel::RotateSelectedY(float s, float c, const CVector& o) {
  return ForSelection(*this, [&](CVector& v) {
    const float x = v.m_x - o.m_x, z = v.m_z - o.m_z;
    v.m_x = o.m_x + c * x + s * z;
    v.m_z = o.m_z + c * z - s * x;
  });
}

int CModel::RotateSelectedZ(float s, float c, const CVector& o) {
  return ForSelection(*this, [&](CVector& v) {
    const float x = v.m_x - o.m_x, y = v.m_y - o.m_y;
    v.m_x = o.m_x + c * x + s * y;
    v.m_y = o.m_y + c * y - s * x;
  });
}

// Adds k times the distance from `o` to the coordinate, so k is a change of factor: o.x = 1, v.x =
// 3 and kx = 0.5 give 2*0.5 + 3 = 4, and k = 0 leaves the vertex where it is.
int CModel::ScaleSelectedDelta(float kx, float ky, float kz, const CVector& o) {
  return ForSelection(*this, [&](CVector& v) {
    v.m_x = (v.m_x - o.m_x) * kx + v.m_x;
    v.m_y = (v.m_y - o.m_y) * ky + v.m_y;
    v.m_z = (v.m_z - o.m_z) * kz + v.m_z;
  });
}

// Takes an absolute factor about `o`: o.x = 1, v.x = 3 and kx = 2 give 2*2 + 1 = 5.
int CModel::ScaleSelected(float kx, float ky, float kz, const CVector& o) {
  return ForSelection(*this, [&](CVector& v) {
    v.m_x = (v.m_x - o.m_x) * kx + o.m_x;
    v.m_y = (v.m_y - o.m_y) * ky + o.m_y;
    v.m_z = (v.m_z - o.m_z) * kz + o.m_z;
  });
}

int CModel::ScaleSelectedX(float k, const CVector& o) {
  return ForSelection(*this, [&](CVector& v) { v.m_x = (v.m_x - o.m_x) * k + o.m_x; });
}
int CModel::ScaleSelectedY(float k, const CVector& o) {
  return ForSelection(*this, [&](CVector& v) { v.m_y = (v.m_y - o.m_y) * k + o.m_y; });
}
int CModel::ScaleSelectedZ(float k, const CVector& o) {
  return ForSelection(*this, [&](CVector& v) { v.m_z = (v.m_z - o.m_z) * k + o.m_z; });
}

// ---- CCentigrade ----

int CCentigrade::MoveSelection(float dx, float dy, float dz) {
  // The primitive and UV tools leave the mesh alone, so a move returns 0 before touching any
  // vertex.
  if (IsPrimitiveOrUVTool()) return 0;
  int count = 0;
  for (CModel& model : m_models) count += model.TranslateSelected(dx, dy, dz);
  // A zero offset moves nothing, whatever it was applied to.
  return dx == 0 && dy == 0 && dz == 0 ? 0 : count;
}

namespace {

int SetSelection(CCentigrade& scene, float value, COperation* step, int (CModel::*set)(float, COperation*, int)) {
  if (scene.IsPrimitiveOrUVTool()) return 0;
  // The resize keeps any lists already there and adds empty ones, so that every model index that
  // SetSelected checks exists.
  if (step) step->m_undoPositions.resize(scene.m_models.size());
  int count = 0;
  for (size_t i = 0; i < scene.m_models.size(); ++i)
    count += (scene.m_models[i].*set)(value, step, static_cast<int>(i));
  return count;
}

int RotateSelection(CCentigrade& scene, float degrees, int axis, const CVector& pivot,
                    int (CModel::*rotate)(float, float, const CVector&)) {
  float s, c;
  RotationSinCos(degrees, axis, s, c);
  // A copy: the pivot may be the scene's own position.
  const CVector centre = pivot;
  int count = 0;
  for (CModel& model : scene.m_models) count += (model.*rotate)(s, c, centre);
  return count;
}

// Under the primitive or UV tools, k is added to the component of m_scale named by `size`, and 0
// is returned.
int ScaleSelectionAxis(CCentigrade& scene, float k, float CVector::*size, int (CModel::*scale)(float, const CVector&)) {
  if (scene.IsPrimitiveOrUVTool()) {
    scene.m_scale.*size += k;
    return 0;
  }
  // A copy, as in RotateSelection, so that the centre is the same for every model.
  const CVector centre = scene.m_position;
  int count = 0;
  for (CModel& model : scene.m_models) count += (model.*scale)(k, centre);
  return count;
}

}  // namespace

int CCentigrade::SetSelectionX(float value, COperation* step) {
  return SetSelection(*this, value, step, &CModel::SetSelectedX);
}
int CCentigrade::SetSelectionY(float value, COperation* step) {
  return SetSelection(*this, value, step, &CModel::SetSelectedY);
}
int CCentigrade::SetSelectionZ(float value, COperation* step) {
  return SetSelection(*this, value, step, &CModel::SetSelectedZ);
}

// With no pivot given, these turn about m_position; RotateSelection copies it before any model
// changes.
int CCentigrade::RotateSelectionX(float degrees) { return RotateSelectionX(degrees, m_position); }
int CCentigrade::RotateSelectionY(float degrees) { return RotateSelectionY(degrees, m_position); }
int CCentigrade::RotateSelectionZ(float degrees) { return RotateSelectionZ(degrees, m_position); }

int CCentigrade::RotateSelectionX(float degrees, const CVector& pivot) {
  return RotateSelection(*this, degrees, 0, pivot, &CModel::RotateSelectedX);
}
int CCentigrade::RotateSelectionY(float degrees, const CVector& pivot) {
  return RotateSelection(*this, degrees, 1, pivot, &CModel::RotateSelectedY);
}
int CCentigrade::RotateSelectionZ(float degrees, const CVector& pivot) {
  return RotateSelection(*this, degrees, 2, pivot, &CModel::RotateSelectedZ);
}

// Drag deltas are changes of factor, passed to ScaleSelectedDelta. Under the primitive or UV tools
// they grow m_scale instead.
int CCentigrade::ScaleSelectionByDrag(float dx, float dy, float dz) {
  if (IsPrimitiveOrUVTool()) {
    m_scale.m_x += dx;
    m_scale.m_y += dy;
    m_scale.m_z += dz;
    return 0;
  }
  const CVector centre = m_position;
  int count = 0;
  for (CModel& model : m_models) count += model.ScaleSelectedDelta(dx, dy, dz, centre);
  return count;
}

int CCentigrade::ScaleSelectionX(float k) { return ScaleSelectionAxis(*this, k, &CVector::m_x, &CModel::ScaleSelectedX); }
int CCentigrade::ScaleSelectionY(float k) { return ScaleSelectionAxis(*this, k, &CVector::m_y, &CModel::ScaleSelectedY); }
int CCentigrade::ScaleSelectionZ(float k) { return ScaleSelectionAxis(*this, k, &CVector::m_z, &CModel::ScaleSelectedZ); }

// Uses entries 0, 1, 4, 5, 8 and 9 of m_modelview: x = dx*m[0] + dy*m[1], and so on for y and z.
// An identity matrix gives (dx, dy, 0).
CVector CCentigrade::ScreenDeltaToWorld(float dx, float dy) const {
  const float* m = m_modelview;
  return CVector(dx * m[0] + dy * m[1], dx * m[4] + dy * m[5], dx * m[8] + dy * m[9]);
}
