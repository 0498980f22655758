// Probe subcommands for documents: new-document, info, steps.
#include <cstdio>
#include <string>

#include "platform/Cp932.h"
#include "scene/Document.h"
#include "scene/StepLog.h"
#include "scene/StepTexts.h"
#include "tools/Probe.h"
#include "tools/ProbeLoad.h"

namespace {

// Writes an empty document: StartNewDocument(false) on a new scene, then save. No step list is
// attached; the scene itself is saved.
int NewDocument(const std::vector<std::string>& args) {
  if (args.size() != 1) return probe::Fail("usage: new-document OUT");
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  std::string error;
  if (!SaveDocumentFile(args[0], scene, &error)) return probe::Fail(error);
  return 0;
}

// Counts only faces that are not removed, by corner count 0..4; counts outside that range are
// skipped, and only 2, 3 and 4 are reported. The vertex count includes every vertex. Names are
// converted from CP932 to UTF-8 before JSON escaping.
std::string ModelJson(const CModel& m) {
  int corners[5] = {0, 0, 0, 0, 0};
  for (const CFace& f : m.m_faces)
    if (!f.m_isRemoved && f.CornerCount() >= 0 && f.CornerCount() <= 4) ++corners[f.CornerCount()];
  return "{\"name\": " + probe::JsonString(kestrin::Cp932ToUtf8(m.m_name)) +
         ", \"removed\": " + (m.m_isRemoved ? "true" : "false") + ", \"state\": " + std::to_string(m.m_state) +
         ", \"level\": " + std::to_string(m.m_subdivisionLevel) +
         ", \"vertices\": " + std::to_string(m.m_vertices.size()) + ", \"faces\": {\"2\": " +
         std::to_string(corners[2]) + ", \"3\": " + std::to_string(corners[3]) + ", \"4\": " +
         std::to_string(corners[4]) + "}}";
}

// Prints JSON even when loading fails, with the reader's result, its error and whatever the scene
// holds, then exits 1. A result of 0 prints no "error" key.
int Info(const std::vector<std::string>& args) {
  if (args.size() != 1) return probe::Fail("usage: info FILE");
  CCentigrade scene;
  std::string error;
  int result = probe::LoadIntoFreshScene(args[0], scene, &error);
  std::string json = "{\"result\": " + std::to_string(result);
  if (result != 0) json += ", \"error\": " + probe::JsonString(error);
  json += ", \"models\": [";
  for (size_t i = 0; i < scene.m_models.size(); ++i) json += (i ? ", " : "") + ModelJson(scene.m_models[i]);
  json += "], \"materials\": [";
  for (size_t i = 0; i < scene.m_materials.size(); ++i) {
    const CMaterial& m = scene.m_materials[i];
    json += std::string(i ? ", " : "") + "{\"name\": " + probe::JsonString(kestrin::Cp932ToUtf8(m.m_name)) +
            ", \"texture\": " + probe::JsonString(kestrin::Cp932ToUtf8(m.m_textureName)) +
            ", \"removed\": " + (m.m_isRemoved ? "true" : "false") + "}";
  }
  json += "], \"steps\": " + std::to_string(scene.m_steps.size()) + "}";
  std::printf("%s\n", json.c_str());
  return result == 0 ? 0 : 1;
}

// A load failure goes to standard error before any output, so stdout gets either nothing or the
// whole array of step texts.
int Steps(const std::vector<std::string>& args) {
  if (args.size() != 1) return probe::Fail("usage: steps FILE");
  CCentigrade scene;
  std::string error;
  if (probe::LoadIntoFreshScene(args[0], scene, &error) != 0) return probe::Fail(error);
  std::string json = "[";
  for (size_t i = 0; i < scene.m_steps.size(); ++i)
    json += (i ? ", " : "") + probe::JsonString(kestrin::Cp932ToUtf8(BuildWorkStepText(scene.m_steps[i])));
  std::printf("%s]\n", json.c_str());
  return 0;
}

// Each object registers its command while static objects are initialised, before main looks the
// name up.
probe::Registration newDocument("new-document", "OUT", NewDocument);
probe::Registration info("info", "FILE", Info);
probe::Registration steps("steps", "FILE", Steps);

}  // namespace
