#pragma once
// Loading any supported file into a fresh scene for the probe, chosen by extension.
#include <string>

#include "scene/Scene.h"

namespace probe {

// Returns the reader's own result code: 0 on success.
int LoadIntoFreshScene(const std::string& path, CCentigrade& scene, std::string* error);

}  // namespace probe
