#pragma once
// Large lists (the faces and vertices of a million-quad model, the tables of the normal pass, a
// frozen surface's records, the view's vertex arrays) are written once from start to end as
// soon as they are made. Backed by huge pages where the
// system allows it, such a list costs hundreds of page faults instead of tens of thousands.
#include <cstddef>
#include <string>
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

// The rest of the heap: the faces of a large model, the renderer's vertex and bin memory, the
// GL driver's threads' arenas. The system backs memory with huge pages only where it is asked
// to (or never), and the C library asks for its heap only when a setting in the environment
// says so at start. Without it, the first frame of a million-quad model spent about a third
// of its time in page faults of 4 KiB pages.
//
// The environment setting that asks for it, given the current one (null for none): empty
// where the current one already decides it either way, so that a user's choice stands and a
// restart happens once at most.
std::string TunablesWithLargePageHeap(const char* current);

// Starts the program again, as it was started, with that setting, where the system has huge
// pages, the setting is not there yet and no address-space limit is set; returns where it
// does not (and the program runs on as it is). Called first thing in main.
void RestartWithLargePageHeap(char** argv);

}  // namespace kestrin
