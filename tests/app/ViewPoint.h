// Where the view shows a world point, as a user aiming the mouse at it sees it.
#pragma once

#include <QPoint>
#include <QWidget>
#include <cmath>

#include "scene/Scene.h"
#include "scene/ViewMath.h"

namespace fixtures {

// The point of the view (logical pixels, y downwards) that shows a world point, projected as the
// view draws the global scene.
inline QPoint ToView(const QWidget& view, const CVector& p) {
  const CCentigrade& s = theScene;
  float projection[16], modelview[16], m[16];
  viewmath::ViewProjection(projection, s.m_viewAngle, s.m_viewWidth, s.m_viewHeight);
  viewmath::CameraModelview(s.m_camera, s.m_zoom, modelview);
  viewmath::Multiply(projection, modelview, m);
  float w = 1;
  const CVector c = viewmath::TransformPoint(m, p, &w);
  const double ratio = view.devicePixelRatioF();
  return QPoint(static_cast<int>(std::lround((c.m_x / w + 1) * 0.5 * s.m_viewWidth / ratio)),
                static_cast<int>(std::lround((1 - c.m_y / w) * 0.5 * s.m_viewHeight / ratio)));
}

}  // namespace fixtures
