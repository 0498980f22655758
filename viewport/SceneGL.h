#pragma once
// GL helpers of the view that other GL code (picking, tests, the probe) shares.
#include "scene/Scene.h"

// The first of the six display lists of the current context (axes, grid, grey half-axes,
// move, rotate and scale gizmos), 0 before CreateGLContext.
unsigned int DisplayListBase();
enum DisplayList { LIST_AXES = 0, LIST_GRID, LIST_GREY_AXES, LIST_MOVE_GIZMO, LIST_ROTATE_GIZMO, LIST_SCALE_GIZMO };

// The light fixed to the eye; call under the identity modelview.
void SetUpLighting();

// The gizmo list the tool mode shows (-1 none).
int GizmoListForTool(int toolMode);

// Applies the camera rotation (about X, then Y, then Z) to the current GL matrix.
void ApplyGLRotation(const CVector& degrees);

// The view's device pixels per logical pixel (1 when the scene holds no sensible ratio).
float PixelRatio(const CCentigrade& scene);

// The UV projection plane as a cyan outline; the caller pushes and pops the matrix.
void DrawUVProjectionPlane(const CVector& position, const CVector& rotation, const CVector& size);

// Draws the subdivided surface of `model` with 1..3 refinement steps; throws std::bad_alloc
// (with the GL state as it was) when there is no memory for it.
void DrawSubdivisionSurface(int refinement, const CModel& model, std::vector<CMaterial>& materials);

// Drops the arrays the view keeps for drawing the models; the next frame builds them anew.
void ClearDrawCache();
// Those arrays, for tests and benchmarks that look at what is kept.
class DrawCache;
DrawCache& ViewDrawCache();

// Whether a drawing since the last call drew a model's plain faces because its subdivided
// surface did not fit in memory; clears the note. CCentigrade::DrawScene throws
// std::bad_alloc on any other shortage, with the GL stacks as they were.
bool TakeDrawingShortOfMemory();
