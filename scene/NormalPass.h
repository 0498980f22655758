#pragma once
// The normal pass (CModel::UpdateNormals, declared in Records.h; NormalPass.cpp). Each corner's
// normal is the unit sum of its own face's normal and of the normals of the other faces at its
// vertex that pass the smoothing test against it, in the vertex's face order. Summed a corner
// at a time that costs the square of a vertex's faces, so the pass works in tiers:
//
// - An ordinary vertex (at most kCrowdedFaces faces) is summed a corner at a time: exactly the
//   rule, bit for bit.
// - A crowded vertex is worked out whole, once, before the faces are visited (the sum a corner
//   gets depends on its own face's normal only):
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
// So however the faces crowd their vertices, the pass costs a few times what as many corners
// cost at ordinary vertices, and ordinary models keep the rule's normals exactly.
#include <cstddef>
#include <cstdint>

namespace normal_pass {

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
