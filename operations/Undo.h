#pragma once
// Undo of work steps: CCentigrade::UndoStep, the selection restore, the face-tool click undo
// and the restores that read the undo data the edits keep in their steps (declared in
// scene/Scene.h and scene/Records.h). Undo.cpp walks a step back and holds the table of which
// family reverts which step; the families' reverts are in Undo<Family>.cpp (see UndoRevert.h).
// Steps come from documents too, so nothing here trusts one: every index is checked and a step
// without the data a revert needs reverts what it can.
#include "scene/Scene.h"

// The three comma-separated numbers of a "%f,%f,%f" text (flags 0). Empty fields count as 0;
// a text of fewer than three fields gives false and leaves `out` alone.
bool TryParseXYZ(const CString& text, CVector& out);

// True while undo is taking back the clicks of a face that had been completed.
extern bool g_undoFaceCommitted;

// For a step recorded before its action (so that the action can write its undo data into
// it): its selection snapshot becomes the selection the action left, which undoing a later
// step gives back. Nothing when the step is not the last one, nor for the steps whose own
// snapshot is the undo data of their revert (cut, show, the diagonal clicks, triangulation).
// For the actions that centre the gizmo inside their own step (the weld, the mirror copies,
// the paste): the step's second text keeps the centre it left and then the one from before,
// so that undo gives back either exactly.
void KeepCentresInStep(const CCentigrade& scene, const CVector& before, COperation* step);

void KeepSelectionLeftByAction(CCentigrade& scene, const COperation* step);
