#pragma once
// The version 6 FBX reader on any bytes, shared by the libFuzzer target
// (tests/fuzz/fuzz_fbxlegacy.cpp) and the ordinary test that replays its corpus
// (tests/fbx/test_fbx_legacy_corpus.cpp), so every seed and every crash once found runs in CI.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"

namespace fbxfuzz {

// The program reads a file in a process of its own under a memory limit (2 GiB plus 16 times the
// file's size, or KESTRIN_FBX_READER_MEMORY), and the reader holds what the file's counts make
// to that limit. libFuzzer ends a run at 2 GB of memory, part of which the sanitizers take for
// themselves: the harness reads as the program does with a limit of 1 GiB set, where a file that
// needs more fails as out of memory, a failure the program reports.
constexpr uint64_t kReaderMemory = uint64_t{1} << 30;

// Reads `data` and checks what the reader promises: a success leaves triangles whose corners
// name existing corner records and whose materials are -1 or a material read; a failure is one
// of the reader's own (not FBX, a version it does not know, damaged or cut short, out of
// memory), says why and leaves no records. Returns how many meshes were read, 0 for a failure,
// or -1 when a promise was broken.
inline int ReadAndCheck(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<CFbxLoader::MeshRecord> meshes;
  std::vector<CFbxLoader::MaterialRecord> materials;
  std::string error;
  const int code = ReadFbxTree(text, meshes, materials, error, kReaderMemory);
  if (code != FBX_OK) {
    const bool known =
        code == FBX_ERR_NOT_FBX || code == FBX_ERR_VERSION || code == FBX_ERR_READ || code == FBX_ERR_MEMORY;
    return known && !error.empty() && meshes.empty() && materials.empty() ? 0 : -1;
  }
  for (const CFbxLoader::MeshRecord& mesh : meshes) {
    if (mesh.m_indices.size() != 3 * mesh.m_triangleMaterials.size()) return -1;
    for (uint32_t corner : mesh.m_indices)
      if (corner >= mesh.m_keys.size()) return -1;
    for (int material : mesh.m_triangleMaterials)
      if (material < -1 || material >= static_cast<int>(materials.size())) return -1;
  }
  return static_cast<int>(meshes.size());
}

}  // namespace fbxfuzz
