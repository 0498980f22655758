#pragma once
// Recording work steps and keeping the work-step list window in step with them. The frame
// owns the window; the log holds only the window's interface, so recording is tested
// without one.
#include <optional>

#include "scene/Scene.h"

// The list window as the log sees it: one line per step, in step order.
class StepListWindow {
 public:
  virtual ~StepListWindow() = default;
  // Appends a line (CP932), to be scrolled into view once the list is drawn; false when the list
  // refuses it.
  virtual bool AddLine(const CString& line) = 0;
  // Deletes a line; the lines above it stay in view where they were.
  virtual void DeleteLine(int index) = 0;
  // Scrolls the last line into view (a window that does not scroll has nothing to do).
  virtual void ShowLastLine() {}
  virtual void ResetContent() = 0;
  virtual int LineCount() const = 0;
  virtual bool IsShown() const = 0;
  virtual void Show(bool shown) = 0;
};

class StepLog {
 public:
  explicit StepLog(CCentigrade& scene) : m_scene(scene) {}

  // Null until the frame has created the list window; recording needs it.
  StepListWindow* m_list = nullptr;
  // The tool panel shown now; every recorded step keeps it.
  Panel m_currentPanel = kPanelNone;

  // Records one step with the current panel and selection and adds its line. Returns the
  // recorded step, into which callers write undo data, or null when nothing was recorded.
  COperation* AddWorkStep(StepType type, float param1, float param2, float param3, const CString& text,
                          const CString& text2 = CString());
  // Appends the instruction line of one step.
  void AddWorkStepText(const COperation& step);
  // Resizes the steps to n (blank steps when growing) and refills the list.
  void RebuildWorkStepList(int n);
  // The list command: hides a shown list; otherwise rebuilds it up to the current step and shows it.
  void ToggleWorkStepList();
  bool IsWorkStepListShown() const { return m_list && m_list->IsShown(); }
  // Deletes lines from the end until there are no more lines than steps (after undo).
  void TrimToStepCount();

  // Whether step i may leave the lesson without breaking the undo of a neighbour.
  bool CanEraseStep(int i) const;
  // A double-click on a line: removes that step from the lesson (the scene keeps what it
  // did) and marks the document modified. False when refused or out of range.
  bool EraseStepAtLine(int line);

  // A new document's steps: the one type-1 step, tool mode 0. With an initialised document
  // the list is refilled (the caller switches to the blank panel).
  void StartNewDocument(bool initialized);
  // The current step after a document of our own format is loaded. Returns the panel of the
  // new current step, which an initialised document then shows (with the list).
  Panel ApplyLoadedSteps(bool keepAllSteps, bool initialized);
  // Once, after the first document is loaded and the window shown: returns the panel to show
  // (none without a current step) and drops the steps after the current one.
  std::optional<Panel> ApplyStartupSteps();

 private:
  CCentigrade& m_scene;
};

// The program's one log, over theScene.
extern StepLog theStepLog;
