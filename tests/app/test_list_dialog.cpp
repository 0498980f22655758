#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "DrawnText.h"
#include "FrameParts.h"
#include "ShellFixture.h"
#include "app/ListDialog.h"
#include "app/panels/PanelKit.h"
#include "platform/Cp932.h"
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

namespace {

// The texts of the step list that are drawn whole inside its viewport now.
QString LinesShownWhole(QListWidget* list) {
  QString shown;
  const QRectF inside = QRectF(list->viewport()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
  for (const fixtures::DrawnRun& run : fixtures::DrawnTexts(list->viewport()))
    if (inside.contains(run.box)) shown += run.text + "|";
  return shown;
}

}  // namespace

TEST(ListDialog, EveryLineOfARowTallerThanTheListCanBeScrolledIntoView) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scope(&host);
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  CListDialog dialog(log);
  log.m_list = &dialog;
  // A model named with 120 words: its row is taller than the list at the list's own size.
  QStringList words;
  for (int i = 0; i < 120; ++i) words << QString("word%1").arg(i, 3, 10, QChar('0'));
  const CString name = kestrin::Utf8ToCp932Lossy(words.join(' ').toStdString());
  for (int i = 0; i < 4; ++i) log.AddWorkStep(kStepSphereCommand, 0, 0, 0, "");
  log.AddWorkStep(kStepModelName, 0, 0, 0, name);
  for (int i = 0; i < 4; ++i) log.AddWorkStep(kStepBoxCommand, 0, 0, 0, "");
  log.AddWorkStep(kStepModelName, 0, 0, 0, name);
  // The last row breaks its line and wraps: taller than a list 100 pixels high.
  log.AddWorkStep(kStepMoveDrag, 12.5f, -100.25f, 3, "");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, fixtures::kWindowDeadlineMs));
  QListWidget* list = fixtures::Part<QListWidget>(dialog, "workSteps");
  QScrollBar* bar = list->verticalScrollBar();
  const int tall = 4, last = list->count() - 1;
  const QString end = QString::fromUtf8("にしてください。");

  // Ways of going through the list, each from one end of it to the other.
  struct Way {
    const char* name;
    bool fromTheEnd;
    std::function<void()> step;
  };
  const auto key = [&](Qt::Key k) { return [&, k] { QTest::keyClick(list, k); }; };
  const Way ways[] = {
      {"scroll bar arrow down", false, [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
      {"scroll bar arrow up", true, [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }},
      {"wheel", false,
       [&] {
         const QPointF at = list->viewport()->rect().center();
         QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(list->viewport(), &wheel);
       }},
      {"Down", false, key(Qt::Key_Down)},
      {"Up", true, key(Qt::Key_Up)},
      {"Page Down", false, key(Qt::Key_PageDown)},
      {"Page Up", true, key(Qt::Key_PageUp)},
  };
  const int defaultHeight = dialog.height();
  // The pictures' names tell the screen they were taken on: "800x600@2x".
  const QString screen = QString("%1x%2@%3x")
                             .arg(dialog.screen()->geometry().width())
                             .arg(dialog.screen()->geometry().height())
                             .arg(dialog.screen()->devicePixelRatio());
  for (const int height : {defaultHeight, 100}) {
    dialog.resize(dialog.width(), height);
    QCoreApplication::processEvents();
    SCOPED_TRACE(QString("list %1x%2").arg(list->viewport()->width()).arg(list->viewport()->height()).toStdString());
    ASSERT_GT(list->visualItemRect(list->item(tall)).height(), list->viewport()->height());

    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      list->setFocus();
      list->setCurrentRow(way.fromTheEnd ? last : 0);
      if (way.fromTheEnd)
        list->scrollToBottom();
      else
        list->scrollToTop();
      QCoreApplication::processEvents();
      QString seen = LinesShownWhole(list);
      // Until the other end is reached and going on changes nothing more.
      for (int i = 0; i < 10000; ++i) {
        const int value = bar->value(), row = list->currentRow();
        way.step();
        QCoreApplication::processEvents();
        seen += LinesShownWhole(list);
        if (bar->value() == value && list->currentRow() == row) break;
      }
      EXPECT_EQ(bar->value(), way.fromTheEnd ? bar->minimum() : bar->maximum());
      QStringList missing;
      for (const QString& word : words)
        if (!seen.contains(word)) missing << word;
      EXPECT_TRUE(missing.isEmpty()) << "never shown whole: " << missing.join(' ').toStdString();
      EXPECT_TRUE(seen.contains(end));
    }

    // End shows the last row to its last line; Home the first row from its first.
    list->setFocus();
    list->setCurrentRow(0);
    list->scrollToTop();
    QTest::keyClick(list, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->currentRow(), last);
    EXPECT_LE(list->visualItemRect(list->item(last)).bottom(), list->viewport()->rect().bottom());
    const std::vector<fixtures::DrawnRun> runs = fixtures::DrawnTexts(list->viewport());
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(QRectF(list->viewport()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(runs.back().box))
        << "the last line \"" << runs.back().text.toStdString() << "\" at " << runs.back().box.top() << ".."
        << runs.back().box.bottom() << " of a list " << list->viewport()->height() << " high";
    EXPECT_TRUE(dialog.grab().save(
        fixtures::Artefact(QString("step-list-%1-after-End-%2.png").arg(dialog.height()).arg(screen))));
    QTest::keyClick(list, Qt::Key_Home);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_GE(list->visualItemRect(list->item(0)).top(), 0);
    // A picture of the tall row's end.
    bar->setValue(bar->value() + list->visualItemRect(list->item(tall)).bottom() - list->viewport()->rect().bottom());
    EXPECT_TRUE(dialog.grab().save(
        fixtures::Artefact(QString("step-list-%1-tall-row-end-%2.png").arg(dialog.height()).arg(screen))));
  }
  log.m_list = nullptr;
}
