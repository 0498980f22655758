#pragma once
// A decoder plug-in's entry, opened the way the program opens it (kept in memory once loaded).
#include <dlfcn.h>

#include "platform/ProgramFolder.h"

namespace fixtures {

class DecoderPlugin {
 public:
  DecoderPlugin(const char* file, const char* entry) {
    m_handle = dlopen((kestrin::PluginDirectory() + file).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_handle) m_entry = dlsym(m_handle, entry);
  }
  ~DecoderPlugin() {
    if (m_handle) dlclose(m_handle);
  }
  DecoderPlugin(const DecoderPlugin&) = delete;
  DecoderPlugin& operator=(const DecoderPlugin&) = delete;
  void* Entry() const { return m_entry; }
  template <typename F>
  F Entry() const {
    return reinterpret_cast<F>(m_entry);
  }

 private:
  void* m_handle = nullptr;
  void* m_entry = nullptr;
};

}  // namespace fixtures
