#pragma once
// The panes of the main window as the frame builds them: the one place where each pane's
// class is chosen, the tool panels of the left column included.
//
// What the frame owes the tool panels:
// - Before a command or a panel switch runs, call panelkit::CommitFocusedField()
//   (app/panels/PanelKit.h): the field being edited acts then, as if it lost focus. A field of a
//   hidden panel never acts, so a switch without it loses the edit.
// - On a switch, call the refresh hooks of CPropertyView as the switching rules say
//   (UpdateCenterEdits for rotate and scale; UpdatePositionEdits, UpdateScaleEdits,
//   UpdateDivisionEdits for the primitives, plane to ring, and OnInitialUpdate for select and
//   plane); the panels run their own initial update once when they are built.
// - panelkit::SetModelListChanged with the model list's refresh: the create buttons call it.
// Recording goes through theStepLog (its current panel is the frame's), the modified flag
// through the host.
#include "scene/Panels.h"

class CPropertyView;
class QWidget;

// The tool panel of one panel: the panel's own class, or the plain empty panel.
CPropertyView* CreatePanelView(Panel panel, QWidget* parent);
// The panels with a class of their own: model, material, select, move, rotate, scale, the six
// primitives, the face tools of the face-tool table and UV mapping; null for the others.
CPropertyView* CreatePropertyPanel(Panel panelIndex, QWidget* parent);
// The display bar above the 3D view (25 px high).
QWidget* CreateDisplayView(QWidget* parent);
// The 3D view.
QWidget* CreateKestrinView(QWidget* parent);
// The model list (right column, top) and the material list (right column, bottom).
QWidget* CreateModelView(QWidget* parent);
QWidget* CreateMaterialView(QWidget* parent);
