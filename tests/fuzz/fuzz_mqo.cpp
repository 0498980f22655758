// The MQO reader must stop cleanly on any bytes, and whatever it read must write out as a
// file that reads back whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "exchange/LineTokenizer.h"
#include "exchange/MqoFastLine.h"
#include "exchange/MqoReader.h"
#include "exchange/MqoWriter.h"
#include "platform/Host.h"

namespace {

// Texture messages are dropped, so that a long run does not collect them.
class SilentHost : public kestrin::Host {
 public:
  void ShowMessage(const std::string&) override {}
  void RequestRepaint() override {}
  void SetModified(bool) override {}
};

int ImportBytes(CCentigrade& scene, const void* data, size_t size) {
  std::FILE* file = std::tmpfile();
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::rewind(file);
  const int code = ImportMqoStream(scene, file);
  std::fclose(file);
  return code;
}

// The bulk-line shortcut must cut and convert each line as the tokenizer does.
void CompareCutting(const uint8_t* data, size_t size) {
  StringSeparator slow;
  MqoFastLine fast;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, end - start);
    start = end;
    const int count = slow.Separate(line);
    if (!fast.Cut(line)) continue;
    if (fast.GetCount() != count) __builtin_trap();
    for (int i = 0; i < count; ++i) {
      if (fast.GetToken(i) != slow.GetToken(i) || fast.GetTokenAsInt(i) != slow.GetTokenAsInt(i)) __builtin_trap();
      const double a = fast.GetTokenAsDouble(i), b = slow.GetTokenAsDouble(i);
      if (!(a == b || (a != a && b != b))) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentHost host;
  kestrin::SetHost(&host);
  CompareCutting(data, size);
  CCentigrade scene;
  ImportBytes(scene, data, size);
  for (const CModel& model : scene.m_models) {
    for (const CFace& face : model.m_faces) {
      if (face.m_vertices.size() != face.m_uvs.size() || face.m_vertices.size() < 2 || face.m_vertices.size() > 4)
        __builtin_trap();
      for (int v : face.m_vertices)
        if (v < 0 || v >= static_cast<int>(model.m_vertices.size())) __builtin_trap();
      if (face.m_material < 0 || face.m_material >= static_cast<int>(scene.m_materials.size())) __builtin_trap();
    }
  }
  const std::string text = BuildMqoText(scene);
  CCentigrade back;
  if (ImportBytes(back, text.data(), text.size()) != MQO_OK) __builtin_trap();
  return 0;
}
