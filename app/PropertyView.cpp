#include "app/PropertyView.h"

CPropertyView::CPropertyView(int panelIndex, QWidget* parent) : QWidget(parent), m_panelIndex(panelIndex) {
  setObjectName(QStringLiteral("panel%1").arg(panelIndex));
}
