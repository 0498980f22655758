#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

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

namespace {

// A lesson's steps and its list window, the window hidden until the list command shows it.
struct Lesson {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scope{&host};
  CCentigrade scene;
  StepLog log{scene};
  CListDialog dialog{log};

  Lesson() {
    log.StartNewDocument(false);
    log.m_list = &dialog;
  }
  ~Lesson() { log.m_list = nullptr; }
  Lesson(const Lesson&) = delete;
  Lesson& operator=(const Lesson&) = delete;

  // Steps as a document brings them: no line until the list is shown.
  void Add(StepType type, const CString& text = CString(), float value = 0) {
    scene.m_steps.emplace_back(type, value, -value, 3.0f, text, kPanelNone, CString());
    scene.m_currentStep = static_cast<int>(scene.m_steps.size()) - 1;
  }
  QListWidget* List() { return fixtures::Part<QListWidget>(dialog, "workSteps"); }
  bool Whole(int row) {
    const QRect rect = List()->visualItemRect(List()->item(row));
    return rect.isValid() && List()->viewport()->rect().contains(rect);
  }
  // Shows the list and waits until its last row shows.
  void Show() {
    log.ToggleWorkStepList();
    ASSERT_TRUE(dialog.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, fixtures::kWindowDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->count() == LineCount() && Whole(LineCount() - 1); },
                                fixtures::kWindowDeadlineMs))
        << List()->count() << " rows of " << LineCount() << ", the last at "
        << List()->visualItemRect(List()->item(List()->count() - 1)).top() << ".."
        << List()->visualItemRect(List()->item(List()->count() - 1)).bottom() << " in a list "
        << List()->viewport()->width() << "x" << List()->viewport()->height() << " scrolled "
        << List()->verticalScrollBar()->value() << " of " << List()->verticalScrollBar()->maximum()
        << ", the window " << dialog.width() << "x" << dialog.height();
  }
  int LineCount() const { return static_cast<int>(scene.m_steps.size()); }
  // The list command twice: hides the list once it is on the screen and shows it again, refilled.
  void Reopen() {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, fixtures::kWindowDeadlineMs));
    log.ToggleWorkStepList();
    ASSERT_FALSE(dialog.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.windowHandle() || !dialog.windowHandle()->isExposed(); },
                                fixtures::kWindowDeadlineMs));
    Show();
  }
  // The window made the active one, as a click on its caption makes it: the list takes the focus.
  void Activate() {
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->hasFocus(); }, fixtures::kWindowDeadlineMs));
  }
  // The rows wholly in view, the first and the last (-1 for none).
  std::pair<int, int> WholeRows() {
    int first = -1, lastWhole = -1;
    const QRect view = List()->viewport()->rect();
    for (int row = List()->indexAt(QPoint(1, view.top())).row(); row >= 0 && row < List()->count(); ++row) {
      const QRect rect = List()->visualItemRect(List()->item(row));
      if (rect.top() > view.bottom()) break;
      if (!view.contains(rect)) continue;
      if (first < 0) first = row;
      lastWhole = row;
    }
    return {first, lastWhole};
  }
};

// What the pictures' names say of the screen they were taken on: "800x600@2x".
QString ScreenName(const QWidget& widget) {
  const QScreen* screen = widget.screen();
  return QString("%1x%2@%3x")
      .arg(screen->geometry().width())
      .arg(screen->geometry().height())
      .arg(screen->devicePixelRatio());
}

// A long lesson: rows of one line, and every seventh a move that wraps onto two or three.
void AddLongLesson(Lesson& lesson, int steps) {
  for (int i = 1; i < steps; ++i) {
    if (i % 7 == 3)
      lesson.Add(kStepMoveDrag, CString(), 12.5f * i);
    else
      lesson.Add(i % 2 ? kStepSphereCommand : kStepBoxCommand);
  }
}

// A model's name of `words` words.
CString LongName(int words) {
  QStringList list;
  for (int i = 0; i < words; ++i) list << QString("word%1").arg(i, 4, 10, QChar('0'));
  return kestrin::Utf8ToCp932Lossy(list.join(' ').toStdString());
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(ListDialog, PageKeysLeaveTheCurrentRowWholeAndOneArrowMovesOneRow) {
  // Rows of one line and rows that wrap onto two or three, all of them lower than the list.
  Lesson lesson;
  for (int i = 1; i < 90; ++i) {
    if (i % 7 == 3)
      lesson.Add(kStepMoveDrag, CString(), 12.5f * i);
    else
      lesson.Add(i % 2 ? kStepSphereCommand : kStepBoxCommand);
  }
  lesson.Show();
  QListWidget* list = lesson.List();
  const int last = list->count() - 1;
  const int defaultHeight = lesson.dialog.height();
  // The list's own size and others, so that a page ends at every place in a row.
  for (const int height : {defaultHeight, 140, 173, 251, 333}) {
    lesson.dialog.resize(lesson.dialog.width(), height);
    QCoreApplication::processEvents();
    SCOPED_TRACE(QString("list %1x%2").arg(list->viewport()->width()).arg(list->viewport()->height()).toStdString());
    for (int row = 0; row <= last; ++row)
      ASSERT_LE(list->visualItemRect(list->item(row)).height(), list->viewport()->height()) << row;
    // Page keys alone, and each page followed by one Down and one Up.
    for (const bool arrows : {false, true}) {
      for (const bool down : {true, false}) {
        SCOPED_TRACE(std::string(down ? "Page Down" : "Page Up") + (arrows ? " with arrows" : ""));
        list->setFocus();
        list->setCurrentRow(down ? 0 : last);
        if (down)
          list->scrollToTop();
        else
          list->scrollToBottom();
        QCoreApplication::processEvents();
        for (int press = 0; press < 200 && list->currentRow() != (down ? last : 0); ++press) {
          const int before = list->currentRow();
          QTest::keyClick(list, down ? Qt::Key_PageDown : Qt::Key_PageUp);
          const int reached = list->currentRow();
          ASSERT_TRUE(down ? reached > before : reached < before) << "press " << press << " stayed on " << before;
          ASSERT_TRUE(lesson.Whole(reached)) << "press " << press << ": row " << reached << " at "
                                             << list->visualItemRect(list->item(reached)).top() << ".."
                                             << list->visualItemRect(list->item(reached)).bottom();
          if (!arrows) continue;
          // One row on and back (back and on from the last row).
          const int away = reached == last ? last - 1 : reached + 1;
          const Qt::Key there = away > reached ? Qt::Key_Down : Qt::Key_Up;
          for (const auto& [key, to] : {std::pair(there, away),
                                        std::pair(there == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down, reached)}) {
            QTest::keyClick(list, key);
            ASSERT_EQ(list->currentRow(), to) << "press " << press;
            ASSERT_TRUE(lesson.Whole(to)) << "press " << press << ", row " << to;
          }
        }
        EXPECT_EQ(list->currentRow(), down ? last : 0);
      }
    }
  }
}

TEST(ListDialog, AClickKeepsTheRowInViewWhereItIsRead) {
  Lesson lesson;
  for (int i = 1; i < 12; ++i) lesson.Add(kStepSphereCommand);
  const int tall = lesson.LineCount();
  lesson.Add(kStepModelName, LongName(1500));
  for (int i = 0; i < 12; ++i) lesson.Add(kStepBoxCommand);
  lesson.Show();
  QListWidget* list = lesson.List();
  QScrollBar* bar = list->verticalScrollBar();
  const QRect view = list->viewport()->rect();
  auto rowRect = [&](int row) { return list->visualItemRect(list->item(row)); };
  ASSERT_GT(rowRect(tall).height(), 4 * view.height());
  auto click = [&](int row, int y) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(view.center().x(), y));
    EXPECT_EQ(list->currentRow(), row);
  };
  // Qt brings a clicked row into view once the time for a double-click has passed: a view that
  // has not moved by then stays.
  const int settled = QApplication::doubleClickInterval() + 1000;

  // The wheel to the middle of the tall row, then a click on it.
  list->scrollToTop();
  list->setCurrentRow(0);
  while (rowRect(tall).top() + rowRect(tall).height() / 2 > view.center().y()) {
    const QPointF at = view.center();
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list->viewport(), &wheel);
    ASSERT_LT(bar->value(), bar->maximum());
  }
  ASSERT_LT(rowRect(tall).top(), 0);
  const int reading = bar->value();
  click(tall, view.center().y());
  EXPECT_FALSE(QTest::qWaitFor([&] { return bar->value() != reading; }, settled))
      << "the view moved from " << reading << " to " << bar->value();
  const QScreen* screen = lesson.dialog.screen();
  EXPECT_TRUE(lesson.dialog.grab().save(fixtures::Artefact(QString("step-list-click-in-a-tall-row-%1x%2@%3x.png")
                                                               .arg(screen->geometry().width())
                                                               .arg(screen->geometry().height())
                                                               .arg(screen->devicePixelRatio()))));

  // A row that fits, cut by either edge: scrolled only as far as it takes to show it whole.
  for (const bool atBottom : {true, false}) {
    SCOPED_TRACE(atBottom ? "cut at the bottom" : "cut at the top");
    const int row = atBottom ? tall + 10 : tall + 1;
    // Half of the row in view.
    const int top = rowRect(row).top() + bar->value(), half = rowRect(row).height() / 2;
    bar->setValue(atBottom ? top + half - view.height() : top + half);
    const int cut = atBottom ? rowRect(row).bottom() - view.bottom() : view.top() - rowRect(row).top();
    ASSERT_GT(cut, 0);
    const int before = bar->value();
    click(row, atBottom ? view.bottom() - 2 : view.top() + 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lesson.Whole(row); }, fixtures::kWindowDeadlineMs));
    EXPECT_EQ(bar->value(), before + (atBottom ? cut : -cut));
  }
}

TEST(ListDialog, FirstKeysMoveFromTheRowsInView) {
  // The list opens on a long lesson at its end with no current row; the window is then made the
  // active one. Each first key acts on what the reader sees: Home and End go to the ends, the
  // arrows and Page keys make current a row wholly in view without moving the view.
  Lesson lesson;
  AddLongLesson(lesson, 2000);
  QListWidget* list = lesson.List();
  QScrollBar* bar = list->verticalScrollBar();
  const int last = lesson.LineCount() - 1;
  enum Expect { kFirst, kLast, kFirstWhole, kLastWhole };
  const struct {
    const char* name;
    Qt::Key key;
    Expect expect;
  } cases[] = {
      {"Home", Qt::Key_Home, kFirst},           {"End", Qt::Key_End, kLast},
      {"Down", Qt::Key_Down, kFirstWhole},      {"Up", Qt::Key_Up, kLastWhole},
      {"Page Down", Qt::Key_PageDown, kLastWhole}, {"Page Up", Qt::Key_PageUp, kFirstWhole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (lesson.dialog.isVisible())
      lesson.Reopen();
    else
      lesson.Show();
    lesson.Activate();
    const auto [firstWhole, lastWhole] = lesson.WholeRows();
    ASSERT_GE(firstWhole, 0);
    const int value = bar->value();
    QTest::keyClick(list, c.key);
    QCoreApplication::processEvents();
    const int expected = c.expect == kFirst ? 0 : c.expect == kLast ? last : c.expect == kFirstWhole ? firstWhole : lastWhole;
    EXPECT_EQ(list->currentRow(), expected);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_TRUE(list->currentItem()->isSelected()) << "the current row is not highlighted";
    EXPECT_TRUE(lesson.Whole(list->currentRow()));
    if (c.expect == kFirst)
      EXPECT_EQ(bar->value(), bar->minimum());
    else if (c.expect == kLast)
      EXPECT_EQ(bar->value(), bar->maximum());
    else
      EXPECT_EQ(bar->value(), value) << "the view moved";
  }

  // On from the first keys: Home, Up and Down from the first row; and from the end of the list a
  // Down, then a page up from the row it made current.
  lesson.Reopen();
  lesson.Activate();
  QTest::keyClick(list, Qt::Key_Home);
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(list->currentRow(), 0);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentRow(), 1);
  lesson.Reopen();
  lesson.Activate();
  QTest::keyClick(list, Qt::Key_Down);
  const int from = list->currentRow(), value = bar->value();
  QTest::keyClick(list, Qt::Key_PageUp);
  QCoreApplication::processEvents();
  const int reached = list->currentRow();
  EXPECT_LT(reached, from);
  EXPECT_GT(reached, from - list->viewport()->height() / list->fontMetrics().lineSpacing() - 1)
      << "more than a page up";
  EXPECT_TRUE(lesson.Whole(reached));
  EXPECT_LT(bar->value(), value);
  EXPECT_TRUE(lesson.dialog.grab().save(
      fixtures::Artefact(QString("step-list-first-Down-then-Page-Up-%1.png").arg(ScreenName(lesson.dialog)))));
  // Keys only move the highlight: the lesson is as it was.
  EXPECT_EQ(lesson.LineCount(), 2000);
  EXPECT_FALSE(lesson.host.modified);
}

TEST(ListDialog, ADoubleClickDeletionKeepsThePlace) {
  // Paged down to about the fiftieth step of a long lesson, a double-click removes one row: the
  // rows above it stay where they are, the rows below move up by one, the view does not move.
  Lesson lesson;
  AddLongLesson(lesson, 2000);
  lesson.Show();
  lesson.Activate();
  QListWidget* list = lesson.List();
  QScrollBar* bar = list->verticalScrollBar();
  list->setCurrentRow(0);
  list->scrollToTop();
  while (list->currentRow() < 50) QTest::keyClick(list, Qt::Key_PageDown);
  // Qt brings a clicked row into view once the time for a double-click has passed: a view that has
  // not moved by then stays.
  const int settled = QApplication::doubleClickInterval() + 1000;
  for (const bool lastInView : {false, true}) {
    SCOPED_TRACE(lastInView ? "the last row wholly in view" : "a row in the middle");
    const auto [firstWhole, lastWhole] = lesson.WholeRows();
    const int row = lastInView ? lastWhole : (firstWhole + lastWhole) / 2;
    ASSERT_GT(row, firstWhole);
    // Where each row above it and the one below it are drawn.
    std::vector<std::pair<QListWidgetItem*, QRect>> above;
    for (int r = firstWhole; r < row; ++r) above.emplace_back(list->item(r), list->visualItemRect(list->item(r)));
    const QRect deleted = list->visualItemRect(list->item(row));
    QListWidgetItem* next = list->item(row + 1);
    // The row below takes the deleted row's place and becomes current: where it is then cut by
    // the bottom edge, the list scrolls only as far as it takes to show it whole.
    const int shortfall =
        std::max(0, deleted.top() + list->visualItemRect(next).height() - 1 - list->viewport()->rect().bottom());
    const int value = bar->value(), lines = list->count();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, deleted.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, deleted.center());
    ASSERT_EQ(list->count(), lines - 1);
    EXPECT_EQ(lesson.LineCount(), lines - 1);
    EXPECT_FALSE(QTest::qWaitFor([&] { return bar->value() != value + shortfall; }, settled))
        << "the view moved from " << value << " to " << bar->value() << " of " << bar->maximum();
    for (const auto& [item, rect] : above)
      EXPECT_EQ(list->visualItemRect(item), rect.translated(0, -shortfall)) << list->row(item);
    EXPECT_EQ(list->visualItemRect(next).top(), deleted.top() - shortfall);
    EXPECT_EQ(list->currentRow(), row);
    EXPECT_TRUE(lesson.Whole(row));
    EXPECT_TRUE(lesson.host.modified);
  }
  EXPECT_TRUE(lesson.dialog.grab().save(
      fixtures::Artefact(QString("step-list-after-deleting-a-step-%1.png").arg(ScreenName(lesson.dialog)))));
}

TEST(ListDialog, AStepAddedAsTheScrollBarAppearsShowsToItsEnd) {
  // The list shows a few rows and no scroll bar; the step added fills it. The scroll bar that
  // appears narrows the rows, so that they wrap anew: the added row still shows to its end.
  QStringList parts;
  for (int i = 1; i <= 120; ++i) parts << QString("part%1").arg(i, 4, 10, QChar('0'));
  const struct {
    const char* name;
    QString model;
  } cases[] = {
      {"a name of 1,079 characters, taller than the list", parts.join(' ')},
      {"a name of a few lines", parts.mid(0, 10).join(' ')},
  };
  Lesson lesson;
  lesson.Show();
  QListWidget* list = lesson.List();
  QScrollBar* bar = list->verticalScrollBar();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document: one row, no scroll bar.
    lesson.log.StartNewDocument(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 1 && !bar->isVisible(); }, fixtures::kWindowDeadlineMs));
    const QRect view = list->viewport()->rect();
    // Short steps until two lines of room are left.
    const int line = list->fontMetrics().lineSpacing();
    while (view.bottom() - list->visualItemRect(list->item(list->count() - 1)).bottom() > 2 * line) {
      lesson.log.AddWorkStep(kStepSphereCommand, 0, 0, 0, "");
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(bar->maximum(), 0);
    ASSERT_TRUE(lesson.Whole(list->count() - 1));
    // Recorded as a command records it, the list left to the events that follow: asked for a row's
    // place now, the list would lay its rows out at once, before it scrolls.
    lesson.log.AddWorkStep(kStepModelName, 0, 0, 0, kestrin::Utf8ToCp932Lossy(c.model.toStdString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, fixtures::kWindowDeadlineMs));
    const int added = list->count() - 1;
    auto shownToItsEnd = [&] {
      const QRect row = list->visualItemRect(list->item(added)), inside = list->viewport()->rect();
      return bar->isVisible() && row.bottom() <= inside.bottom() && (row.top() >= 0 || row.bottom() == inside.bottom());
    };
    EXPECT_TRUE(QTest::qWaitFor(shownToItsEnd, fixtures::kWindowDeadlineMs))
        << "row " << list->visualItemRect(list->item(added)).top() << ".."
        << list->visualItemRect(list->item(added)).bottom() << " in a list " << list->viewport()->height()
        << " high, scrolled " << bar->value() << " of " << bar->maximum();
    EXPECT_EQ(bar->value(), bar->maximum());
    const std::vector<fixtures::DrawnRun> runs = fixtures::DrawnTexts(list->viewport());
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(runs.back().text.endsWith(QString::fromUtf8("。")));
    EXPECT_TRUE(QRectF(list->viewport()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(runs.back().box))
        << "the last line \"" << runs.back().text.toStdString() << "\" at " << runs.back().box.top() << ".."
        << runs.back().box.bottom() << " of a list " << list->viewport()->height() << " high";
    EXPECT_TRUE(lesson.dialog.grab().save(fixtures::Artefact(
        QString("step-list-added-a-name-of-%1-characters-%2.png").arg(c.model.size()).arg(ScreenName(lesson.dialog)))));
  }
}

TEST(ListDialog, ShowsALongLessonInATimeThatGrowsNoFasterThanItsRows) {
  // A lesson of 2,000 steps, and one of 20: a tenth name a long model, a third are moves by
  // distances of their own, so that nearly every row is laid out on its own. The list is shown by
  // the list command, which refills it, and then one step is added while it shows.
  struct Figures {
    double show, add;
  };
  auto measure = [](int steps) {
    Lesson lesson;
    const std::string name = LongName(40);
    for (int i = 1; i < steps; ++i) {
      if (i % 10 == 5)
        lesson.Add(kStepModelName, name + " " + std::to_string(i));
      else if (i % 3 == 0)
        lesson.Add(kStepMoveDrag, CString(), 0.25f * static_cast<float>(i));
      else
        lesson.Add(kStepSphereCommand);
    }
    Figures figures{};
    figures.show = Seconds([&] { lesson.Show(); });
    figures.add = Seconds([&] {
      lesson.log.AddWorkStep(kStepBoxCommand, 0, 0, 0, "");
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return lesson.List()->count() == lesson.LineCount() && lesson.Whole(lesson.LineCount() - 1); },
          fixtures::kWindowDeadlineMs));
    });
    return figures;
  };
  // Side by side, best of three each.
  Figures few{1e9, 1e9}, many{1e9, 1e9};
  for (int round = 0; round < 3; ++round) {
    const Figures a = measure(20), b = measure(2000);
    few = {std::min(few.show, a.show), std::min(few.add, a.add)};
    many = {std::min(many.show, b.show), std::min(many.add, b.add)};
  }
  // The list command given twice while a long list is being shown: the list shows, and the next
  // command, once it is on the screen, hides it.
  Lesson lesson;
  for (int i = 1; i < 2000; ++i) lesson.Add(kStepSphereCommand);
  lesson.log.ToggleWorkStepList();
  lesson.log.ToggleWorkStepList();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&lesson.dialog, fixtures::kWindowDeadlineMs));
  EXPECT_TRUE(lesson.dialog.isVisible());
  lesson.log.ToggleWorkStepList();
  EXPECT_FALSE(lesson.dialog.isVisible());

  std::printf("step list of 20 steps shown in %.4f s, a step added in %.4f s; of 2,000 steps %.4f s and %.4f s\n",
              few.show, few.add, many.show, many.add);
  // A hundred times the rows may take a hundred times as long, and no more.
  EXPECT_LT(many.show, 100 * few.show);
  EXPECT_LT(many.add, 100 * std::max(few.add, 0.001));
}
