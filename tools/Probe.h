#pragma once
// kestrin-probe subcommands register themselves here, one file per area (probe_*.cpp).
#include <string>
#include <vector>

namespace probe {

// Runs one subcommand with the arguments after its name; returns the exit status.
using Command = int (*)(const std::vector<std::string>& args);

struct Registration {
  Registration(const char* name, const char* usage, Command command);
};

// Prints a failure message to standard error and returns 1.
int Fail(const std::string& message);

// A JSON string literal (the text must already be UTF-8).
std::string JsonString(const std::string& utf8);

}  // namespace probe
