#pragma once
// Indices the scene and the readers hold as signed numbers (a face's corners, a step's lists,
// the current model or material, a file's index arrays) tested against the list they name: a
// negative or past-the-end value names nothing.
#include <cstddef>

template <typename List>
bool IsIndex(const List& items, long long i) {
  return i >= 0 && static_cast<unsigned long long>(i) < items.size();
}
