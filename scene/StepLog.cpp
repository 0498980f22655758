/*
 * Keeps the scene's work steps and the shown step list in line. Recording appends a step, makes it
 * current, adds its line and snapshots every model's selection into it. Erasing refuses any step
 * that another step's undo depends on, and keeps the lines and the steps matched. The document
 * functions set the steps up for a new, loaded or starting document, trimming the steps after the
 * current one in some cases.
 */
#include "scene/StepLog.h"

#include "platform/Host.h"
#include "scene/StepTexts.h"

StepLog theStepLog(theScene);

// ---- the scene's side ----

void CCentigrade::StoreSelectionInStep() {
  if (m_steps.empty()) return;
  COperation& step = m_steps.back();
  const size_t n = m_models.size();
  // Each list is resized to the model count and emptied, so slot m always belongs to model m, even
  // for a model with nothing selected.
  step.m_selectedVertices.assign(n, {});
  step.m_selectedEdges.assign(n, {});
  step.m_selectedFaces.assign(n, {});
  for (size_t m = 0; m < n; ++m) {
    const CModel& model = m_models[m];
    for (size_t v = 0; v < model.m_vertices.size(); ++v)
      if (model.m_vertices[v].m_isSelected) step.m_selectedVertices[m].push_back(static_cast<int>(v));
    for (size_t f = 0; f < model.m_faces.size(); ++f) {
      const CFace& face = model.m_faces[f];
      for (size_t e = 0; e < face.m_edgeSelected.size(); ++e)
        if (face.m_edgeSelected[e]) step.m_selectedEdges[m].push_back(EdgeRef{static_cast<int>(f), static_cast<int>(e)});
      if (face.m_isSelected) step.m_selectedFaces[m].push_back(static_cast<int>(f));
    }
  }
}

void CCentigrade::EraseStep(int i) {
  // Step 0, the document's first step, is never erased; out-of-range indices are ignored.
  if (i <= 0 || i >= static_cast<int>(m_steps.size())) return;
  m_steps.erase(m_steps.begin() + i);
}

// ---- recording ----

COperation* StepLog::AddWorkStep(StepType type, float param1, float param2, float param3, const CString& text,
                                 const CString& text2) {
  // Without a step list nothing is recorded and null is returned, which the scene's edits accept
  // as "no undo data".
  if (!m_list) return nullptr;
  m_scene.m_steps.emplace_back(type, param1, param2, param3, text, m_currentPanel, text2);
  m_scene.m_currentStep = static_cast<int>(m_scene.m_steps.size()) - 1;
  AddWorkStepText(m_scene.m_steps.back());
  // The snapshot is taken after the step is appended, since StoreSelectionInStep fills the last
  // step.
  m_scene.StoreSelectionInStep();
  return &m_scene.m_steps.back();
}

void StepLog::AddWorkStepText(const COperation& step) {
  if (m_list) m_list->AddLine(BuildWorkStepText(step));
}

void StepLog::RebuildWorkStepList(int n) {
  if (!m_list) return;
  m_list->ResetContent();
  // The steps are cut to the first n (a negative n gives 0), so steps after the ones listed are
  // dropped. Toggling with current step 3 keeps 4 steps.
  m_scene.m_steps.resize(static_cast<size_t>(n < 0 ? 0 : n));
  for (const COperation& step : m_scene.m_steps) AddWorkStepText(step);
}

void StepLog::ToggleWorkStepList() {
  if (!m_list) return;
  if (m_list->IsShown()) {
    m_list->Show(false);
    return;
  }
  RebuildWorkStepList(m_scene.m_currentStep + 1);
  m_list->Show(true);
}

void StepLog::TrimToStepCount() {
  if (!m_list) return;
  const int lines = m_list->LineCount();
  // Lines past the step count are deleted from the end; the list is scrolled only when a line
  // actually went.
  for (int i = lines - 1; i >= static_cast<int>(m_scene.m_steps.size()); --i) m_list->DeleteLine(i);
  if (m_list->LineCount() != lines) m_list->ShowLastLine();
}

namespace {
// Tools whose undo reads data that they keep in the step before their own.
bool KeepsUndoDataInPreviousStep(StepType type) {
  return type == kStepExtrudeRegionDrag || type == kStepExtrudeEachDrag || type == kStepBevelDrag ||
         type == kStepBeltCutClick || type == kStepBoundaryDeleteClick;
}
bool IsKnifeBegin(const COperation& step) { return step.m_type == kStepKnifeDrag && step.m_text2 != "end"; }
}  // namespace

bool StepLog::CanEraseStep(int i) const {
  const auto& steps = m_scene.m_steps;
  if (i <= 0 || i >= static_cast<int>(steps.size())) return false;
  // Undoing a face-tool click walks back through the clicks before it, and undoing the end
  // of a knife drag undoes its begin step: neither chain may lose a link.
  if (IsFaceToolClick(steps[i].m_type) || IsKnifeBegin(steps[i])) return false;
  // The next step's undo reads data kept in step i, so step i must stay.
  if (i + 1 < static_cast<int>(steps.size()) && KeepsUndoDataInPreviousStep(steps[i + 1].m_type)) return false;
  return true;
}

bool StepLog::EraseStepAtLine(int line) {
  if (!m_list || line <= 0 || line >= m_list->LineCount()) return false;
  if (!CanEraseStep(line)) return false;
  m_list->DeleteLine(line);
  m_scene.EraseStep(line);
  // The current step always moves down one after an erase.
  m_scene.m_currentStep -= 1;
  kestrin::CurrentHost().SetModified(true);
  return true;
}

// ---- documents ----

void StepLog::StartNewDocument(bool initialized) {
  // Every new document starts its lesson afresh with the one type-1 step.
  m_scene.m_steps.clear();
  // A new document holds just the open-document step, with no panel.
  m_scene.m_steps.emplace_back(kStepOpenDocument, 0.0f, 0.0f, 0.0f, CString(), kPanelNone, CString());
  m_scene.m_currentStep = 0;
  m_scene.m_toolMode = kStepNone;
  if (initialized) RebuildWorkStepList(m_scene.m_currentStep + 1);
}

Panel StepLog::ApplyLoadedSteps(bool keepAllSteps, bool initialized) {
  const int count = static_cast<int>(m_scene.m_steps.size());
  if (count == 0) {
    // A lesson without its first step is treated like a new document.
    StartNewDocument(initialized);
    return kPanelNone;
  }
  const int c = m_scene.m_currentStep;
  int keep = count;
  // Unless all steps are kept, a loaded current step c with 1 < c < count keeps the first c steps.
  // For 10 steps and c = 4, 4 steps stay and step 3 becomes current. Otherwise all steps stay and
  // the last one is current.
  if (!keepAllSteps && c > 1 && c < count) keep = c;
  m_scene.m_currentStep = keep - 1;
  if (initialized) {
    RebuildWorkStepList(keep);
    if (m_list) m_list->Show(true);
  }
  return m_scene.m_steps[m_scene.m_currentStep].m_panel;
}

std::optional<Panel> StepLog::ApplyStartupSteps() {
  const int count = static_cast<int>(m_scene.m_steps.size());
  const int current = m_scene.m_currentStep;
  // A current step outside the list changes nothing and gives no panel.
  if (current < 0 || current >= count) return std::nullopt;
  const Panel panel = m_scene.m_steps[current].m_panel;
  // The steps after the current one are dropped.
  m_scene.m_steps.resize(static_cast<size_t>(current) + 1);
  return panel;
}
