#include "app/PanelFactory.h"

#include <QFrame>
#include <QPalette>

#include "app/KestrinView.h"
#include "app/PropertyView.h"
#include "app/panels/PanelFactory.h"

namespace {
// An empty pane that keeps its place in the layout until its own class is written.
QWidget* Placeholder(QWidget* parent, const char* name, QColor colour) {
  auto* pane = new QFrame(parent);
  pane->setObjectName(QString::fromLatin1(name));
  pane->setFrameShape(QFrame::StyledPanel);
  pane->setAutoFillBackground(true);
  QPalette palette = pane->palette();
  palette.setColor(QPalette::Window, colour);
  pane->setPalette(palette);
  return pane;
}
}  // namespace

CPropertyView* CreatePanelView(int panel, QWidget* parent) {
  if (CPropertyView* view = CreatePropertyPanel(panel, parent)) return view;
  return new CPropertyView(panel, parent);
}

QWidget* CreateDisplayView(QWidget* parent) { return Placeholder(parent, "displayBar", QColor(236, 236, 236)); }

QWidget* CreateKestrinView(QWidget* parent) {
  auto* view = new CKestrinView(parent);
  view->setObjectName(QStringLiteral("kestrinView"));
  return view;
}

QWidget* CreateModelView(QWidget* parent) { return Placeholder(parent, "modelList", Qt::white); }

QWidget* CreateMaterialView(QWidget* parent) { return Placeholder(parent, "materialList", Qt::white); }
