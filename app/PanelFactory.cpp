/*
 * Chooses the class of each pane. CreatePanelView asks CreatePropertyPanel first and falls back to
 * a plain CPropertyView, so every panel gets a view. Each other function builds one fixed class.
 * Here only the 3D view is given an object name; the two lists name themselves in their
 * constructors.
 */
#include "app/PanelFactory.h"

#include "app/DisplayBar.h"
#include "app/KestrinView.h"
#include "app/MaterialList.h"
#include "app/ModelList.h"
#include "app/PropertyView.h"
#include "app/panels/FaceToolPanels.h"
#include "app/panels/MaterialPanel.h"
#include "app/panels/ModelPanel.h"
#include "app/panels/PrimitivePanels.h"
#include "app/panels/SelectPanel.h"
#include "app/panels/TransformPanels.h"
#include "app/panels/UVPanel.h"

// A null from CreatePropertyPanel means the panel has no class of its own, so it gets the plain
// empty CPropertyView.
CPropertyView* CreatePanelView(Panel panel, QWidget* parent) {
  if (CPropertyView* view = CreatePropertyPanel(panel, parent)) return view;
  return new CPropertyView(panel, parent);
}

CPropertyView* CreatePropertyPanel(Panel panelIndex, QWidget* parent) {
  // The face-tool test comes before the switch, so any face-tool panel gets CFaceToolPropertyView
  // whatever case it would otherwise match.
  if (IsFaceToolPanel(panelIndex)) return new CFaceToolPropertyView(panelIndex, parent);
  switch (panelIndex) {
    case kPanelModel: return new CModelPropertyView(parent);
    case kPanelMaterial: return new CMaterialPropertyView(parent);
    case kPanelSelect: return new CSelectPropertyView(parent);
    case kPanelMove: return new CMovePropertyView(parent);
    case kPanelRotate: return new CRotatePropertyView(parent);
    case kPanelScale: return new CScalePropertyView(parent);
    // One form, built from the family's row; each panel keeps the class its frame names.
    case kPanelPlane: return new CPlanePropertyView(parent);
    case kPanelBox: return new CBoxPropertyView(parent);
    case kPanelSphere: return new CBallPropertyView(parent);
    case kPanelCylinder: return new CDiskPropertyView(parent);
    case kPanelCone: return new CConePropertyView(parent);
    case kPanelRing: return new CRingPropertyView(parent);
    case kPanelUVMapping: return new CUVPropertyView(parent);
    // Any other panel gives null, which CreatePanelView turns into the plain panel.
    default: return nullptr;
  }
}

QWidget* CreateDisplayView(QWidget* parent) { return new CDisplayView(parent); }

QWidget* CreateKestrinView(QWidget* parent) {
  auto* view = new CKestrinView(parent);
  view->setObjectName(QStringLiteral("kestrinView"));
  return view;
}

QWidget* CreateModelView(QWidget* parent) { return new CModelView(parent); }

QWidget* CreateMaterialView(QWidget* parent) { return new CMaterialView(parent); }
