#pragma once
// The heap the running executable uses, as far as the rest of the code needs to know it: the
// executables are linked with jemalloc (LargePageHeap.cpp), the tests and sanitizer builds keep
// the C library's heap, and the same code runs under either.
#include <cstddef>

namespace kestrin {

// Hands the memory the heap keeps for reuse back to the system. The executables' heap keeps
// freed pages for good (the renderer frees and takes its buffers within every frame); when a
// document is closed or replaced, what the old one held is given back here.
void ReturnFreedMemory();

// The bytes the heap has handed out and not had back (the benchmarks' memory figures).
size_t HeapBytesInUse();

// How a heap other than the C library's does the two above; installed by that heap's own
// setting when the executable starts.
struct HeapControl {
  void (*returnFreedMemory)() = nullptr;
  size_t (*bytesInUse)() = nullptr;
};
void InstallHeapControl(const HeapControl& control);

}  // namespace kestrin
