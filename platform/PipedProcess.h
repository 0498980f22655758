#pragma once
// Work the program does not trust itself with runs in a process of its own: whatever the work
// does, only that process ends. Here are the cap on such a process's address space and a child
// whose output comes back through a pipe, read under a deadline, a size limit and a cancel flag.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// A child whose standard output is a pipe this process reads.
struct PipedChild {
  pid_t pid = -1;   // -1: no child was started
  int output = -1;  // the pipe's reading end
};

// Starts the program argv[0] with `argv`, its standard output into a pipe and its errors thrown
// away. A fresh program holds none of this process's threads or locks; when it is missing or
// does not start, a fork of this process runs `inFork` with the pipe's writing end instead and
// ends with the status it returns. No pipe or no process: no child.
PipedChild StartPipedChild(const std::vector<std::string>& argv, const std::function<int(int output)>& inFork);

enum class ChildEnding { Done, Late, TooLarge, Cancelled };

struct ChildOutput {
  ChildEnding ending = ChildEnding::Done;
  bool exitedWithZero = false;
  std::string bytes;
};

// Reads the child's output until it closes it (Done), `timeLimit` has passed (Late), more than
// `byteLimit` bytes would have come (TooLarge) or `cancel` is set (Cancelled); kills the child
// on every ending but Done, then closes the pipe and waits for the child.
ChildOutput FinishPipedChild(const PipedChild& child, uint64_t byteLimit, std::chrono::steady_clock::duration timeLimit,
                             const std::atomic<bool>* cancel);

}  // namespace kestrin
