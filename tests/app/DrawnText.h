#pragma once
// The texts a widget draws, where it draws them: the widget is rendered onto a device whose
// paint engine keeps every run of text (its characters and its box in the widget's
// coordinates) and draws nothing else. What a user sees of a caption is then known character
// by character, clipped or not, without reading pixels.
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace fixtures {

struct DrawnRun {
  QString text;
  QRectF box;       // from the top of its ascent to the bottom of its descent
  qreal baseline;   // runs of one line share it
};

class TextRecordingEngine : public QPaintEngine {
 public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & QPaintEngine::DirtyTransform) m_transform = state.transform();
  }
  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    runs.push_back({item.text(), m_transform.mapRect(box), m_transform.map(at).y()});
  }
  // Everything else is drawn nowhere.
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawRects(const QRect*, int) override {}
  void drawRects(const QRectF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawEllipse(const QRect&) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}

  std::vector<DrawnRun> runs;

 private:
  QTransform m_transform;
};

// A device of a widget's size and resolution that records the texts painted on it.
class TextRecorder : public QPaintDevice {
 public:
  explicit TextRecorder(const QWidget* widget) : m_widget(widget), m_size(widget->size()) {}
  ~TextRecorder() override = default;

  QPaintEngine* paintEngine() const override { return &m_engine; }
  const std::vector<DrawnRun>& Runs() const { return m_engine.runs; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return m_size.width();
      case PdmHeight:
        return m_size.height();
      case PdmWidthMM:
        return m_widget->widthMM();
      case PdmHeightMM:
        return m_widget->heightMM();
      case PdmNumColors:
        return 0x7fffffff;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmPhysicalDpiX:
        // The widget's resolution, so that fonts are sized as on the screen.
        return m_widget->logicalDpiX();
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return m_widget->logicalDpiY();
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  const QWidget* m_widget;
  QSize m_size;
  mutable TextRecordingEngine m_engine;
};

// The runs of text `widget` draws now, in its coordinates, top to bottom and left to right.
inline std::vector<DrawnRun> DrawnTexts(QWidget* widget) {
  TextRecorder recorder(widget);
  widget->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
  std::vector<DrawnRun> runs = recorder.Runs();
  std::stable_sort(runs.begin(), runs.end(), [](const DrawnRun& a, const DrawnRun& b) {
    return a.baseline != b.baseline ? a.baseline < b.baseline : a.box.left() < b.box.left();
  });
  return runs;
}

}  // namespace fixtures
