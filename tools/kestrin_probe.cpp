// Drives the core from the command line for tests and benchmarks.
#include <clocale>
#include <cstdio>
#include <exception>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "tools/Probe.h"

namespace probe {

namespace {
struct Entry {
  const char* usage;
  Command command;
};
std::map<std::string, Entry>& Commands() {
  static std::map<std::string, Entry> commands;
  return commands;
}
}  // namespace

Registration::Registration(const char* name, const char* usage, Command command) {
  Commands()[name] = Entry{usage, command};
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kestrin-probe: %s\n", message.c_str());
  return 1;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace probe

int main(int argc, char** argv) {
  // A write past a file-size limit fails as the program's does, with a message and a status.
  kestrin::IgnoreFileSizeSignal();
  std::setlocale(LC_ALL, "C");
  auto& commands = probe::Commands();
  if (argc < 2 || commands.find(argv[1]) == commands.end()) {
    std::fprintf(stderr, "usage: kestrin-probe COMMAND ARGS...\ncommands:\n");
    for (const auto& [name, entry] : commands) std::fprintf(stderr, "  %s %s\n", name.c_str(), entry.usage);
    return 2;
  }
  // Running out of memory anywhere (reading a file, building the output) is a failure like any
  // other: said and given a status, never an abort.
  try {
    std::vector<std::string> args(argv + 2, argv + argc);
    return commands[argv[1]].command(args);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("kestrin-probe: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "kestrin-probe: %s\n", e.what());
  }
  return 1;
}
