#pragma once
// Running a piece of a test in a child process, under a time limit and optionally an
// address-space limit, so that a reader that blocks or takes all memory fails the test instead
// of hanging the run or the machine.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include "platform/PipedProcess.h"

namespace fixtures {

// Address-space limits mean nothing under AddressSanitizer, which reserves terabytes of shadow
// memory up front: tests that rely on one skip themselves there.
constexpr bool kAddressSpaceLimitWorks = kestrin::kAddressSpaceLimitWorks;

constexpr uint64_t kTestAddressSpace = uint64_t{1536} << 20;  // 1.5 GiB

// Runs `body` in a child process that is killed after `seconds` and, when `addressSpace` is not
// 0, cannot map more than that. `body` returns an empty text when all is well, or what went
// wrong. The result is empty when the child finished with an empty text, otherwise it says what
// happened (the child's text, a time-out, a crash).
inline std::string RunInChild(const std::function<std::string()>& body, unsigned seconds,
                              uint64_t addressSpace = 0) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::alarm(seconds);
    if (addressSpace) {
      const rlimit limit{addressSpace, addressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    }
    std::string what;
    // An exception must not go back into the test framework, which would run the remaining
    // tests a second time in this process: the program itself would end on it.
    try {
      what = body();
    } catch (const std::exception& e) {
      what = std::string("uncaught exception: ") + e.what();
    } catch (...) {
      what = "uncaught exception";
    }
    if (!what.empty() && ::write(pipeFds[1], what.data(), what.size()) < 0) ::_exit(4);
    ::_exit(what.empty() ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    return signal == SIGALRM ? "timed out" : std::string("ended by signal ") + ::strsignal(signal);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return text.empty() ? "exit status " + std::to_string(WEXITSTATUS(status)) : text;
}

}  // namespace fixtures
