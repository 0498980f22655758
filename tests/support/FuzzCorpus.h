#pragma once
// The inputs an ordinary test replays through a fuzz target's own harness: every seed of the
// target's corpus (tests/fuzz/corpus/<target>/) and the empty input, which libFuzzer always
// tries first, so a harness that refuses any result the reader may give fails here too.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fixtures {

struct FuzzInput {
  std::string name;
  std::vector<uint8_t> bytes;
};

inline std::vector<FuzzInput> FuzzInputs(const std::string& target) {
  std::vector<FuzzInput> inputs{{"(empty)", {}}};
  const std::filesystem::path folder = std::filesystem::path(KESTRIN_SOURCE_DIR) / "tests/fuzz/corpus" / target;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    inputs.push_back({entry.path().filename().string(),
                      std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
  }
  return inputs;
}

}  // namespace fixtures
