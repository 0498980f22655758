#pragma once
// GL helpers of the view that other GL code (picking, tests, the probe) shares.
#include "scene/Scene.h"

// The six display lists of the current context, in the order they follow its first: axes,
// grid, grey half-axes, move, rotate and scale gizmos.
enum DisplayList { LIST_AXES = 0, LIST_GRID, LIST_GREY_AXES, LIST_MOVE_GIZMO, LIST_ROTATE_GIZMO, LIST_SCALE_GIZMO };

// The light fixed to the eye; call under the identity modelview.
void SetUpLighting();

// The gizmo list the tool mode shows (-1 none).
int GizmoListForTool(ToolMode toolMode);
// The gizmo list the view draws and a click can hit: the tool's, while a selection shows the
// gizmo or a primitive or UV tool holds it; -1 for none.
int ShownGizmoList(const CCentigrade& scene);
// Puts the gizmo's frame on the current matrix, for drawing and picking alike: at the gizmo
// centre, scaled by 60 / zoom so that the handles keep one size on screen at any zoom.
void MultGizmoMatrix(const CCentigrade& scene);

// The view's device pixels per logical pixel (1 when the scene holds no sensible ratio).
float PixelRatio(const CCentigrade& scene);

// The UV projection plane as a cyan outline; the caller pushes and pops the matrix.
void DrawUVProjectionPlane(const CVector& position, const CVector& rotation, const CVector& size);

// The arrays the view keeps for drawing the models, for tests and benchmarks that look at
// what is kept (Clear drops them: the next frame builds them anew).
class DrawCache;
DrawCache& ViewDrawCache();

// Whether a drawing since the last call drew a model's plain faces because its subdivided
// surface did not fit in memory; clears the note. CCentigrade::DrawScene throws
// std::bad_alloc on any other shortage, with the GL stacks as they were.
bool TakeDrawingShortOfMemory();
