#pragma once
// The tool panels built here, by panel index: 1 model, 2 material, 3 select, 5 move, 6 rotate,
// 7 scale, 8 plane, 9 box, 10 sphere, 11 cylinder, 12 cone, 13 ring.
//
// What the frame owes them:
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

// The panel of `panelIndex`, a child of `parent`; null for the indices not built here.
CPropertyView* CreatePropertyPanel(int panelIndex, QWidget* parent);
