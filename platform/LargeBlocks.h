#pragma once
// Large lists (the faces and vertices of a million-quad model, the tables of the normal pass, a
// frozen surface's records, the view's vertex arrays) are written once from start to end as
// soon as they are made. Backed by huge pages where the
// system allows it, such a list costs hundreds of page faults instead of tens of thousands.
#include <cstddef>
#include <vector>

namespace kestrin {

// A hint for the block [data, data + bytes): back it with huge pages where it can. The block
// is never read, so fresh memory may be given. Blocks of a few megabytes or less, and systems
// without the feature, are left as they are.
void AdviseLargeBlock(void* data, size_t bytes);

// reserve(), then the hint for the whole capacity.
template <typename T, typename A>
void ReserveLarge(std::vector<T, A>& list, size_t count) {
  list.reserve(count);
  AdviseLargeBlock(list.data(), list.capacity() * sizeof(T));
}

}  // namespace kestrin
