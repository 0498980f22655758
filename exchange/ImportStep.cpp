#include "exchange/ImportStep.h"

#include "exchange/PathHelpers.h"
#include "platform/Cp932.h"
#include "platform/Host.h"

void OpenImportedFile(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized,
                      const std::function<void()>& import) {
  OpenImportedFileIfRead(scene, log, path, initialized, [&] {
    import();
    return true;
  });
}

bool OpenImportedFileIfRead(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized,
                            const std::function<bool()>& import) {
  int models = 0, materials = 0;
  scene.GetModelAndMaterialCounts(models, materials);
  if (!import()) return false;
  scene.MakeModelNamesUnique();
  scene.MakeMaterialNamesUnique();
  scene.UpdateAllNormals();
  if (!initialized) return true;
  std::string name;
  ExtractFileName(name, path, PathText::Utf8);
  std::string text;
  if (!kestrin::Utf8ToCp932(name, text)) text = name;
  log.AddWorkStep(2, static_cast<float>(models), static_cast<float>(materials), 0, text);
  kestrin::CurrentHost().SetModified(true);
  return true;
}
