#pragma once
// The panes of the main window as the frame builds them. Each function is the one place where
// a pane's class is chosen.
class CPropertyView;
class QWidget;

// The tool panel of one panel index (0..24).
CPropertyView* CreatePanelView(int panel, QWidget* parent);
// The display bar above the 3D view (25 px high).
QWidget* CreateDisplayView(QWidget* parent);
// The 3D view.
QWidget* CreateKestrinView(QWidget* parent);
// The model list (right column, top) and the material list (right column, bottom).
QWidget* CreateModelView(QWidget* parent);
QWidget* CreateMaterialView(QWidget* parent);
