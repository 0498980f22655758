// Replays the document reader's fuzz corpus and the empty input through the fuzz target's own
// check: every input loads keeping the reader's promises or fails without harm.
#include <gtest/gtest.h>

#include "tests/support/DocumentFuzz.h"
#include "tests/support/FuzzCorpus.h"

TEST(DocumentCorpus, EveryInputLoadsOrFailsCleanly) {
  for (const fixtures::FuzzInput& input : fixtures::FuzzInputs("document")) {
    SCOPED_TRACE(input.name);
    EXPECT_GE(docfuzz::LoadAndCheck(input.bytes.data(), input.bytes.size()), 0);
  }
}
