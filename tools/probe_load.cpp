#include <algorithm>
#include <cctype>

#include "scene/Document.h"
#include "scene/StepLog.h"
#include "tools/ProbeLoad.h"

namespace probe {

namespace {
std::string LowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}
}  // namespace

int LoadIntoFreshScene(const std::string& path, CCentigrade& scene, std::string* error) {
  const std::string ext = LowerExtension(path);
  if (ext == "velmar") {
    CKestrinDoc doc;
    if (!LoadDocumentFile(path, scene, doc, error)) return -1;
    StepLog log(scene);
    log.ApplyLoadedSteps(doc.m_keepAllSteps, false);
    scene.UpdateAllNormals();
    return 0;
  }
  if (error) *error = "unsupported file type: " + path;
  return -1;
}

}  // namespace probe
