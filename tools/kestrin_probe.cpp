// Drives the core from the command line for tests and benchmarks.
#include <cstdio>
#include <cstring>
#include <string>

namespace {
int Usage() {
  std::fprintf(stderr, "usage: kestrin-probe COMMAND ARGS...\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::fprintf(stderr, "kestrin-probe: unknown command '%s'\n", argv[1]);
  return 2;
}
