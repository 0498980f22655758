#pragma once
// A list window that remembers its lines, for step-log tests.
#include <string>
#include <vector>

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

}  // namespace fixtures
