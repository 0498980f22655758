#pragma once
// Loading any supported file into a fresh scene for the probe, chosen by extension.
#include <string>

#include "scene/Scene.h"

namespace probe {

// The file's extension in lower case ("" when it has none).
std::string LowerExtension(const std::string& path);

// Returns the reader's own result code: 0 on success.
int LoadIntoFreshScene(const std::string& path, CCentigrade& scene, std::string* error);

}  // namespace probe
