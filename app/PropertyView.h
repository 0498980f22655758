#pragma once
// The base of the 25 tool panels of the left column. The frame calls these hooks when it
// shows a panel; a panel overrides the ones it has fields for. The blank panel and the range
// select's panel are plain CPropertyViews (no tool, and a tool without fields).
#include <QWidget>

#include "scene/Panels.h"

class CPropertyView : public QWidget {
  Q_OBJECT

 public:
  explicit CPropertyView(Panel panelIndex, QWidget* parent = nullptr);

  Panel PanelIndex() const { return m_panelIndex; }

  // Sets the panel's fields and radio group as a freshly shown panel has them.
  virtual void OnInitialUpdate() {}
  // Rewrites the centre fields of the rotate and scale panels from the scene.
  virtual void UpdateCenterEdits() {}
  // Rewrite the position, size and division fields of the primitive panels from the scene.
  virtual void UpdatePositionEdits() {}
  virtual void UpdateScaleEdits() {}
  virtual void UpdateDivisionEdits() {}
  // Rewrites the rotation fields of the UV mapping panel from the scene.
  virtual void UpdateRotationEdits() {}
  // After an undo: the radios show the tool the tool mode now is (the panels whose radios
  // choose a tool).
  virtual void FollowToolMode() {}
  // Whether the panel still shows the scene's current entry as it was filled. The model and
  // material panels answer false once the current model or material is another one (or was
  // renamed); the frame then fills them again.
  virtual bool ShowsCurrentEntry() const { return true; }

 private:
  Panel m_panelIndex;
};
