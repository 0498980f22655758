#pragma once
// Running a piece of a test in a forked child under an address-space limit, and how far the
// child's address space grew while it ran: the way to show that some input cannot make the
// program take a lot of memory. AddressSanitizer reserves terabytes of shadow memory, so these
// checks cannot run under it (see kUnderAddressSanitizer).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "support/ChildProcess.h"

namespace fixtures {

constexpr bool kUnderAddressSanitizer = !kAddressSpaceLimitWorks;

constexpr uint64_t kChildAddressSpace = uint64_t{1536} << 20;  // 1.5 GB

// A "Vm...:" figure of /proc/self/status, in kilobytes; -1 if unknown.
inline int64_t AddressSpaceFigureKb(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  int64_t kb = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, length) == 0) {
      kb = std::strtoll(line + length, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kb;
}

// The largest address-space size this process has had (VmPeak), and its size now (VmSize).
inline int64_t PeakAddressSpaceKb() { return AddressSpaceFigureKb("VmPeak:"); }
inline int64_t AddressSpaceKb() { return AddressSpaceFigureKb("VmSize:"); }

struct ChildRun {
  bool exited = false;     // ended by returning (not by a signal such as an abort)
  int code = -1;           // what `body` returned
  int64_t growthKb = -1;   // how much the peak address space grew while `body` ran
};

// Runs `body` in a forked child limited to `limit` bytes of address space. The child never
// returns into the test, even on an exception: it leaves with _exit, so nothing of the parent
// runs twice.
inline ChildRun RunInLimitedChild(const std::function<int()>& body, uint64_t limit = kChildAddressSpace) {
  ChildRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return run;
  }
  if (pid == 0) {
    close(pipeEnds[0]);
    const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(125);
    const int64_t before = PeakAddressSpaceKb();
    int code = 124;  // an exception out of `body`
    try {
      code = body();
    } catch (...) {
    }
    const int64_t after = PeakAddressSpaceKb();
    const int64_t growth = before < 0 || after < 0 ? -1 : after - before;
    if (write(pipeEnds[1], &growth, sizeof growth) != sizeof growth) _exit(126);
    _exit(code & 0xFF);
  }
  close(pipeEnds[1]);
  int64_t growth = -1;
  if (read(pipeEnds[0], &growth, sizeof growth) == sizeof growth) run.growthKb = growth;
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.exited = true;
    run.code = WEXITSTATUS(status);
  }
  return run;
}

}  // namespace fixtures
