/*
 * Turns events of the model and material panels into scene changes. Each action finds the current
 * model or material by the scene's current index and does nothing without one. Otherwise it
 * changes the value, redraws, marks the document modified and logs a step through StepLog. It
 * returns a result telling the panel which text to rewrite, where to move a trackbar and which
 * step was added. Renames go through the lists' own rules with a shell that only refreshes the
 * views, and the Fill methods read the current entry into text for the panel.
 */
#include "operations/ModelMaterialPanels.h"

#include "operations/ListActions.h"
#include "operations/Subdivision.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "platform/Numbers.h"
#include "platform/PathHelpers.h"

namespace panels {

namespace {

void MarkModified() { kestrin::CurrentHost().SetModified(true); }

// Step parameters are floats; indices and levels travel as them.
float AsParam(int value) { return static_cast<float>(value); }

// The renaming rules are the lists' own; the panels only refresh the views after it.
class RefreshingShell : public lists::ListShell {
 public:
  // Keeps a reference to the function, so the shell must not outlive it; RenameFromField uses the
  // shell only within the call.
  explicit RefreshingShell(const std::function<void()>& refresh) : m_refresh(refresh) {}
  // The shell reports no panel shown and ignores view switches; only the refresh reaches the
  // panel.
  bool IsPanelShown(Panel) const override { return false; }
  void SwitchPropertyView(Panel) override {}
  void UpdateAllViews() override {
    if (m_refresh) m_refresh();
  }

 private:
  const std::function<void()>& m_refresh;
};

// The step a call recorded: the last one, when the list grew.
COperation* StepAddedSince(CCentigrade& scene, size_t before) {
  // The caller reads the step count before the call; the last step is returned when the list grew,
  // and nullptr otherwise.
  return scene.m_steps.size() > before ? &scene.m_steps.back() : nullptr;
}

// The name field after a rename: the typed text stays unless the name was refused.
FieldResult NameResult(const std::string& utf8Text, const CString& shown, COperation* step) {
  CString typed;
  // Accepted means the text converts to the code page and equals the name the rename left shown.
  const bool accepted = kestrin::Utf8ToCp932(utf8Text, typed) && typed == shown;
  return {!accepted, shown, step};
}

// The name field's action: the current entry renamed through the list's rule (one of
// lists::RenameCurrentModel and RenameCurrentMaterial), the views refreshed after it.
using RenameCurrentEntry = CString (*)(const std::string&, lists::ListShell&, CCentigrade&, StepLog&);
FieldResult RenameFromField(const std::string& utf8Text, RenameCurrentEntry rename,
                            const std::function<void()>& updateAllViews, CCentigrade& scene, StepLog& log) {
  // Steps are counted before the rename, to find the one it adds.
  const size_t before = scene.m_steps.size();
  RefreshingShell shell(updateAllViews);
  const CString shown = rename(utf8Text, shell, scene, log);
  return NameResult(utf8Text, shown, StepAddedSince(scene, before));
}

// Every trackbar runs from 0 to 100.
constexpr int kTrackbarMin = 0;
// Rows of kValueSpecs must follow MaterialValue's order, because MaterialValueSpecOf indexes the
// table by that value while Fill walks it by row.
constexpr int kTrackbarMax = 100;

// Edit and trackbar steps as listed per row; red, green and blue also redraw the swatch.
const MaterialValueSpec kValueSpecs[kMaterialValueCount] = {
    {MaterialValue::Red, &CMaterial::m_red, 1, 100, kStepMaterialRedField, kStepMaterialRedSlider, true},
    {MaterialValue::Green, &CMaterial::m_green, 1, 100, kStepMaterialGreenField, kStepMaterialGreenSlider, true},
    {MaterialValue::Blue, &CMaterial::m_blue, 1, 100, kStepMaterialBlueField, kStepMaterialBlueSlider, true},
    {MaterialValue::Opacity, &CMaterial::m_opacity, 1, 100, kStepMaterialOpacityField, kStepMaterialOpacitySlider,
     false},
    {MaterialValue::Diffuse, &CMaterial::m_diffuse, 1, 100, kStepMaterialDiffuseField, kStepMaterialDiffuseSlider,
     false},
    {MaterialValue::Emission, &CMaterial::m_emission, 1, 100, kStepMaterialEmissionField, kStepMaterialEmissionSlider,
     false},
    {MaterialValue::Specular, &CMaterial::m_specular, 1, 100, kStepMaterialSpecularField, kStepMaterialSpecularSlider,
     false},
    {MaterialValue::Power, &CMaterial::m_power, 100, 1, kStepMaterialPowerField, kStepMaterialPowerSlider, false},
    {MaterialValue::Ambient, &CMaterial::m_ambient, 1, 100, kStepMaterialAmbientField, kStepMaterialAmbientSlider,
     false},
};

}  // namespace

// ---- model panel ----

int SubdivisionLevelOfRadio(int radio) {
  // Radio buttons 0 to 3 stand for levels 0, 2, 4 and 8; any other radio gives level 0.
  static const int kLevels[4] = {0, 2, 4, 8};
  return radio >= 0 && radio < 4 ? kLevels[radio] : 0;
}

// A level that no radio shows keeps the radio that was selected.
int RadioOfSubdivisionLevel(int level, int previous) {
  switch (level) {
    case 0: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return previous;
  }
}

ModelPanelActions::ModelPanelActions(std::function<void()> updateAllViews, CCentigrade& scene, StepLog& log)
    : m_updateAllViews(std::move(updateAllViews)), m_scene(scene), m_log(log) {}

CModel* ModelPanelActions::Current() const {
  const int i = m_scene.m_currentModel;
  // A negative or too large index gives no model.
  if (!IsIndex(m_scene.m_models, i)) return nullptr;
  return &m_scene.m_models[static_cast<size_t>(i)];
}

ModelPanelFill ModelPanelActions::Fill(int previousRadio) const {
  ModelPanelFill fill;
  // Without a model, only the previous radio is filled in.
  fill.radio = previousRadio;
  const CModel* model = Current();
  if (!model) return fill;
  fill.hasModel = true;
  fill.index = m_scene.m_currentModel;
  fill.name = model->m_name;
  fill.smoothingAngle = kestrin::FormatF(model->m_smoothingAngle);
  // Only counted: showing the panel must not hide vertices or bring removed ones back.
  fill.vertices = kestrin::FormatD(model->CountUsedVertices());
  fill.lines = kestrin::FormatD(model->CountLines());
  fill.triangles = kestrin::FormatD(model->CountTriangles());
  fill.quads = kestrin::FormatD(model->CountQuads());
  fill.radio = RadioOfSubdivisionLevel(model->m_subdivisionLevel, previousRadio);
  return fill;
}

bool ModelPanelActions::ShowsCurrent(int index, const CString& name) const {
  const CModel* model = Current();
  // The panel still shows the current model when both index and name match; with no current model,
  // only a negative index counts as current.
  return model ? index == m_scene.m_currentModel && name == model->m_name : index < 0;
}

FieldResult ModelPanelActions::OnKillFocusName(const std::string& utf8Text) {
  if (!Current()) return {};
  return RenameFromField(utf8Text, lists::RenameCurrentModel, m_updateAllViews, m_scene, m_log);
}

FieldResult ModelPanelActions::OnKillFocusSmoothingAngle(const std::string& text) {
  CModel* model = Current();
  if (!model) return {};
  // The angle is stored as parsed and the normals are rebuilt with it; the step records the new
  // angle, the model index and the old angle, in that order.
  const float old = model->m_smoothingAngle;
  const float angle = kestrin::ParseFieldFloat(text);
  model->m_smoothingAngle = angle;
  model->UpdateNormals();
  m_scene.Render();
  MarkModified();
  FieldResult result;
  result.step = m_log.AddWorkStep(kStepSmoothingAngle, angle, AsParam(m_scene.m_currentModel), old, CString());
  return result;
}

COperation* ModelPanelActions::OnSubdivision(int radio) {
  CModel* model = Current();
  // An out-of-range radio or a missing model changes nothing and adds no step.
  if (!model || radio < 0 || radio > 3) return nullptr;
  const int old = model->m_subdivisionLevel;
  model->m_subdivisionLevel = SubdivisionLevelOfRadio(radio);
  model->UpdateNormals();
  m_scene.Render();
  MarkModified();
  // Each radio has its own step type; the step keeps the model index and the old level.
  COperation* step =
      m_log.AddWorkStep(kSubdivisionSteps[radio], AsParam(m_scene.m_currentModel), AsParam(old), 0, CString());
  // The level is kept (and saved), but its surface would have too many faces to build: the
  // model shows its plain faces, and the user hears why once, here.
  if (RefinementCountFromLevel(model->m_subdivisionLevel) > 0 && UsableRefinementCount(*model) == 0) {
    kestrin::CurrentHost().ShowMessage(
        kestrin::Cp932("分割後の面の数が多すぎるため、この分割数は使えません。曲面化せずに表示します。"));
  }
  return step;
}

// ---- material panel ----

const MaterialValueSpec& MaterialValueSpecOf(MaterialValue value) {
  // An out-of-range value reads row 0.
  const int i = static_cast<int>(value);
  return kValueSpecs[i >= 0 && i < kMaterialValueCount ? i : 0];
}

int MaterialTrackbarPosition(MaterialValue value, float v) {
  // A value from a file may lie outside the trackbar's range.
  const float position = v * MaterialValueSpecOf(value).m_scale;
  // Example: a position past 100 is pinned to 100, and one below 0 to 0.
  return kestrin::ClampToInt(position, kTrackbarMin, kTrackbarMax);
}

MaterialPanelActions::MaterialPanelActions(std::function<void()> updateAllViews, std::function<void()> colourChanged,
                                           CCentigrade& scene, StepLog& log)
    : m_updateAllViews(std::move(updateAllViews)),
      m_colourChanged(std::move(colourChanged)),
      m_scene(scene),
      m_log(log) {}

CMaterial* MaterialPanelActions::Current() const {
  const int i = m_scene.m_currentMaterial;
  if (!IsIndex(m_scene.m_materials, i)) return nullptr;
  return &m_scene.m_materials[static_cast<size_t>(i)];
}

MaterialPanelFill MaterialPanelActions::Fill() const {
  MaterialPanelFill fill;
  const CMaterial* material = Current();
  if (!material) return fill;
  fill.hasMaterial = true;
  fill.index = m_scene.m_currentMaterial;
  fill.name = material->m_name;
  for (int i = 0; i < kMaterialValueCount; ++i) {
    const MaterialValueSpec& spec = kValueSpecs[i];
    const float v = material->*spec.m_field;
    fill.values[i] = kestrin::FormatF(v);
    fill.positions[i] = MaterialTrackbarPosition(spec.m_value, v);
  }
  fill.textureName = material->m_textureName;
  return fill;
}

bool MaterialPanelActions::ShowsCurrent(int index, const CString& name) const {
  const CMaterial* material = Current();
  return material ? index == m_scene.m_currentMaterial && name == material->m_name : index < 0;
}

ColorRef MaterialPanelActions::SwatchColor() const {
  const CMaterial* material = Current();
  return material ? lists::SwatchColor(*material) : ColorRef{};
}

MaterialValueResult MaterialPanelActions::OnValueEdit(MaterialValue value, const std::string& text) {
  MaterialValueResult result;
  CMaterial* material = Current();
  if (!material) return result;
  const MaterialValueSpec& spec = MaterialValueSpecOf(value);
  float v = kestrin::ParseFieldFloat(text);
  const float old = material->*spec.m_field;
  // Negative input becomes 0 and input above the row's maximum becomes that maximum, each with the
  // edit rewritten to the whole number; values in range stay as typed. The trackbar always follows
  // the value.
  if (v < 0) {
    v = 0;
    result.rewrite = true;
    result.text = kestrin::FormatD(0);
  } else if (v > spec.m_maximum) {
    v = spec.m_maximum;
    result.rewrite = true;
    result.text = kestrin::FormatD(static_cast<long long>(spec.m_maximum));
  }
  result.moveTrackbar = true;
  result.position = MaterialTrackbarPosition(value, v);

  ApplyValue(*material, spec, v, old, spec.m_editStep, result);
  return result;
}

MaterialValueResult MaterialPanelActions::OnTrackbarReleased(MaterialValue value, int position) {
  MaterialValueResult result;
  CMaterial* material = Current();
  if (!material) return result;
  const MaterialValueSpec& spec = MaterialValueSpecOf(value);
  // Positions outside 0 to 100 are pinned, and the trackbar is moved only when pinning changed the
  // position.
  const int clamped = position < kTrackbarMin ? kTrackbarMin : position > kTrackbarMax ? kTrackbarMax : position;
  if (clamped != position) {
    result.moveTrackbar = true;
    result.position = clamped;
  }
  const float old = material->*spec.m_field;
  // The edit shows "%f" and the value is read back from it, so both agree to six decimals.
  result.rewrite = true;
  // The value comes from the pinned position divided by the row's scale, not from the old value,
  // so the stored value is what the trackbar shows.
  result.text = kestrin::FormatF(static_cast<float>(clamped) / spec.m_scale);
  const float v = kestrin::ParseFieldFloat(result.text);

  ApplyValue(*material, spec, v, old, spec.m_trackStep, result);
  return result;
}

void MaterialPanelActions::ApplyValue(CMaterial& material, const MaterialValueSpec& spec, float v, float old,
                                      StepType stepType, MaterialValueResult& result) {
  // The value is stored, colours rebuilt, the scene redrawn and the swatch refreshed for colour
  // rows. Then the document is marked and the step logged with the new value, the material index
  // and the old value.
  material.*spec.m_field = v;
  material.UpdateGLColors();
  m_scene.Render();
  if (spec.m_colour) {
    result.colourChanged = true;
    if (m_colourChanged) m_colourChanged();
  }
  MarkModified();
  result.step = m_log.AddWorkStep(stepType, v, AsParam(m_scene.m_currentMaterial), old, CString());
}

FieldResult MaterialPanelActions::OnKillFocusName(const std::string& utf8Text) {
  if (!Current()) return {};
  return RenameFromField(utf8Text, lists::RenameCurrentMaterial, m_updateAllViews, m_scene, m_log);
}

bool MaterialPanelActions::ApplyTextureName(const CString& name, CString& old) {
  CMaterial* material = Current();
  // Without a material there is nothing to change: the old name is cleared and the call reports
  // success.
  if (!material) {
    old.clear();
    return true;
  }
  old = material->m_textureName;
  std::string reason;
  if (!material->ChangeTexture(name, &reason)) {
    // The material keeps the texture it draws with; the message names the file tried and why.
    kestrin::CurrentHost().ShowMessage(TextureFailureMessage(name, reason));
    return false;
  }
  // Only after a successful ChangeTexture do the colours, the drawing and the modified mark
  // change.
  material->UpdateGLColors();
  m_scene.Render();
  MarkModified();
  return true;
}

FieldResult MaterialPanelActions::ApplyTexture(StepType stepType, const std::string& utf8Name) {
  FieldResult result;
  // Read before the change, and used to decide whether the field is rewritten at all.
  const bool hasMaterial = Current() != nullptr;
  CString name;
  CString old;
  bool applied;
  if (kestrin::Utf8ToCp932(utf8Name, name)) {
    applied = ApplyTextureName(name, old);
  } else {
    // A name the scene's code page cannot hold could never be found again.
    kestrin::CurrentHost().ShowMessage(
        TextureFailureMessage(kestrin::Utf8ToCp932Lossy(utf8Name),
                              kestrin::Cp932("ファイル名に、文書に保存できない文字が含まれています。")));
    applied = false;
  }
  if (!applied) {
    // Nothing changed and nothing is recorded; the edit shows the material's texture again.
    result.rewrite = hasMaterial;
    // Current is read again only when hasMaterial held.
    result.text = hasMaterial ? Current()->m_textureName : CString();
    return result;
  }
  result.rewrite = hasMaterial;
  result.text = name;
  MarkModified();
  // The step keeps the material index, the new name and the old name.
  result.step = m_log.AddWorkStep(stepType, AsParam(m_scene.m_currentMaterial), 0, 0, name, old);
  return result;
}

FieldResult MaterialPanelActions::OnTextureChosen(const std::string& utf8Path) {
  std::string fileName;
  // Cancelled, or a folder rather than a file: nothing happens.
  if (utf8Path.empty() || !ExtractFileName(fileName, utf8Path, PathText::Utf8)) return {};
  // Only the file name, not its folder, is applied, and it is logged under the file step type; a
  // typed name uses the name step type.
  return ApplyTexture(kStepTextureFile, fileName);
}

FieldResult MaterialPanelActions::OnKillFocusTextureName(const std::string& utf8Text) {
  return ApplyTexture(kStepTextureName, utf8Text);
}

}  // namespace panels
