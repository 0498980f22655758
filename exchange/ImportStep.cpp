#include "exchange/ImportStep.h"

#include <new>

#include "platform/Cp932.h"
#include "platform/Host.h"
#include "platform/Numbers.h"
#include "platform/PathHelpers.h"

bool OpenImportedFileIfRead(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized,
                            const std::function<bool()>& import) {
  int models = 0, materials = 0;
  scene.GetModelAndMaterialCounts(models, materials);
  const int currentModel = scene.m_currentModel, currentMaterial = scene.m_currentMaterial;
  // The file's name for the step text and the message, by the rule of every message.
  std::string name;
  ExtractFileName(name, path, PathText::Utf8);
  const std::string text = kestrin::PathForMessage(name);
  try {
    if (!import()) return false;
    scene.MakeModelNamesUnique();
    scene.MakeMaterialNamesUnique();
    scene.UpdateAllNormals();
  } catch (const std::bad_alloc&) {
    // A file too large for the memory there is adds nothing: what the reader had appended
    // goes again (it only appends), no step is recorded, and the user is told which file.
    scene.m_models.resize(static_cast<size_t>(models));
    scene.m_materials.resize(static_cast<size_t>(materials));
    scene.m_currentModel = currentModel;
    scene.m_currentMaterial = currentMaterial;
    kestrin::CurrentHost().ShowMessage(kestrin::Cp932("メモリが足りないため、ファイルを読み込めませんでした。\n") +
                                       text);
    return false;
  }
  if (!initialized) return true;
  // The reader makes the file's last model current; the second text keeps the model and the
  // material that were current before, for undo to make current again.
  log.AddWorkStep(kStepImport, static_cast<float>(models), static_cast<float>(materials), 0, text,
                  kestrin::FormatD(currentModel) + "," + kestrin::FormatD(currentMaterial));
  kestrin::CurrentHost().SetModified(true);
  return true;
}
