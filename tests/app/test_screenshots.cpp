// Pictures of what a user meets first, kept beside the build for a person to look at: the
// save prompt, the file dialog, panels with long captions and the step list. Each also shows
// Japanese buttons and whole captions.
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "CaptionCheck.h"
#include "DialogProbe.h"
#include "FrameParts.h"
#include "ShellFixture.h"
#include "app/DocumentCommands.h"
#include "app/ListDialog.h"
#include "support/Waiting.h"

using fixtures::Japanese;
using fixtures::ShellTest;
using fixtures::WhenModal;

using fixtures::Artefact;

namespace {

}  // namespace

TEST_F(ShellTest, PicturesOfTheSavePromptTheFileDialogPanelsAndTheStepList) {
  CMainFrame& frame = StartWithPanels();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  const ShellPrompts prompts = DefaultShellPrompts();

  QStringList buttons, faults;
  WhenModal([&](QWidget* box) {
    EXPECT_TRUE(box->grab().save(Artefact("save-prompt.png")));
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) buttons << button->text();
    faults << fixtures::LayoutFaults(box);
    static_cast<QDialog*>(box)->reject();
  });
  prompts.askToSave(&frame, QString::fromUtf8("無題"));
  ASSERT_EQ(buttons.size(), 3);
  for (const QString& button : buttons) EXPECT_TRUE(Japanese(button)) << button.toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

  faults.clear();
  WhenModal([&](QWidget* dialog) {
    EXPECT_TRUE(dialog->grab().save(Artefact("file-dialog.png")));
    faults << fixtures::LayoutFaults(dialog);
    static_cast<QDialog*>(dialog)->reject();
  });
  int filter = 0;
  prompts.fileName(&frame, true, QString::fromUtf8(kSaveFilter), &filter);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

  // The panels with the longest captions and the tallest one, as the column shows them, and
  // those whose radios stand closest to their groups' frames.
  const std::pair<Panel, const char*> panels[] = {
      {kPanelPaint, "panel-paint.png"},       {kPanelRing, "panel-ring.png"},     {kPanelFreeze, "panel-freeze.png"},
      {kPanelMaterial, "panel-material.png"}, {kPanelSelect, "panel-select.png"}, {kPanelModel, "panel-model.png"},
      {kPanelPlane, "panel-plane.png"}};
  for (const auto& [panel, name] : panels) {
    frame.SwitchPropertyView(panel);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixtures::PanelColumn(frame)->grab().save(Artefact(name)));
    EXPECT_TRUE(fixtures::LayoutFaults(frame.PanelView(panel)).isEmpty()) << panel;
  }

  // The step list with a few long instructions.
  frame.SwitchPropertyView(kPanelNone);
  theStepLog.AddWorkStep(kStepDeleteFaceCommand, 0, 0, 0, "");
  theStepLog.AddWorkStep(kStepMoveDrag, 10, 0, -2.5f, "");
  theStepLog.AddWorkStep(kStepSphereMove, 12.5f, -100, 3, "0.000000,0.000000,0.000000");
  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  CListDialog* list = fixtures::StepListWindow(frame);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list, fixtures::kWindowDeadlineMs));
  QListWidget* steps = fixtures::Part<QListWidget>(*list, "workSteps");
  // Grabbed once every step has its line laid out.
  const int count = static_cast<int>(theScene.m_steps.size());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return steps->count() == count && steps->visualItemRect(steps->item(count - 1)).isValid(); },
      fixtures::kWindowDeadlineMs));
  EXPECT_TRUE(list->grab().save(Artefact("step-list.png")));
  // Every line wraps inside.
  EXPECT_EQ(steps->horizontalScrollBar()->maximum(), 0);
}
