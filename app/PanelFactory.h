#pragma once
// The panes of the main window as the frame builds them: the one place where each pane's
// class is chosen, the tool panels of the left column included.
//
// What the frame owes the tool panels:
// - Before a command or a panel switch runs, call panelkit::CommitFocusedField()
//   (app/panels/PanelKit.h): the field being edited acts then, as if it lost focus. A field of a
//   hidden panel never acts, so a switch without it loses the edit.
// - On a switch, call the refresh hooks of CPropertyView as the switching rules say
//   (UpdateCenterEdits for 6 and 7; UpdatePositionEdits, UpdateScaleEdits,
//   UpdateDivisionEdits for 8 to 13, and OnInitialUpdate for 3 and 8); the panels run their
//   own initial update once when they are built.
// - panelkit::SetModelListChanged with the model list's refresh: the create buttons call it.
// Recording goes through theStepLog (its current panel is the frame's), the modified flag
// through the host.
class CPropertyView;
class QWidget;

// The tool panel of one panel index (0..24): the panel's own class, or the plain empty panel.
CPropertyView* CreatePanelView(int panel, QWidget* parent);
// The panels with a class of their own, by panel index: 1 model, 2 material, 3 select, 5 move,
// 6 rotate, 7 scale, 8 plane, 9 box, 10 sphere, 11 cylinder, 12 cone, 13 ring, the face tools
// of the face-tool table and 24 UV; null for the others.
CPropertyView* CreatePropertyPanel(int panelIndex, QWidget* parent);
// The display bar above the 3D view (25 px high).
QWidget* CreateDisplayView(QWidget* parent);
// The 3D view.
QWidget* CreateKestrinView(QWidget* parent);
// The model list (right column, top) and the material list (right column, bottom).
QWidget* CreateModelView(QWidget* parent);
QWidget* CreateMaterialView(QWidget* parent);
