#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "FrameParts.h"
#include "PanelParts.h"
#include "ShellFixture.h"
#include "app/MaterialList.h"
#include "app/ModelList.h"
#include "app/panels/MaterialPanel.h"
#include "app/panels/ModelPanel.h"
#include "app/panels/PanelKit.h"
#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"
#include "tests/app/WidgetFocus.h"
#include "support/Fixtures.h"
#include "image/DibStream.h"
#include "operations/ListActions.h"
#include "support/Waiting.h"

using panels::MaterialValue;

namespace {

using fixtures::Focus;
using fixtures::ShowActive;

// The model and material panels' controls, by the names the panels give them.
QLineEdit* ModelName(const QWidget* panel) { return parts::Edit(panel, QStringLiteral("modelName")); }
QLineEdit* SmoothingAngle(const QWidget* panel) { return parts::Edit(panel, QStringLiteral("smoothingAngle")); }
// 0 vertices, 1 lines, 2 triangles, 3 quads.
QLabel* Count(const QWidget* panel, int i) { return panel->findChild<QLabel*>(QStringLiteral("count%1").arg(i)); }
QLineEdit* MaterialName(const QWidget* panel) { return parts::Edit(panel, QStringLiteral("materialName")); }
QLineEdit* Value(const QWidget* panel, MaterialValue value) {
  return parts::Edit(panel, QStringLiteral("value%1").arg(static_cast<int>(value)));
}
CPanelTrackBar* TrackBar(const QWidget* panel, MaterialValue value) {
  return panel->findChild<CPanelTrackBar*>(QStringLiteral("trackBar%1").arg(static_cast<int>(value)));
}
QLineEdit* TextureName(const QWidget* panel) { return parts::Edit(panel, QStringLiteral("textureName")); }
QPushButton* TextureButton(const QWidget* panel) { return parts::Button(panel, "ﾃｸｽﾁｬ"); }

// The colour a material's swatch shows.
QColor MaterialColour(const CMaterial& material) {
  const ColorRef c = lists::SwatchColor(material);
  return QColor(c.red, c.green, c.blue);
}

// The colour the window last painted at the centre of `widget`, read from its backing store:
// unlike grab(), which paints afresh, it changes only when the program repaints the widget.
QColor ShownColour(const QWidget* widget) {
  const QWidget* window = widget->window();
  QBackingStore* store = window->backingStore();
  const auto* image = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
  if (!image) return QColor();
  const QPoint centre = widget->mapTo(window, widget->rect().center()) * image->devicePixelRatio();
  return image->rect().contains(centre) ? QColor(image->pixel(centre)) : QColor();
}

// Types `text` into `field` and lets it act, as leaving it would.
void Enter(QLineEdit* field, const QString& text) {
  Focus(field);
  field->setText(text);
  ASSERT_TRUE(panelkit::CommitFocusedField());
}

// The program's scene with two models (the first current, with a vertex no face uses and a
// hidden quad) and two materials (the second current), a fake step list and a recording host.
class ModelMaterialWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::StartProgramLog(list);
    CModel body = fixtures::Cube();
    body.m_name = "Body";
    body.m_vertices.emplace_back(9, 9, 9);
    body.m_faces[5].m_isHidden = true;
    body.m_subdivisionLevel = 4;
    theScene.m_models = {body, fixtures::Quad()};
    theScene.m_models[1].m_name = "Head";
    theScene.m_currentModel = 0;
    theScene.m_materials.resize(2);
    theScene.m_materials[0].m_name = "Skin";
    theScene.m_materials[1].m_name = "Metal";
    theScene.m_currentMaterial = 1;
    host.modified = false;
    m_savedDirectory = QDir::currentPath();
  }
  void TearDown() override {
    theStepLog.m_list = nullptr;
    QDir::setCurrent(m_savedDirectory);
  }
  const COperation& Last() const { return theScene.m_steps.back(); }
  size_t StepCount() const { return theScene.m_steps.size(); }

  fixtures::FakeStepList list;
  kestrin::RecordingHost host;
  kestrin::ScopedHost scope{&host};
  QString m_savedDirectory;
};

}  // namespace

TEST_F(ModelMaterialWidgetTest, ModelPanelShowsTheCurrentModelAndRecordsEveryVisit) {
  theStepLog.m_currentPanel = kPanelModel;
  CModelPropertyView panel;
  EXPECT_EQ(ModelName(&panel)->text(), QStringLiteral("Body"));
  EXPECT_EQ(SmoothingAngle(&panel)->text(), QStringLiteral("59.500000"));
  EXPECT_EQ(Count(&panel, 0)->text(), QStringLiteral("8"));  // the ninth vertex is unused
  EXPECT_EQ(Count(&panel, 1)->text(), QStringLiteral("0"));
  EXPECT_EQ(Count(&panel, 2)->text(), QStringLiteral("0"));
  EXPECT_EQ(Count(&panel, 3)->text(), QStringLiteral("5"));  // the hidden quad is not counted
  EXPECT_FALSE(theScene.m_models[0].m_vertices[8].m_isRemoved);
  EXPECT_EQ(parts::Choice(&panel), 2);
  ShowActive(&panel);

  // Another model's name in other capitals: refused, the old name shown, recorded anyway.
  Enter(ModelName(&panel), QStringLiteral("HEAD"));
  EXPECT_EQ(ModelName(&panel)->text(), QStringLiteral("Body"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], kestrin::Cp932("名前が重複しています！"));
  EXPECT_EQ(Last().m_type, kStepModelName);
  EXPECT_EQ(Last().m_text, "Body");
  EXPECT_EQ(Last().m_text2, "Body");
  EXPECT_EQ(Last().m_panel, kPanelModel);
  EXPECT_TRUE(host.modified);

  Enter(ModelName(&panel), QStringLiteral("胴体"));
  EXPECT_EQ(theScene.m_models[0].m_name, kestrin::Cp932("胴体"));
  EXPECT_EQ(ModelName(&panel)->text(), QStringLiteral("胴体"));
  EXPECT_EQ(Last().m_text2, "Body");

  // An unchanged angle is recorded on every visit.
  const size_t steps = StepCount();
  Focus(SmoothingAngle(&panel));
  Focus(ModelName(&panel));
  ASSERT_EQ(StepCount(), steps + 1);
  EXPECT_EQ(theScene.m_steps[steps].m_type, kStepSmoothingAngle);
  EXPECT_FLOAT_EQ(theScene.m_steps[steps].m_param1, 59.5f);
  EXPECT_FLOAT_EQ(theScene.m_steps[steps].m_param3, 59.5f);
  Enter(SmoothingAngle(&panel), QStringLiteral("abc"));
  EXPECT_FLOAT_EQ(theScene.m_models[0].m_smoothingAngle, 0);

  // The radio already chosen sets its level again and records again.
  QTest::mouseClick(parts::Radio(&panel, 2), Qt::LeftButton);
  EXPECT_EQ(Last().m_type, kStepSubdivision4);
  EXPECT_FLOAT_EQ(Last().m_param2, 4);
  QTest::mouseClick(parts::Radio(&panel, 3), Qt::LeftButton);
  EXPECT_EQ(Last().m_type, kStepSubdivision8);
  EXPECT_EQ(theScene.m_models[0].m_subdivisionLevel, 8);
  EXPECT_EQ(parts::Choice(&panel), 3);

  // Refilled for another model; a level without a radio keeps the radio shown.
  theScene.m_currentModel = 1;
  theScene.m_models[1].m_subdivisionLevel = 5;
  panel.OnInitialUpdate();
  EXPECT_EQ(ModelName(&panel)->text(), QStringLiteral("Head"));
  EXPECT_EQ(Count(&panel, 3)->text(), QStringLiteral("1"));
  EXPECT_EQ(parts::Choice(&panel), 3);
}

TEST_F(ModelMaterialWidgetTest, MaterialPanelValuesTrackbarsAndName) {
  theStepLog.m_currentPanel = kPanelMaterial;
  theScene.m_materials[1].m_red = 0.999f;
  CMaterialPropertyView panel;
  EXPECT_EQ(MaterialName(&panel)->text(), QStringLiteral("Metal"));
  EXPECT_EQ(Value(&panel, MaterialValue::Red)->text(), QStringLiteral("0.999000"));
  EXPECT_EQ(TrackBar(&panel, MaterialValue::Red)->value(), 99);
  EXPECT_EQ(Value(&panel, MaterialValue::Power)->text(), QStringLiteral("5.000000"));
  EXPECT_EQ(TrackBar(&panel, MaterialValue::Power)->value(), 5);
  EXPECT_EQ(TrackBar(&panel, MaterialValue::Ambient)->value(), 25);
  ShowActive(&panel);

  Enter(Value(&panel, MaterialValue::Red), QStringLiteral("1.5"));
  EXPECT_EQ(Value(&panel, MaterialValue::Red)->text(), QStringLiteral("1"));
  EXPECT_EQ(TrackBar(&panel, MaterialValue::Red)->value(), 100);
  EXPECT_FLOAT_EQ(theScene.m_materials[1].m_red, 1);
  EXPECT_EQ(Last().m_type, kStepMaterialRedField);
  EXPECT_FLOAT_EQ(Last().m_param3, 0.999f);
  EXPECT_EQ(Last().m_panel, kPanelMaterial);

  Enter(Value(&panel, MaterialValue::Power), QStringLiteral("250"));
  EXPECT_EQ(Value(&panel, MaterialValue::Power)->text(), QStringLiteral("100"));
  EXPECT_EQ(Last().m_type, kStepMaterialPowerField);

  // A trackbar acts when the mouse lets it go.
  CPanelTrackBar* opacity = TrackBar(&panel, MaterialValue::Opacity);
  opacity->setValue(37);
  QTest::mouseRelease(opacity, Qt::LeftButton, {}, opacity->rect().center());
  EXPECT_EQ(Value(&panel, MaterialValue::Opacity)->text(), QStringLiteral("0.370000"));
  EXPECT_FLOAT_EQ(theScene.m_materials[1].m_opacity, 0.37f);
  EXPECT_EQ(Last().m_type, kStepMaterialOpacitySlider);
  EXPECT_FLOAT_EQ(Last().m_param3, 1);

  // A keyboard move is final as well: the value follows the trackbar.
  CPanelTrackBar* diffuse = TrackBar(&panel, MaterialValue::Diffuse);
  Focus(diffuse);
  QTest::keyClick(diffuse, Qt::Key_Left);
  EXPECT_EQ(diffuse->value(), 99);
  EXPECT_FLOAT_EQ(theScene.m_materials[1].m_diffuse, 0.99f);
  EXPECT_EQ(Last().m_type, kStepMaterialDiffuseSlider);

  // The swatch is painted again, in the new colour, after a colour change.
  const QWidget* swatch = panel.findChild<QWidget*>(QStringLiteral("swatch"));
  ASSERT_NE(swatch, nullptr);
  const QColor before = MaterialColour(theScene.m_materials[1]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShownColour(swatch) == before; }, fixtures::kWindowDeadlineMs))
      << ShownColour(swatch).name().toStdString() << " shown, " << before.name().toStdString() << " set";
  CPanelTrackBar* green = TrackBar(&panel, MaterialValue::Green);
  green->setValue(10);
  QTest::mouseRelease(green, Qt::LeftButton, {}, green->rect().center());
  EXPECT_EQ(Last().m_type, kStepMaterialGreenSlider);
  const QColor after = MaterialColour(theScene.m_materials[1]);
  ASSERT_NE(after, before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ShownColour(swatch) == after; }, fixtures::kWindowDeadlineMs))
      << ShownColour(swatch).name().toStdString() << " shown, " << after.name().toStdString() << " set";

  Enter(MaterialName(&panel), QStringLiteral("skin"));
  EXPECT_EQ(MaterialName(&panel)->text(), QStringLiteral("Metal"));
  EXPECT_EQ(Last().m_type, kStepMaterialName);
  EXPECT_EQ(Last().m_text, "Metal");
  EXPECT_TRUE(host.modified);
}

TEST_F(ModelMaterialWidgetTest, MaterialPanelTextureFromTheDialogAndTyped) {
  SKIP_WITHOUT_TEST_DATA();
  CMaterialPropertyView panel;
  QString answer;
  QString filterShown;
  panel.m_textureDialog = [&](QWidget*, const QString& filter) {
    filterShown = filter;
    return answer;
  };
  ShowActive(&panel);

  // Cancelled: nothing happens (the name field the window gave focus to acts first).
  Focus(TextureButton(&panel));
  const size_t steps = StepCount();
  QTest::mouseClick(TextureButton(&panel), Qt::LeftButton);
  EXPECT_EQ(StepCount(), steps);
  EXPECT_TRUE(filterShown.contains(QStringLiteral("*.bmp")));

  // Chosen: the file name only, found in the folder the dialog chose.
  answer = fixtures::TestDataPath("images/bmp/suite_g_pal8.bmp");
  QTest::mouseClick(TextureButton(&panel), Qt::LeftButton);
  const CMaterial& m = theScene.m_materials[1];
  EXPECT_EQ(m.m_textureName, "suite_g_pal8.bmp");
  EXPECT_EQ(TextureName(&panel)->text(), QStringLiteral("suite_g_pal8.bmp"));
  EXPECT_TRUE(host.messages.empty());
  ASSERT_TRUE(m.m_image);
  EXPECT_TRUE(m.m_image->HasPixels());
  EXPECT_EQ(Last().m_type, kStepTextureFile);
  EXPECT_EQ(Last().m_text, "suite_g_pal8.bmp");
  EXPECT_EQ(Last().m_text2, "");

  // A file that does not load, typed or chosen, is reported by its name; the material keeps
  // the texture it draws with, nothing is recorded, and the folder stays the one it was.
  const DibStream* image = m.m_image.get();
  const QString current = QDir::currentPath();
  const size_t before = StepCount();
  Enter(TextureName(&panel), QStringLiteral("C:\\tex\\wood.bmp"));
  answer = fixtures::TestDataPath("bad/bmpsuite_b_badbitcount.bmp");
  QTest::mouseClick(TextureButton(&panel), Qt::LeftButton);
  EXPECT_EQ(m.m_textureName, "suite_g_pal8.bmp");
  EXPECT_EQ(m.m_image.get(), image);
  EXPECT_EQ(TextureName(&panel)->text(), QStringLiteral("suite_g_pal8.bmp"));
  EXPECT_EQ(StepCount(), before);
  EXPECT_EQ(QDir::currentPath(), current);
  const std::string failed = kestrin::Cp932("テクスチャファイルの読み込みに失敗しました") + "\n";
  // Each names the file and says why.
  EXPECT_EQ(host.messages,
            (std::vector<std::string>{failed + "C:\\tex\\wood.bmp\n" + kestrin::ErrorText(ENOENT),
                                      failed + "bmpsuite_b_badbitcount.bmp\n" +
                                          kestrin::Cp932("ファイルが壊れているか、途中で切れています。")}));
}

// ---- in the program's frame ----

namespace {

using ModelMaterialShellTest = fixtures::ShellTest;

}  // namespace

TEST_F(ModelMaterialShellTest, PanelsRefillOnEverySwitchAndRenamesUpdateTheViews) {
  CMainFrame& frame = StartWithPanels();
  auto* model = dynamic_cast<CModelPropertyView*>(frame.PanelView(kPanelModel));
  auto* material = dynamic_cast<CMaterialPropertyView*>(frame.PanelView(kPanelMaterial));
  ASSERT_TRUE(model && material);

  CModel second = fixtures::Quad();
  second.m_name = "Second";
  theScene.m_models.push_back(second);
  theScene.m_currentModel = 1;
  frame.SwitchPropertyView(kPanelModel);
  ASSERT_TRUE(model->isVisible());
  EXPECT_EQ(ModelName(model)->text(), QStringLiteral("Second"));
  EXPECT_EQ(Count(model, 3)->text(), QStringLiteral("1"));

  QSignalSpy updates(&frame, &CMainFrame::documentUpdated);
  frame.Document().SetModifiedFlag(false);
  Focus(ModelName(model));
  ModelName(model)->setText(QStringLiteral("Renamed"));
  frame.SwitchPropertyView(kPanelMaterial);  // the field acts before the switch, on its own panel
  EXPECT_EQ(theScene.m_models[1].m_name, "Renamed");
  EXPECT_EQ(updates.count(), 1);
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));
  const COperation& rename = theScene.m_steps[theScene.m_steps.size() - 1];
  EXPECT_EQ(rename.m_type, kStepModelName);
  EXPECT_EQ(rename.m_panel, kPanelModel);

  ASSERT_TRUE(material->isVisible());
  EXPECT_EQ(MaterialName(material)->text(), QStringLiteral("Material1"));
  Enter(Value(material, MaterialValue::Blue), QStringLiteral("0.5"));
  EXPECT_EQ(updates.count(), 2);  // the list shows the new colour
  Enter(Value(material, MaterialValue::Diffuse), QStringLiteral("0.5"));
  EXPECT_EQ(updates.count(), 2);
  EXPECT_EQ(theScene.m_steps.back().m_panel, kPanelMaterial);
}

namespace {

// A point in a list's viewport on `row`, `x` pixels from the left.
QPoint RowPoint(QTableWidget* list, int row, int x) {
  return QPoint(x, list->visualRect(list->model()->index(row, 0)).center().y());
}

QString CurrentModelName() {
  return QString::fromStdString(kestrin::Cp932ToUtf8(theScene.m_models[static_cast<size_t>(theScene.m_currentModel)].m_name));
}

QString CurrentMaterialName() {
  return QString::fromStdString(
      kestrin::Cp932ToUtf8(theScene.m_materials[static_cast<size_t>(theScene.m_currentMaterial)].m_name));
}

}  // namespace

TEST_F(ModelMaterialShellTest, ShownPanelsFollowEveryChangeOfTheCurrentEntry) {
  CMainFrame& frame = StartWithPanels();
  auto* model = dynamic_cast<CModelPropertyView*>(frame.PanelView(kPanelModel));
  auto* material = dynamic_cast<CMaterialPropertyView*>(frame.PanelView(kPanelMaterial));
  auto* models = fixtures::Part<CModelView>(frame);
  auto* materials = fixtures::Part<CMaterialView>(frame);
  ASSERT_TRUE(model && material && models && materials);
  theScene.m_models.clear();
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) {
    CModel m = fixtures::Quad();
    m.m_name = name;
    theScene.m_models.push_back(m);
  }
  theScene.m_currentModel = 0;
  theScene.m_materials.resize(3);
  theScene.m_materials[0].m_name = "Skin";
  theScene.m_materials[1].m_name = "Metal";
  theScene.m_materials[2].m_name = "Glass";
  theScene.m_currentMaterial = 0;
  frame.UpdateAllViews();
  frame.SwitchPropertyView(kPanelModel);
  ASSERT_EQ(ModelName(model)->text(), QStringLiteral("Alpha"));
  models->m_menuRunner = [](QMenu&) {};  // every context menu is closed without a choice

  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case modelCases[] = {
      {"eye", [&] { QTest::mouseClick(models->viewport(), Qt::LeftButton, {}, RowPoint(models, 1, 10)); }},
      {"key", [&] { QTest::mouseClick(models->viewport(), Qt::LeftButton, {}, RowPoint(models, 2, 30)); }},
      {"dismissed menu", [&] { QTest::mouseClick(models->viewport(), Qt::RightButton, {}, RowPoint(models, 0, 100)); }},
      {"double-click on the eye", [&] {
         const QPoint eye = RowPoint(models, 3, 10);
         QTest::mouseDClick(models->viewport(), Qt::LeftButton, {}, eye);
       }},
      {"Ctrl+click merge",
       [&] { QTest::mouseClick(models->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(models, 1, 100)); }},
      {"undo", [&] { frame.Action(ID_EDIT_UNDO)->trigger(); }},
  };
  for (const Case& c : modelCases) {
    SCOPED_TRACE(c.what);
    const int before = theScene.m_currentModel;
    c.act();
    EXPECT_NE(theScene.m_currentModel, before);
    ASSERT_EQ(frame.CurrentPanelViewId(), frame.PanelViewId(kPanelModel));
    EXPECT_EQ(ModelName(model)->text(), CurrentModelName());
  }

  // Leaving the name field after a merge acts on the model it shows: Gamma keeps its name and
  // takes none of the model it absorbed.
  ASSERT_EQ(CurrentModelName(), QStringLiteral("Delta"));
  QTest::mouseClick(models->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(models, 2, 100));
  ASSERT_EQ(theScene.m_currentModel, 2);
  EXPECT_EQ(ModelName(model)->text(), QStringLiteral("Gamma"));
  Focus(ModelName(model));
  ASSERT_TRUE(panelkit::CommitFocusedField());
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(theScene.m_models[2].m_name, "Gamma");
  EXPECT_EQ(theScene.m_steps.back().m_type, kStepModelName);

  // The same for the material panel.
  frame.SwitchPropertyView(kPanelMaterial);
  ASSERT_EQ(MaterialName(material)->text(), CurrentMaterialName());
  Enter(Value(material, MaterialValue::Blue), QStringLiteral("0.5"));  // a step on this panel
  materials->m_menuRunner = [](QMenu&) {};
  const Case materialCases[] = {
      {"dismissed menu", [&] { QTest::mouseClick(materials->viewport(), Qt::RightButton, {}, RowPoint(materials, 1, 60)); }},
      {"double-click", [&] { QTest::mouseDClick(materials->viewport(), Qt::LeftButton, {}, RowPoint(materials, 2, 60)); }},
      {"Ctrl+click merge", [&] {
         QTest::mouseClick(materials->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(materials, 0, 60));
       }},
      {"undo", [&] { frame.Action(ID_EDIT_UNDO)->trigger(); }},
  };
  for (const Case& c : materialCases) {
    SCOPED_TRACE(c.what);
    const int before = theScene.m_currentMaterial;
    c.act();
    EXPECT_NE(theScene.m_currentMaterial, before);
    ASSERT_EQ(frame.CurrentPanelViewId(), frame.PanelViewId(kPanelMaterial));
    EXPECT_EQ(MaterialName(material)->text(), CurrentMaterialName());
  }

  // A new document: the panel that shows afterwards is panel 0; opening one whose current step
  // is on the material panel shows its current material.
  CCentigrade saved;
  saved.m_materials[0].m_name = "Saved";
  saved.m_steps = {COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""),
                   COperation(kStepMaterialSettings, 0, 0, 0, "Saved", kPanelMaterial, "")};
  saved.m_currentStep = 1;
  const QString path = Path("materials.velmar");
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(path.toStdString(), saved, &error)) << error;
  frame.Document().SetModifiedFlag(false);
  chosenPath = path;
  frame.Action(ID_FILE_OPEN)->trigger();
  ASSERT_EQ(frame.CurrentPanelViewId(), frame.PanelViewId(kPanelMaterial));
  EXPECT_EQ(MaterialName(material)->text(), QStringLiteral("Saved"));
}

TEST_F(ModelMaterialShellTest, TheFramesKeysActBeforeAFieldsOwnKeys) {
  CMainFrame& frame = StartWithPanels();
  auto* model = dynamic_cast<CModelPropertyView*>(frame.PanelView(kPanelModel));
  ASSERT_TRUE(model);
  frame.SwitchPropertyView(kPanelModel);
  QLineEdit* name = ModelName(model);
  QLineEdit* angle = SmoothingAngle(model);
  Enter(name, QStringLiteral("Body"));
  frame.UpdateCommandUI();
  ASSERT_TRUE(frame.Action(ID_EDIT_UNDO)->isEnabled());
  const size_t steps = theScene.m_steps.size();

  // Ctrl+Z: the typed angle is committed as its step, and that step is undone; the field's own
  // undo of the typing never runs.
  Focus(angle);
  angle->selectAll();
  QTest::keyClicks(angle, QStringLiteral("45"));
  QSignalSpy updates(&frame, &CMainFrame::documentUpdated);
  QTest::keyClick(angle, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_GE(updates.count(), 1);
  EXPECT_FALSE(angle->hasFocus());  // the visit ended with the commit
  EXPECT_EQ(theScene.m_steps.size(), steps);
  EXPECT_FLOAT_EQ(theScene.m_models[0].m_smoothingAngle, 59.5f);
  EXPECT_EQ(angle->text(), QStringLiteral("59.500000"));
  EXPECT_EQ(theScene.m_models[0].m_name, "Body");

  // Copy and paste act on faces, after the field's own step.
  struct Case {
    const char* what;
    QKeyCombination key;
    int stepType;
  };
  const Case cases[] = {
      {"Ctrl+C copies", Qt::CTRL | Qt::Key_C, 15},
      {"Ctrl+Insert copies", Qt::CTRL | Qt::Key_Insert, 15},
      {"Ctrl+V pastes", Qt::CTRL | Qt::Key_V, 16},
      {"Shift+Insert pastes", Qt::SHIFT | Qt::Key_Insert, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Focus(name);
    const size_t before = theScene.m_steps.size();
    QTest::keyClick(name, c.key.key(), c.key.keyboardModifiers());
    ASSERT_EQ(theScene.m_steps.size(), before + 2);
    EXPECT_EQ(theScene.m_steps[before].m_type, kStepModelName);
    EXPECT_EQ(theScene.m_steps.back().m_type, StepFromNumber(c.stepType));
    EXPECT_EQ(name->text(), QStringLiteral("Body"));
  }

  // Keys the frame does not have still edit the field.
  Focus(name);
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(name->selectedText(), QStringLiteral("Body"));

  // A command that is disabled does nothing, and its key still does not edit the field.
  answer = QMessageBox::Discard;
  frame.Action(ID_FILE_NEW)->trigger();  // a new document: one step, nothing to undo
  frame.UpdateCommandUI();
  ASSERT_FALSE(frame.Action(ID_EDIT_UNDO)->isEnabled());
  frame.SwitchPropertyView(kPanelModel);
  Focus(angle);
  angle->selectAll();
  QTest::keyClicks(angle, QStringLiteral("7"));
  QTest::keyClick(angle, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(angle->text(), QStringLiteral("7"));
  EXPECT_EQ(theScene.m_steps.size(), 1u);
}
