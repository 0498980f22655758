// The MQO reader must stop cleanly on any bytes, and whatever it read must write out as a
// file that reads back whole.
#include "platform/Host.h"
#include "tests/support/MqoFuzz.h"

namespace {

// Texture messages are dropped, so that a long run does not collect them.
class SilentHost : public kestrin::Host {
 public:
  void ShowMessage(const std::string&) override {}
  void RequestRepaint() override {}
  void SetModified(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentHost host;
  static kestrin::ScopedHost scoped(&host);
  if (mqofuzz::ReadAndCheck(data, size) > 0) __builtin_trap();
  return 0;
}
