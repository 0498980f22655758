#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include "app/ListDialog.h"
#include "platform/Host.h"
#include "support/Fixtures.h"

TEST(ListDialog, ShowsStepsAndDeletesOnDoubleClickWithTheGuard) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scope(&host);
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  CListDialog dialog(log);
  log.m_list = &dialog;
  EXPECT_FALSE(dialog.isVisible());
  log.AddWorkStep(254, 0, 0, 0, "");          // hidden: the line is added all the same
  log.AddWorkStep(266, 0, 0, 0, "0.000000,0.000000,0.000000");
  log.AddWorkStep(460, 0, 0, 0, "");          // its undo data lives in the step before
  log.ToggleWorkStepList();
  ASSERT_TRUE(dialog.isVisible());
  QListWidget* list = dialog.List();
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(0)->text().isEmpty(), false);

  auto doubleClick = [&](int row) {
    QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  };
  doubleClick(0);  // the first step stays
  doubleClick(2);  // the step before the extrude stays
  EXPECT_EQ(list->count(), 4);
  EXPECT_FALSE(host.modified);
  doubleClick(1);
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(scene.m_steps.size(), 3u);
  EXPECT_EQ(scene.m_steps[1].m_type, 266);
  EXPECT_TRUE(host.modified);

  // Esc (like the close box) hides the window and keeps its lines.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(list->count(), 3);
}
