#pragma once
// Picking without GL: the names the selection pass draws under, which blocks a tool draws,
// the edge numbering, and the reading of the hit records. CCentigrade::ProcessHits (declared
// in scene/Scene.h) is defined in PickHits.cpp; the GL pass is viewport/Picking.cpp.
#include <cstddef>
#include <vector>

#include "scene/Scene.h"

// First name of every hit record: which kind of element was hit.
enum PickBlock : unsigned int {
  PICK_VERTEX = 6912,
  PICK_EDGE = 6913,
  PICK_FACE = 6914,
  PICK_GIZMO = 61440,
};

// The selection buffer's first size, in words. A pass that overflows it is drawn again
// into a buffer of PickBufferBound words.
constexpr std::size_t kSelectionBufferWords = 100000;

// One hit record: three names and its depth (minimum depth × 2^-31).
struct PickHit {
  unsigned int block = 0;
  unsigned int model = 0;
  unsigned int element = 0;
  double depth = 0;
};

// The records of a selection buffer in buffer order. A negative count (overflow) gives none;
// a record running past `words` ends the walk; records with other than three names are
// skipped.
std::vector<PickHit> ReadHitRecords(int count, const unsigned int* buffer, std::size_t words);

// The record the click applies: the nearest of the lowest block that has any hit; of equal
// depths the earlier. Null for no records.
const PickHit* BestHit(const std::vector<PickHit>& hits);

// Which faces can own an edge number. Every live face still consumes its numbers (one for a
// line, three for a triangle, four for a quad).
enum class EdgeOwners { Any, Triangles, TrianglesAndQuads, Quads };

// Number of edge numbers a face owns: 1 for a line, 3 or 4 for a triangle or quad, else 0.
int EdgeNumberCount(const CFace& face);

// Maps an edge number of `model` (counted over its faces that are neither removed nor
// hidden) back to (face, edge). False when the number is out of range or its face is not
// among `owners`.
bool FindEdgeByNumber(const CModel& model, int number, EdgeOwners owners, int& face, int& edge);

// What the selection pass draws for the scene's tool mode and switches (the gizmo: the one the
// view shows, viewport/SceneGL.h).
bool PickDrawsVertices(const CCentigrade& scene);
bool PickDrawsEdges(const CCentigrade& scene);
bool PickDrawsFaces(const CCentigrade& scene);

// Tools that start a drag even when the click hits nothing.
bool DragsWithoutHit(ToolMode toolMode);

// Words enough for one record per element any pass can draw for these models.
std::size_t PickBufferBound(const CCentigrade& scene);

// The refusal of a face-tool corner that repeats an earlier one (UTF-8).
extern const char* const kSameVertexMessage;
