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

CPropertyView* CreatePanelView(int panel, QWidget* parent) {
  if (CPropertyView* view = CreatePropertyPanel(panel, parent)) return view;
  return new CPropertyView(panel, parent);
}

CPropertyView* CreatePropertyPanel(int panelIndex, QWidget* parent) {
  if (IsFaceToolPanel(panelIndex)) return new CFaceToolPropertyView(panelIndex, parent);
  switch (panelIndex) {
    case 1: return new CModelPropertyView(parent);
    case 2: return new CMaterialPropertyView(parent);
    case 3: return new CSelectPropertyView(parent);
    case 5: return new CMovePropertyView(parent);
    case 6: return new CRotatePropertyView(parent);
    case 7: return new CScalePropertyView(parent);
    case 8: return new CPlanePropertyView(parent);
    case 9: return new CBoxPropertyView(parent);
    case 10: return new CBallPropertyView(parent);
    case 11: return new CDiskPropertyView(parent);
    case 12: return new CConePropertyView(parent);
    case 13: return new CRingPropertyView(parent);
    case 24: return new CUVPropertyView(parent);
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
