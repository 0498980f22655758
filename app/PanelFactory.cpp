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
#include "scene/PrimitiveFamilies.h"

CPropertyView* CreatePanelView(Panel panel, QWidget* parent) {
  if (CPropertyView* view = CreatePropertyPanel(panel, parent)) return view;
  return new CPropertyView(panel, parent);
}

CPropertyView* CreatePropertyPanel(Panel panelIndex, QWidget* parent) {
  if (IsFaceToolPanel(panelIndex)) return new CFaceToolPropertyView(panelIndex, parent);
  // The six primitive panels are one form, built from their family's row.
  if (PrimitiveFamilyOfPanel(panelIndex)) return new CPrimitivePropertyView(panelIndex, parent);
  switch (panelIndex) {
    case kPanelModel: return new CModelPropertyView(parent);
    case kPanelMaterial: return new CMaterialPropertyView(parent);
    case kPanelSelect: return new CSelectPropertyView(parent);
    case kPanelMove: return new CMovePropertyView(parent);
    case kPanelRotate: return new CRotatePropertyView(parent);
    case kPanelScale: return new CScalePropertyView(parent);
    case kPanelUVMapping: return new CUVPropertyView(parent);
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
