#pragma once
// Importing MQO texts held by a test, and reading files back.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "exchange/MqoReader.h"
#include "support/TestData.h"

namespace mqo_fixtures {

// Imports `text` into `scene` through a real stream, as a file would be read.
inline int ImportText(CCentigrade& scene, std::string_view text) {
  std::FILE* file = std::tmpfile();
  if (!file) return 1;
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  const int code = ImportMqoStream(scene, file);
  std::fclose(file);
  return code;
}

// A scene without models or materials, so that it holds only what an import adds.
inline CCentigrade EmptyScene() {
  CCentigrade scene;
  scene.m_models.clear();
  scene.m_materials.clear();
  return scene;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// "Metasequoia Document" and a version line, with LF line ends.
constexpr const char* kHeader = "Metasequoia Document\nFormat Text Ver 1.0\n";

}  // namespace mqo_fixtures
