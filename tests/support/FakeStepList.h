#pragma once
// A list window that remembers its lines, for step-log tests.
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "scene/StepLog.h"

namespace fixtures {

class FakeStepList : public StepListWindow {
 public:
  bool AddLine(const CString& line) override {
    if (refuse) return false;
    lines.push_back(line);
    return true;
  }
  void DeleteLine(int index) override { lines.erase(lines.begin() + index); }
  void ResetContent() override { lines.clear(); }
  int LineCount() const override { return static_cast<int>(lines.size()); }
  bool IsShown() const override { return shown; }
  void Show(bool value) override { shown = value; }

  std::vector<CString> lines;
  bool shown = false;
  bool refuse = false;
};

// A scene of its own whose step log writes into a fake list, started as a new document (its
// one first step). `listed`: the list shows that step too, as once the program's window is up.
// Tests take it as a member or a base, so `scene`, `log` and `list` read as their own.
struct LoggedScene {
  explicit LoggedScene(bool listed = false) {
    log.m_list = &list;
    log.StartNewDocument(listed);
  }
  CCentigrade scene;
  FakeStepList list;
  StepLog log{scene};
};

// The same for the program's own scene and log (theScene, theStepLog), reset first.
inline void StartProgramLog(FakeStepList& list) {
  theScene.Reset();
  theStepLog.m_list = &list;
  theStepLog.StartNewDocument(false);
}

}  // namespace fixtures
