// Probe subcommand for converting between the formats the core reads and writes: convert.
#include <string>

#include "exchange/FbxExport.h"
#include "exchange/MqoWriter.h"
#include "platform/Cp932.h"
#include "scene/Document.h"
#include "tools/Probe.h"
#include "tools/ProbeLoad.h"

namespace {

// Loads IN by its extension into a fresh scene and saves it by the extension of OUT.
int Convert(const std::vector<std::string>& args) {
  if (args.size() != 2) return probe::Fail("usage: convert IN OUT");
  const std::string out = probe::LowerExtension(args[1]);
  if (out != "velmar" && out != "mqo" && out != "fbx") return probe::Fail("cannot write this file type: " + args[1]);
  CCentigrade scene;
  std::string error;
  const int result = probe::LoadIntoFreshScene(args[0], scene, &error);
  if (result != 0) return probe::Fail(error.empty() ? "cannot read " + args[0] : error);
  if (out == "velmar") {
    if (!SaveDocumentFile(args[1], scene, &error)) return probe::Fail(error);
  } else if (out == "fbx") {
    if (!ExportFbx(scene, args[1], &error)) return probe::Fail(kestrin::Cp932ToUtf8(error));
  } else if (!ExportMqo(scene, args[1], &error)) {
    // The exporter's message is in the scene's code page, as the program shows it.
    return probe::Fail(kestrin::Cp932ToUtf8(error));
  }
  return 0;
}

probe::Registration convert("convert", "IN OUT", Convert);

}  // namespace
