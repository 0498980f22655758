#pragma once
// The one seam through which the core reaches the shell. The Qt application installs
// its own host; tests install a recorder; without either, the headless default below
// only remembers what it was told.
#include <string>
#include <vector>

namespace kestrin {

class Host {
 public:
  virtual ~Host() = default;
  // A modal message with an OK button. The text is CP932, as the scene holds it.
  virtual void ShowMessage(const std::string& cp932Text) = 0;
  // The scene changed; the view should draw it again.
  virtual void RequestRepaint() = 0;
  // The document has unsaved changes (or, with false, has none).
  virtual void SetModified(bool modified) = 0;
};

// Remembers everything; the default host and the base of test recorders.
class RecordingHost : public Host {
 public:
  void ShowMessage(const std::string& cp932Text) override { messages.push_back(cp932Text); }
  void RequestRepaint() override { ++repaints; }
  void SetModified(bool value) override { modified = value; }

  std::vector<std::string> messages;
  int repaints = 0;
  bool modified = false;
};

// The installed host (never null): without one, the headless default.
Host& CurrentHost();

// Installs a host for one scope and restores the previous one after it.
class ScopedHost {
 public:
  explicit ScopedHost(Host* host);
  ~ScopedHost();
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;

 private:
  Host* m_previous;
};

}  // namespace kestrin
