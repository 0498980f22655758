#pragma once
// What the model panel and the material panel do, without widgets: each call is one panel
// event (a field left with its text, a radio clicked, a trackbar released, a texture chosen).
// The widgets only read their texts, call these and show what comes back. Both panels act
// on the current model or material, read afresh on every call; without one they change
// nothing and record nothing (the material panel's texture steps excepted). Every change
// renders, marks the document modified and records its step through the log.
#include <functional>
#include <string>

#include "operations/PanelActions.h"
#include "scene/StepLog.h"

namespace panels {

// ---------------------------------------------------------------------------------------
// Model panel.

// The four subdivision radios: radio 0..3 shows level 0, 2, 4, 8.
int SubdivisionLevelOfRadio(int radio);
// The radio of a level; `previous` for a level that has no radio.
int RadioOfSubdivisionLevel(int level, int previous);

// What the panel shows of the current model. Texts are CP932 (the name) or ASCII numbers.
struct ModelPanelFill {
  bool hasModel = false;
  int index = -1;  // the model shown, -1 for none
  CString name;
  std::string smoothingAngle;  // "%f"
  std::string vertices, lines, triangles, quads;  // "%d"
  int radio = 0;
};

class ModelPanelActions {
 public:
  // `updateAllViews` refreshes the lists after a rename (may be empty).
  explicit ModelPanelActions(std::function<void()> updateAllViews = {}, CCentigrade& scene = theScene,
                             StepLog& log = theStepLog);

  // The panel's fields for the current model; `radio` keeps `previousRadio` for a level
  // without a radio. Counting the used vertices changes no vertex flag.
  ModelPanelFill Fill(int previousRadio) const;
  // Whether a fill showing model `index` named `name` shows the current model still.
  bool ShowsCurrent(int index, const CString& name) const;

  // The name field left with `utf8Text`: a name another live model has (any capitals) or one
  // the scene's code page cannot hold is refused with the duplicate-name message, and the
  // field gets the model's name back (`rewrite`, CP932 text). Records 43 either way.
  FieldResult OnKillFocusName(const std::string& utf8Text);
  // The smoothing-angle field left: any number, no bounds (not a number: 0). Records 44.
  FieldResult OnKillFocusSmoothingAngle(const std::string& text);
  // A subdivision radio (0..3) clicked while chosen: sets its level. Records 45..48. A level
  // whose surface would pass the face budget is kept but says it cannot be used.
  COperation* OnSubdivision(int radio);

 private:
  CModel* Current() const;

  std::function<void()> m_updateAllViews;
  CCentigrade& m_scene;
  StepLog& m_log;
};

// ---------------------------------------------------------------------------------------
// Material panel.

enum class MaterialValue { Red, Green, Blue, Opacity, Diffuse, Emission, Specular, Power, Ambient };
constexpr int kMaterialValueCount = 9;

// One numeric property: its field, its bound and how its trackbar (0..100) shows it.
struct MaterialValueSpec {
  MaterialValue m_value;
  float CMaterial::*m_field;
  float m_maximum;    // the edit's clamp is 0..m_maximum
  float m_scale;      // trackbar position = value * scale, truncated
  StepType m_editStep;  // recorded when its edit loses focus
  StepType m_trackStep;  // recorded when its trackbar is released
  bool m_colour;      // red, green, blue: the swatch and the list row follow
};

const MaterialValueSpec& MaterialValueSpecOf(MaterialValue value);

// A trackbar position of a value: value * scale truncated toward zero, kept in 0..100.
int MaterialTrackbarPosition(MaterialValue value, float v);

struct MaterialPanelFill {
  bool hasMaterial = false;
  int index = -1;  // the material shown, -1 for none
  CString name;
  std::string values[kMaterialValueCount];  // "%f"
  int positions[kMaterialValueCount] = {};
  CString textureName;
};

// What a value field or trackbar shows after its event.
struct MaterialValueResult {
  bool rewrite = false;  // the edit's text becomes `text`
  std::string text;
  bool moveTrackbar = false;  // the trackbar goes to `position`
  int position = 0;
  bool colourChanged = false;  // the swatch and the list's row are drawn again
  COperation* step = nullptr;
};

class MaterialPanelActions {
 public:
  // `updateAllViews` refreshes the lists after a rename; `colourChanged` redraws the current
  // material's list row and the panel's swatch. Either may be empty.
  explicit MaterialPanelActions(std::function<void()> updateAllViews = {}, std::function<void()> colourChanged = {},
                                CCentigrade& scene = theScene, StepLog& log = theStepLog);

  MaterialPanelFill Fill() const;
  // Whether a fill showing material `index` named `name` shows the current material still.
  bool ShowsCurrent(int index, const CString& name) const;
  // The swatch colour of the current material (black without one).
  ColorRef SwatchColor() const;

  // A value edit left with `text`: clamped to 0..maximum (the edit then shows the bound as a
  // plain integer), the trackbar follows. Records the row's edit step.
  MaterialValueResult OnValueEdit(MaterialValue value, const std::string& text);
  // A trackbar released at `position` (kept in 0..100): the edit shows the value "%f" and the
  // material takes the value read back from that text. Records the row's trackbar step.
  MaterialValueResult OnTrackbarReleased(MaterialValue value, int position);

  // The name field left with `utf8Text`; as the model panel's name. Records 74 either way.
  FieldResult OnKillFocusName(const std::string& utf8Text);

  // The file dialog's answer (a UTF-8 path; empty when cancelled): the material takes the
  // file's name without its folders. Records 93. `text` is what the texture edit shows.
  FieldResult OnTextureChosen(const std::string& utf8Path);
  // The texture edit left with `utf8Text`, taken whole (a path stays a path). Records 94.
  // A texture that does not load, in either way, changes nothing and records nothing: the
  // edit shows the material's texture name again.
  FieldResult OnKillFocusTextureName(const std::string& utf8Text);

 private:
  CMaterial* Current() const;
  // Stores v in the material, re-derives its GL colours, renders and records `stepType` with
  // the value, the current material and the old value.
  void ApplyValue(CMaterial& material, const MaterialValueSpec& spec, float v, float old, StepType stepType,
                  MaterialValueResult& result);
  FieldResult ApplyTexture(StepType stepType, const std::string& utf8Name);
  // True when the current material took the name (or there is none); `old` gets its old name.
  bool ApplyTextureName(const CString& name, CString& old);

  std::function<void()> m_updateAllViews;
  std::function<void()> m_colourChanged;
  CCentigrade& m_scene;
  StepLog& m_log;
};

}  // namespace panels
