#pragma once
// Large arrays filled once and at once (a frozen surface's records, the view's vertex arrays):
// their fresh memory is asked for in large pages, so that filling them costs a few hundred
// page faults rather than tens of thousands.
#include <cstddef>
#include <vector>

namespace kestrin {

// Advises the kernel that the untouched memory in [begin, end) is best backed by large pages.
// Only whole large pages inside the range are advised; a small range, or a system without
// the facility, is left as it is. Never changes the contents.
void AdviseLargePages(void* begin, void* end);

// Reserves room for `count` elements and advises the part not yet filled.
template <typename T>
void ReserveLarge(std::vector<T>& v, size_t count) {
  v.reserve(count);
  AdviseLargePages(v.data() + v.size(), v.data() + v.capacity());
}

}  // namespace kestrin
