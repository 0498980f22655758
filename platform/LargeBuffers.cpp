#include "platform/LargeBuffers.h"

#include <sys/mman.h>

#include <cstdint>

namespace kestrin {

void AdviseLargePages(void* begin, void* end) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t last = reinterpret_cast<uintptr_t>(end) & ~(kLargePage - 1);
  // The advice is only a hint: where it is refused the memory simply keeps small pages.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)end;
#endif
}

}  // namespace kestrin
