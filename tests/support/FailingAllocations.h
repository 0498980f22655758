#pragma once
// Memory running out where a large block is asked for: while a FailLargeAllocations lives,
// every operator new of at least its size throws std::bad_alloc, as it would on a machine
// without that memory. This header replaces the program's global operator new, so a test
// program includes it in exactly one of its files.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace fixtures {

inline std::atomic<std::size_t> g_failAllocationsFrom{0};  // 0: nothing fails

class FailLargeAllocations {
 public:
  explicit FailLargeAllocations(std::size_t bytes) { g_failAllocationsFrom = bytes; }
  ~FailLargeAllocations() { g_failAllocationsFrom = 0; }
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;
};

}  // namespace fixtures

void* operator new(std::size_t size) {
  const std::size_t from = fixtures::g_failAllocationsFrom.load(std::memory_order_relaxed);
  if (from != 0 && size >= from) throw std::bad_alloc();
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
