#include "app/PropertyView.h"

CPropertyView::CPropertyView(Panel panelIndex, QWidget* parent) : QWidget(parent), m_panelIndex(panelIndex) {
  // Named by the number documents store: panel0 to panel24.
  setObjectName(QStringLiteral("panel%1").arg(PanelNumber(panelIndex)));
}
