#pragma once
// The normal pass (CModel::UpdateNormals, declared in Records.h; NormalPass.cpp). Each corner's
// normal is the unit sum of its own face's normal and of the normals of the other faces at its
// vertex that pass the smoothing test against it, in the vertex's face order. Summed a corner
// at a time that costs the square of a vertex's faces, so the pass works in tiers:
//
// - A vertex of at most kOneCornerAtATime faces is summed a corner at a time: exactly the rule,
//   bit for bit.
// - A vertex of up to kCrowdedFaces faces is summed whole: its normals gathered side by side
//   once, then every corner's sum from them (eight at a time in one vectorised walk): exactly
//   the rule, bit for bit, and no budget (at most kCrowdedFaces normals read a corner).
// - A crowded vertex (more faces) is worked out once for each distinct normal, since the sum a
//   corner gets depends on its own face's normal only:
//   1. exact sums, once for the vertex where every pair passes, else once per distinct normal
//      (eight in one vectorised walk over the vertex): bit for bit the rule. Free up to
//      kFewNormals sums a vertex; past that they come out of the pass's exact budget,
//      kExactBase + kExactPerCorner reads for each corner of the model;
//   2. when that is spent, a tree of the vertex's normals: the same faces as the rule, summed in
//      double in another order, so the normal differs by rounding only; budget kTreeBase +
//      kTreePerCorner reads for each corner;
//   3. when both are spent, cells of directions (at most 64 x 64 on each side of a cube): a
//      corner counts the rule's faces but for those whose angle to its own lies within twice a
//      cell's span of the smoothing angle (7 degrees at a vertex of 200,000 faces).
// A normal with a NaN component passes against no face: its corners take their own face alone,
// at once. Whole vertices are summed before the faces are visited, a vertex at a time, and write
// their corners' normals at once (nothing is kept for the whole model). So however the faces
// crowd their vertices, the pass costs a few times what as many corners cost at ordinary
// vertices, and ordinary models keep the rule's normals exactly.
#include <cstddef>
#include <cstdint>

namespace normal_pass {

// A vertex of more faces than this is worked out whole, before the faces are visited.
inline constexpr size_t kOneCornerAtATime = 16;
// A vertex of more faces than this is crowded.
inline constexpr size_t kCrowdedFaces = 64;
// Exact sums a crowded vertex takes without charging the budget.
inline constexpr uint64_t kFewNormals = 64;
// The exact budget: normals read, eight sums at once.
inline constexpr uint64_t kExactBase = uint64_t{1} << 24;
inline constexpr uint64_t kExactPerCorner = 128;
// The tree's budget: boxes and normals read, one sum at a time.
inline constexpr uint64_t kTreeBase = uint64_t{1} << 21;
inline constexpr uint64_t kTreePerCorner = 4;

}  // namespace normal_pass
