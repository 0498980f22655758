// Replays the FBX reader's fuzz corpus (tests/fuzz/corpus/fbxlegacy/) and the empty input
// through the fuzz target's own check; the seeds themselves read whole.
#include <gtest/gtest.h>

#include "tests/support/FbxLegacyFuzz.h"
#include "tests/support/FuzzCorpus.h"

TEST(FbxLegacyFuzzCorpus, EveryInputReadsOrFailsKeepingThePromises) {
  for (const fixtures::FuzzInput& input : fixtures::FuzzInputs("fbxlegacy")) {
    SCOPED_TRACE(input.name);
    const int meshes = fbxfuzz::ReadAndCheck(input.bytes.data(), input.bytes.size());
    EXPECT_GE(meshes, 0);
    // The seeds, made by hand, are whole files with meshes.
    if (input.name.size() > 4 && input.name.compare(input.name.size() - 4, 4, ".fbx") == 0) {
      EXPECT_GT(meshes, 0);
    }
  }
}
