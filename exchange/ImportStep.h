#pragma once
// What opening an MQO or FBX file into the scene does around the reader itself.
#include <functional>
#include <string>

#include "scene/Scene.h"
#include "scene/StepLog.h"

// Runs `import` (which reads `path` into the scene), then makes names unique and rebuilds the
// normals; for an initialised document it records the import step (type 2: the model and
// material counts before, the bare file name, and "%d,%d" of the model and material current
// before) and marks the document modified. When `import`
// returns false it added nothing, and nothing else happens (no step, the document not marked
// modified). An import that runs out of memory (std::bad_alloc) adds nothing, records nothing
// and says so, naming the file. Returns what `import` returned.
bool OpenImportedFileIfRead(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized,
                            const std::function<bool()>& import);
