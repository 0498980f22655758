#include "platform/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>

namespace kestrin {

void AdviseLargeBlock(void* data, size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (!data || bytes < 4 * kHugePage) return;
#ifdef MADV_HUGEPAGE
  // Only the huge pages that lie wholly inside the block.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace kestrin

