#include "app/PanelFactory.h"

#include "app/DisplayBar.h"
#include "app/KestrinView.h"
#include "app/MaterialList.h"
#include "app/ModelList.h"
#include "app/PropertyView.h"
#include "app/panels/PanelFactory.h"

CPropertyView* CreatePanelView(int panel, QWidget* parent) {
  if (CPropertyView* view = CreatePropertyPanel(panel, parent)) return view;
  return new CPropertyView(panel, parent);
}

QWidget* CreateDisplayView(QWidget* parent) { return new CDisplayView(parent); }

QWidget* CreateKestrinView(QWidget* parent) {
  auto* view = new CKestrinView(parent);
  view->setObjectName(QStringLiteral("kestrinView"));
  return view;
}

QWidget* CreateModelView(QWidget* parent) { return new CModelView(parent); }

QWidget* CreateMaterialView(QWidget* parent) { return new CMaterialView(parent); }
