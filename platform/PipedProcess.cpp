#include "platform/PipedProcess.h"

#include <sys/resource.h>

namespace kestrin {

void LimitAddressSpace(uint64_t bytes) {
  if (!kAddressSpaceLimitWorks || bytes == 0) return;
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(bytes);
  ::setrlimit(RLIMIT_AS, &limit);
}

}  // namespace kestrin
