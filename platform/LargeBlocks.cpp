#include "platform/LargeBlocks.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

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

namespace {
constexpr char kHeapSetting[] = "glibc.malloc.hugetlb";

// Huge pages given on request ("madvise") or always; not where the system never gives them.
bool SystemHasHugePages() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  return std::getline(setting, line) && line.find("[never]") == std::string::npos &&
         line.find('[') != std::string::npos;
}
}  // namespace

std::string TunablesWithLargePageHeap(const char* current) {
  const std::string now = current ? current : "";
  if (now.find(kHeapSetting) != std::string::npos) return {};
  const std::string setting = std::string(kHeapSetting) + "=1";
  return now.empty() ? setting : now + ":" + setting;
}

void RestartWithLargePageHeap(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
  if (!argv || !argv[0]) return;
  const char* current = std::getenv("GLIBC_TUNABLES");
  const std::string wanted = TunablesWithLargePageHeap(current);
  if (wanted.empty() || !SystemHasHugePages()) return;
  // Under an address-space limit the heap's rounding to huge pages would spend the limit on
  // padding, and a start-up allocation of a library could fail before the program could say so.
  struct rlimit space {};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) return;
  const std::string before = current ? current : "";
  if (::setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Not restarted: the program runs on with the heap it has, and its children get the
  // environment it was given.
  if (current)
    ::setenv("GLIBC_TUNABLES", before.c_str(), 1);
  else
    ::unsetenv("GLIBC_TUNABLES");
#else
  (void)argv;
#endif
}

}  // namespace kestrin

