// Replays the MQO reader's fuzz corpus and the empty input through the fuzz target's own check:
// every input reads or stops with a code of the reader's, leaves only faces that index what
// exists, and what it read writes out as a file that reads back whole.
#include <gtest/gtest.h>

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
