// Linked only into the executables (the program, the probe, the benchmarks): the allocator that
// replaces malloc reads this setting when it starts, so it takes effect without anything in the
// environment and reaches no child process. It reaches the GL driver's memory too, which the
// large-list hint cannot: on small pages the first frame of a million-quad model spent about a
// third of its time in page faults, most of them in the software renderer's vertex and bin memory.
#include <jemalloc/jemalloc.h>

#include <cstdint>
#include <string>

#include "platform/heap/Heap.h"

// thp: huge pages on request for every mapping the allocator makes.
// dirty_decay_ms: freed pages stay for reuse instead of being handed back and faulted in again
// a moment later, the way the renderer frees and takes its buffers within one frame. They are
// handed back on request (kestrin::ReturnFreedMemory) when a document goes.
// lg_extent_max_active_fit, oversize_threshold: a large freed block is split for smaller requests
// and large blocks share the one heap; otherwise freed memory sat beside new, and the peak of a
// million-quad frame nearly doubled.
const char* malloc_conf =
    "thp:always,metadata_thp:auto,dirty_decay_ms:-1,lg_extent_max_active_fit:20,oversize_threshold:0";

namespace {

void PurgeEveryArena() {
  const std::string purge = "arena." + std::to_string(MALLCTL_ARENAS_ALL) + ".purge";
  mallctl(purge.c_str(), nullptr, nullptr, nullptr, 0);
}

size_t AllocatedBytes() {
  // The statistics are a snapshot taken when the epoch advances.
  uint64_t epoch = 1;
  size_t size = sizeof epoch;
  mallctl("epoch", &epoch, &size, &epoch, size);
  size_t allocated = 0;
  size = sizeof allocated;
  if (mallctl("stats.allocated", &allocated, &size, nullptr, 0) != 0) return 0;
  return allocated;
}

[[maybe_unused]] const bool g_installed = (kestrin::InstallHeapControl({&PurgeEveryArena, &AllocatedBytes}), true);

}  // namespace
