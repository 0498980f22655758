#pragma once
// The Undo command (ID_EDIT_UNDO): takes the last work step back and shows the panel of the step
// that is current afterwards.
class CMainFrame;

// Undo is offered with at least two steps (the first is never undone) and a document of
// version 0.9 or later.
bool CanUndo();

// Undoes one step: the panel of the step now current is shown, the step list loses the
// undone lines, every view is updated, the document is marked modified and the scene drawn.
// Nothing when undo is not offered.
void OnEditUndo(CMainFrame& frame);

// Connects the frame's Undo action to the command and keeps it enabled exactly while undo is
// offered: steps are recorded from many places, so the state is refreshed whenever the
// event loop falls idle (and by CMainFrame::UpdateCommandUI).
void ConnectUndoCommand(CMainFrame& frame);
void UpdateUndoCommand(CMainFrame& frame);
