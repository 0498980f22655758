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
