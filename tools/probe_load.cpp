#include <new>

#include "exchange/FbxImport.h"
#include "exchange/MqoReader.h"
#include "platform/PathHelpers.h"
#include "scene/Document.h"
#include "scene/StepLog.h"
#include "tools/ProbeLoad.h"

namespace probe {

namespace {
// Takes the step lines that recording needs a list for, and shows nothing.
class AcceptingStepList : public StepListWindow {
 public:
  bool AddLine(const CString&) override { return ++m_lines > 0; }
  void DeleteLine(int) override { --m_lines; }
  void ResetContent() override { m_lines = 0; }
  int LineCount() const override { return m_lines; }
  bool IsShown() const override { return false; }
  void Show(bool) override {}

 private:
  int m_lines = 0;
};

}  // namespace

std::string LowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return AsciiLower(path.substr(dot + 1));
}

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
  if (ext == "mqo") {
    // As the program opens an MQO file by itself: a new document, then the import recorded as
    // its step.
    scene.Reset();
    StepLog log(scene);
    log.StartNewDocument(false);
    AcceptingStepList list;
    log.m_list = &list;
    const MqoImportResult result = OpenMqoFile(scene, log, path, true);
    if (!result.opened) {
      if (error) *error = "cannot open " + path;
      return -1;
    }
    // The import gave up for want of memory and added nothing: a failure, said as such.
    if (result.outOfMemory) throw std::bad_alloc();
    if (result.code != MQO_OK && error) *error = "MQO reader result " + std::to_string(result.code);
    return result.code;
  }
  if (ext == "fbx") {
    // The same for an FBX file: a new document, then the import recorded as its step.
    scene.Reset();
    StepLog log(scene);
    log.StartNewDocument(false);
    AcceptingStepList list;
    log.m_list = &list;
    // The file is read once; a failure keeps the reader's own reason.
    CFbxLoader loader;
    const int code = OpenLoadedFbx(scene, log, path, true, loader, loader.Load(path));
    if (code != FBX_OK && error) *error = "FBX reader result " + std::to_string(code) + ": " + loader.m_error;
    return code;
  }
  if (error) *error = "unsupported file type: " + path;
  return -1;
}

}  // namespace probe
