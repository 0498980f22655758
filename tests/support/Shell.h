#pragma once
// Running a command (the probe, mostly) and taking its standard output, for tests.
#include <cstdio>
#include <string>

namespace fixtures {

// The command's output; "failed: " before it when the command exits non-zero.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pclose(pipe) != 0) out = "failed: " + out;
  }
  return out;
}

}  // namespace fixtures
