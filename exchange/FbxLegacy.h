#pragma once
// Our own reader of FBX files, ASCII or binary, of versions 6 (FBX 2010 and before) and 7: it
// takes the file's node tree apart into the loader's records: every material of the file in
// its order (colours with their factors, the diffuse file texture), and every mesh in its order
// (control points, polygons, the first UV layer, the material of each polygon), triangulated as
// fans on each polygon's first corner. The index list's end closes its last polygon, whether or
// not the last index is marked as an end. A mesh without polygons gives a record without corners.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/FbxImport.h"

// The versions the reader knows.
bool IsKnownFbxVersion(int version);

// The bytes of records the program takes back from the reading process for a file of
// `fileSize` bytes: 256 MiB plus 32 times the file's size. The reader holds the records it makes
// (16 bytes a triangle, 20 a distinct corner, as they are written) to it.
uint64_t FbxRecordBytesLimit(uint64_t fileSize);

// Reads a whole file, ASCII or binary. FBX_OK with the records, or the failure
// (FBX_ERR_NOT_FBX, FBX_ERR_VERSION, FBX_ERR_READ) with `error` (a reason in English).
// The lists read out of the file's arrays and the records may take at most `memoryBudget`
// bytes (the reader process's limit), and the records as written at most
// FbxRecordBytesLimit(data.size()); a file that needs more, or an allocation that fails, is
// FBX_ERR_MEMORY, found before the triangles of a mesh are made. Arrays the import does not use
// are never read.
int ReadFbxTree(std::string_view data, std::vector<CFbxLoader::MeshRecord>& meshes,
                std::vector<CFbxLoader::MaterialRecord>& materials, std::string& error,
                uint64_t memoryBudget = UINT64_MAX);
