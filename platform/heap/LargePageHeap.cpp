// Linked only into the executables (the program, the probe, the benchmarks): the allocator that
// replaces malloc reads this setting when it starts, so it takes effect without anything in the
// environment and reaches no child process. It reaches the GL driver's memory too, which the
// large-list hint cannot: on small pages the first frame of a million-quad model spent about a
// third of its time in page faults, most of them in the software renderer's vertex and bin memory.
#include <jemalloc/jemalloc.h>

// thp: huge pages on request for every mapping the allocator makes.
// dirty_decay_ms: freed pages stay for reuse instead of being handed back and faulted in again
// a moment later, the way the renderer frees and takes its buffers within one frame.
// lg_extent_max_active_fit, oversize_threshold: a large freed block is split for smaller requests
// and large blocks share the one heap; otherwise freed memory sat beside new, and the peak of a
// million-quad frame nearly doubled.
const char* malloc_conf =
    "thp:always,metadata_thp:auto,dirty_decay_ms:-1,lg_extent_max_active_fit:20,oversize_threshold:0";
