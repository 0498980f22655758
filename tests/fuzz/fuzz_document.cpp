// The document reader must fail cleanly on any bytes.
#include <cstddef>
#include <cstdint>

#include "scene/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CCentigrade scene;
  CKestrinDoc doc;
  LoadDocumentBytes(data, size, scene, doc);
  return 0;
}
