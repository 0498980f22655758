#pragma once
// FBX files of version 6 (FBX 2010 and before), ASCII or binary, which the reader library
// refuses: their meshes (control points, polygons, the first UV layer, the material of each
// polygon) and materials (colours with their factors, the diffuse file texture) read into the
// loader's records, triangulated as fans on each polygon's first corner.
#include <string>
#include <vector>

#include "exchange/FbxImport.h"

// The FBXVersion of an ASCII FBX text (6100 for 6.1), or 0 when the text is binary or has none.
int AsciiFbxVersion(const std::string& text);

// The FBXVersion of a file's head, binary or ASCII; 0 when it has none.
int FbxFileVersion(const std::string& head);

// Reads a version 6 file, ASCII or binary. FBX_OK with the records, or FBX_ERR_READ with `error`.
int ReadLegacyFbx(const std::string& text, std::vector<CFbxLoader::MeshRecord>& meshes,
                  std::vector<CFbxLoader::MaterialRecord>& materials, std::string& error);
