/*
 * Routes heap trimming and usage queries through the installed HeapControl hooks, falling back to
 * the C library's malloc_trim and mallinfo2 whenever a hook is null.
 */
#include "platform/heap/Heap.h"

#include <malloc.h>

namespace kestrin {

namespace {
constinit HeapControl g_control;
}  // namespace

void InstallHeapControl(const HeapControl& control) { g_control = control; }

void ReturnFreedMemory() {
  if (g_control.returnFreedMemory)
    g_control.returnFreedMemory();
  else
    malloc_trim(0);
}

size_t HeapBytesInUse() {
  if (g_control.bytesInUse) return g_control.bytesInUse();
  const struct mallinfo2 info = mallinfo2();
  // mallinfo2 counts mmap'd blocks apart from arena allocations, so both are summed.
  return info.uordblks + info.hblkhd;
}

}  // namespace kestrin
