/*
 * Runs work in a child process whose standard output is a pipe back to this process.
 * StartPipedChild tries posix_spawn of a fresh program and forks to run a callback when that
 * fails. FinishPipedChild must then be called once with the child to read the pipe under its
 * limits, close it and reap the child.
 */
#include "platform/PipedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestrin {

void LimitAddressSpace(uint64_t bytes) {
  if (!kAddressSpaceLimitWorks || bytes == 0) return;
  struct rlimit limit;
  // Soft and hard limits are set alike, so the capped process cannot raise its own cap.
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(bytes);
  ::setrlimit(RLIMIT_AS, &limit);
}

namespace {

pid_t SpawnWithOutput(const std::vector<std::string>& argv, int output) {
  // A missing or non-executable program gives -1 at once and sends the caller to the fork.
  if (argv.empty() || ::access(argv[0].c_str(), X_OK) != 0) return -1;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The dup2 copy on standard output drops close-on-exec; the original pipe ends were opened with
  // O_CLOEXEC and close at exec.
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  if (::posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

}  // namespace

PipedChild StartPipedChild(const std::vector<std::string>& argv, const std::function<int(int output)>& inFork) {
  PipedChild child;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return child;
  child.pid = SpawnWithOutput(argv, fds[1]);
  if (child.pid < 0) child.pid = ::fork();
  if (child.pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return child;
  }
  if (child.pid == 0) {
    ::close(fds[0]);
    // What the work says on its errors is of no use to the user.
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
    ::_exit(inFork(fds[1]));
  }
  ::close(fds[1]);
  // The parent's writing end is closed just above, so the pipe reaches end of file once the
  // child's copies close.
  child.output = fds[0];
  return child;
}

ChildOutput FinishPipedChild(const PipedChild& child, uint64_t byteLimit, std::chrono::steady_clock::duration timeLimit,
                             const std::atomic<bool>* cancel) {
  ChildOutput out;
  std::vector<char> buffer(1 << 16);
  const auto deadline = std::chrono::steady_clock::now() + timeLimit;
  for (;;) {
    if (cancel && cancel->load()) {
      out.ending = ChildEnding::Cancelled;
      break;
    }
    // Less than a millisecond left counts as the deadline passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      out.ending = ChildEnding::Late;
      break;
    }
    pollfd waiting{child.output, POLLIN, 0};
    // Short waits, so that a cancel is seen at once.
    const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    const ssize_t n = ::read(child.output, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // End of file, or a read error, leaves the ending as Done.
    if (n <= 0) break;
    // The check comes before appending, so the kept bytes never exceed byteLimit.
    if (out.bytes.size() + static_cast<size_t>(n) > byteLimit) {
      out.ending = ChildEnding::TooLarge;
      break;
    }
    out.bytes.append(buffer.data(), static_cast<size_t>(n));
  }
  if (out.ending != ChildEnding::Done) ::kill(child.pid, SIGKILL);
  ::close(child.output);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by the SIGKILL above fails WIFEXITED.
  out.exitedWithZero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

}  // namespace kestrin
