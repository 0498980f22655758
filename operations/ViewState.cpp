// The synchronous half of drawing: everything a frame depends on that other code reads
// (the modelview, the preview) is brought up to date here, without GL, so that the tools and
// undo can run it headless; the view then draws (viewport/).
#include <cmath>

#include "operations/PolygonTool.h"
#include "operations/UvProjection.h"
#include "platform/Host.h"
#include "scene/Geometry.h"
#include "scene/Scene.h"
#include "scene/ViewMath.h"

void CCentigrade::Render() {
  viewmath::CameraModelview(m_camera, m_zoom, m_modelview);
  UpdatePrimitivePreview();
  UpdatePointerPlane(*this);
  // The UVs follow the plane at once, on every render while a UV tool is active.
  ApplyPlanarUVForTool(*this);
  kestrin::CurrentHost().RequestRepaint();
}

CVector CCentigrade::GetViewDirection() const {
  float inverse[16];
  if (!InvertMatrix4x4(m_modelview, inverse)) return CVector(0, 0, 1);
  // The saved array is column-major, so the inverse comes back column-major too.
  const CVector& t = m_camera.m_translate;
  const float v[3] = {-t.m_x, -t.m_y, t.m_z};
  float d[3];
  for (int r = 0; r < 3; ++r) d[r] = inverse[r] * v[0] + inverse[4 + r] * v[1] + inverse[8 + r] * v[2];
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length == 0.0f || !std::isfinite(length)) return CVector(0, 0, 1);
  return CVector(d[0] / length, d[1] / length, d[2] / length);
}
