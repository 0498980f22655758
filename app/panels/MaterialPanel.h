#pragma once
// The material panel: the current material's name, a colour swatch, nine values each as an
// edit beside a trackbar, and the texture file. Its rules live in panels::MaterialPanelActions;
// this form only reads and writes its controls.
#include <QFrame>
#include <QSlider>
#include <functional>

#include "app/PropertyView.h"
#include "operations/ModelMaterialPanels.h"

class QLineEdit;

// A trackbar that reports the end of every mouse interaction (a drag or a click on its
// groove) and of every keyboard move, as the value is then final.
class CPanelTrackBar : public QSlider {
  Q_OBJECT

 public:
  explicit CPanelTrackBar(QWidget* parent = nullptr);

 signals:
  void releasedCapture();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

class CMaterialPropertyView final : public CPropertyView {
  Q_OBJECT

 public:
  explicit CMaterialPropertyView(QWidget* parent = nullptr);
  ~CMaterialPropertyView() override;

  // Fills the form from the current material; the frame calls it on every switch to this panel.
  void OnInitialUpdate() override;
  bool ShowsCurrentEntry() const override;
  // The document changed: the swatch is drawn again.
  void OnUpdate();
  // Paints the swatch with the current material's colour.
  void RefreshSwatch();

  // The texture file dialog: returns the chosen path (UTF-8), empty when cancelled. Unset: the
  // frame's file prompt, or a plain file dialog without a frame.
  std::function<QString(QWidget* parent, const QString& filter)> m_textureDialog;

 private:
  void OnValueEdit(panels::MaterialValue value, QLineEdit* field);
  void OnReleasedCapture(panels::MaterialValue value);
  void ShowValueResult(panels::MaterialValue value, const panels::MaterialValueResult& result);
  void OnButtonTexture();
  void OnKillFocusTextureName(QLineEdit* field);

  panels::MaterialPanelActions m_actions;
  QFrame* m_swatch = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_values[panels::kMaterialValueCount] = {};
  CPanelTrackBar* m_trackBars[panels::kMaterialValueCount] = {};
  QLineEdit* m_texture = nullptr;
  // The material the fields were filled from.
  int m_shownIndex = -1;
  CString m_shownName;
};
