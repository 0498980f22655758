#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QTest>

#include "FrameParts.h"
#include "app/ListDialog.h"
#include "app/panels/PanelKit.h"
#include "platform/Host.h"
#include "support/Fixtures.h"
#include "support/Waiting.h"

TEST(ListDialog, ShowsStepsAndDeletesOnDoubleClickWithTheGuard) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scope(&host);
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  CListDialog dialog(log);
  log.m_list = &dialog;
  EXPECT_FALSE(dialog.isVisible());
  log.AddWorkStep(kStepSphereMove, 0, 0, 0, "");          // hidden: the line is added all the same
  log.AddWorkStep(kStepSphereCreate, 0, 0, 0, "0.000000,0.000000,0.000000");
  log.AddWorkStep(kStepExtrudeRegionDrag, 0, 0, 0, "");          // its undo data lives in the step before
  log.ToggleWorkStepList();
  ASSERT_TRUE(dialog.isVisible());
  QListWidget* list = fixtures::Part<QListWidget>(dialog, "workSteps");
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
  EXPECT_EQ(scene.m_steps[1].m_type, kStepSphereCreate);
  EXPECT_TRUE(host.modified);

  // Esc (like the close box) hides the window and keeps its lines.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(list->count(), 3);
}

TEST(ListDialog, TakesItsSizeFromDialogUnitsOfItsFont) {
  CCentigrade scene;
  StepLog log(scene);
  CListDialog dialog(log);
  // 126 x 157 units of its 12-point type, the list 5 units in from every side.
  EXPECT_EQ(dialog.font().pointSize(), 12);
  const panelkit::DialogUnits units(dialog.font());
  EXPECT_EQ(dialog.size(), QSize(units.X(126), units.Y(157)));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, fixtures::kWindowDeadlineMs));
  EXPECT_EQ(fixtures::Part<QListWidget>(dialog, "workSteps")->geometry(),
            QRect(units.X(5), units.Y(5), units.X(126) - 2 * units.X(5), units.Y(157) - 2 * units.Y(5)));
  // A step's instruction longer than the list is wide wraps: all of it shows.
  log.StartNewDocument(false);
  log.m_list = &dialog;
  log.AddWorkStep(kStepDeleteFaceCommand, 0, 0, 0, "");
  log.AddWorkStep(kStepMoveDrag, 10, 0, -2.5f, "");
  QListWidget* list = fixtures::Part<QListWidget>(dialog, "workSteps");
  ASSERT_EQ(list->count(), 2);  // the new document's first step has no line until a refill
  QCoreApplication::processEvents();
  // What the screen shows: each row of text is a band of inked pixel rows.
  const QImage picture = list->viewport()->grab().toImage();
  auto bands = [&](const QRect& rect) {
    int count = 0;
    bool inked = false;
    for (int y = rect.top(); y <= rect.bottom() && y < picture.height(); ++y) {
      bool ink = false;
      for (int x = rect.left(); x <= rect.right() && x < picture.width() && !ink; ++x)
        ink = qGray(picture.pixel(x, y)) < 128;
      count += ink && !inked;
      inked = ink;
    }
    return count;
  };
  for (int row = 0; row < 2; ++row) {
    const QString line = list->item(row)->text();
    const QRect shown = list->visualItemRect(list->item(row));
    int widest = 0;
    for (const QString& part : line.split('\n')) widest = std::max(widest, list->fontMetrics().horizontalAdvance(part));
    EXPECT_GT(widest, list->viewport()->width()) << "a line too short to need wrapping: " << line.toStdString();
    EXPECT_LE(shown.right(), list->viewport()->width()) << line.toStdString();
    // As many rows of text as the words need at the list's width, and no ellipsis.
    const int rows = list->fontMetrics().boundingRect(QRect(0, 0, list->viewport()->width() - 6, 1 << 20),
                                                      Qt::TextWordWrap, line).height() /
                     list->fontMetrics().lineSpacing();
    EXPECT_GE(rows, 2) << line.toStdString();
    EXPECT_EQ(bands(shown), rows) << line.toStdString();
  }
  log.m_list = nullptr;
}
