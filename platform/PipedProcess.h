#pragma once
// Work the program does not trust itself with runs in a process of its own: whatever the work
// does, only that process ends. Here is the cap on such a process's address space.
#include <cstdint>

namespace kestrin {

// Whether a cap on the address space can hold: the address sanitizer reserves its shadow
// memory up front, far beyond any cap.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimitWorks = false;
#else
constexpr bool kAddressSpaceLimitWorks = true;
#endif
#else
constexpr bool kAddressSpaceLimitWorks = true;
#endif

// Caps this process's address space at `bytes`; nothing for 0 or where a cap cannot hold.
void LimitAddressSpace(uint64_t bytes);

}  // namespace kestrin
