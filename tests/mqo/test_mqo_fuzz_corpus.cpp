// Replays the MQO reader's fuzz corpus and the empty input through the fuzz target's own check:
// every input reads or stops with a code of the reader's, leaves only faces that index what
// exists, and what it read writes out as a file that reads back whole.
#include <gtest/gtest.h>

#include <string>

#include "platform/Host.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/MqoFuzz.h"

TEST(MqoCorpus, EveryInputReadsOrStopsCleanly) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  for (const fixtures::FuzzInput& input : fixtures::FuzzInputs("mqo")) {
    SCOPED_TRACE(input.name);
    EXPECT_LE(mqofuzz::ReadAndCheck(input.bytes.data(), input.bytes.size()), 0);
  }
}

// An input that needs more than the reader's memory budget (material lines of two bytes each,
// past 64 times the file plus 64 MiB) is refused as out of memory, as the program reports it,
// and the check takes that for the failure it is.
TEST(MqoCorpus, AnInputPastTheMemoryBudgetIsAReportedFailure) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  const size_t lines = 2 * (size_t{64} << 20) / (3 * sizeof(CMaterial) - 2 * 64);
  std::string text = "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1 {\n";
  for (size_t i = 0; i < lines; ++i) text += "m\n";
  text += "}\nEof\n";
  EXPECT_EQ(mqofuzz::ReadAndCheck(reinterpret_cast<const uint8_t*>(text.data()), text.size()), mqofuzz::kOutOfMemory);
}
