#include "app/UndoCommand.h"

#include <QAbstractEventDispatcher>
#include <QAction>

#include "app/MainFrame.h"
#include "app/PropertyView.h"
#include "scene/Document.h"
#include "scene/StepLog.h"

bool CanUndo() { return theScene.m_steps.size() >= 2 && g_fileVersion >= 0.9f; }

void OnEditUndo(CMainFrame& frame) {
  // A field being edited acts first, as before any command; its step is then the one undone.
  frame.CommitFocusedField();
  if (!CanUndo()) {
    UpdateUndoCommand(frame);
    return;
  }
  const Panel panel = theScene.UndoStep();
  frame.SwitchPropertyView(panel);
  // The panel shows the tool the undo left, which is what the next click or drag uses.
  if (CPropertyView* view = frame.PanelView(panel)) view->FollowToolMode();
  theStepLog.TrimToStepCount();
  frame.UpdateAllViews();
  frame.Document().SetModifiedFlag();
  theScene.Render();
  frame.UpdateCommandUI();
}

void UpdateUndoCommand(CMainFrame& frame) {
  if (QAction* action = frame.Action(ID_EDIT_UNDO)) action->setEnabled(CanUndo());
}

void ConnectUndoCommand(CMainFrame& frame) {
  QAction* action = frame.Action(ID_EDIT_UNDO);
  if (!action) return;
  QObject::connect(action, &QAction::triggered, &frame, [&frame] { OnEditUndo(frame); });
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &frame, [&frame] { UpdateUndoCommand(frame); });
  UpdateUndoCommand(frame);
}
