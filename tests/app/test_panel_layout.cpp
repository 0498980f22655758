// Every panel of the left column shows every caption whole, inside its panel and clear of the
// frames of its groups, at the column's width; a panel taller than its column scrolls.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include "ShellFixture.h"
#include "WidgetFocus.h"
#include "app/Splitters.h"
#include "app/panels/MaterialPanel.h"
#include "app/panels/PanelKit.h"

using fixtures::ShellTest;

namespace {

QString Shown(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1String("&&"), QLatin1String("\x01"));
  shown.remove(QLatin1Char('&'));
  shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return shown;
}

int TextWidth(const QWidget* widget, const QString& text) {
  return widget->fontMetrics().horizontalAdvance(Shown(text));
}

// Where a push button draws its caption.
QRect ButtonContents(const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
  return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

QRect GroupLabel(const QGroupBox* group) {
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.text = group->title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  option.lineWidth = 1;
  return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
}

// What of one control's caption cannot be seen; empty when all of it can.
QString CutOff(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text().isEmpty() || label->wordWrap()) return {};
    if (TextWidth(label, label->text()) > label->contentsRect().width()) return "text wider than the label";
    if (label->fontMetrics().height() > label->contentsRect().height()) return "text taller than the label";
    return {};
  }
  if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
    const QSize hint = w->sizeHint();
    if (hint.width() > w->width()) return QString("needs %1 pixels, has %2").arg(hint.width()).arg(w->width());
    if (w->fontMetrics().height() > w->height()) return "text taller than the button";
    return {};
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    if (button->text().isEmpty()) return {};
    const QRect contents = ButtonContents(button);
    const int needed = TextWidth(button, button->text());
    if (needed > contents.width())
      return QString("needs %1 pixels, has %2").arg(needed).arg(contents.width());
    if (button->fontMetrics().height() > contents.height()) return "text taller than the button";
    return {};
  }
  if (auto* group = qobject_cast<QGroupBox*>(w)) {
    if (group->title().isEmpty()) return {};
    // The style sizes the caption from its drawn extent; it must lie within the group.
    const QRect label = GroupLabel(group);
    if (label.width() < group->fontMetrics().boundingRect(Shown(group->title())).width() ||
        !group->rect().contains(label))
      return "caption outside its group";
    return {};
  }
  return {};
}

// A caption that stands on a group box sits inside its frame or off it altogether (push
// buttons may lie over a group's top edge: they head it).
QString OnAGroupsFrame(QWidget* w) {
  if (!qobject_cast<QLabel*>(w) && !qobject_cast<QRadioButton*>(w) && !qobject_cast<QCheckBox*>(w)) return {};
  QWidget* parent = w->parentWidget();
  for (QGroupBox* group : parent->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
    if (group == w || !group->isVisibleTo(parent)) continue;
    const QRect box = group->geometry();
    if (!box.intersects(w->geometry())) continue;
    const QRect label = GroupLabel(group).translated(box.topLeft());
    const QRect inside = box.adjusted(2, std::max(2, label.bottom() - box.top() + 1), -2, -2);
    if (!inside.contains(w->geometry())) return QString("on the frame of group \"%1\"").arg(group->title());
  }
  return {};
}

QStringList LayoutFaults(CPropertyView* panel) {
  QStringList faults;
  for (QWidget* w : panel->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(panel)) continue;
    const bool caption = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w);
    if (!caption && !qobject_cast<QLineEdit*>(w)) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) text = group->title();
    QStringList why;
    if (!w->parentWidget()->rect().contains(w->geometry())) why << "outside its parent";
    if (const QString cut = CutOff(w); !cut.isEmpty()) why << cut;
    if (const QString frame = OnAGroupsFrame(w); !frame.isEmpty()) why << frame;
    if (!why.isEmpty())
      faults << QString("panel %1: %2 \"%3\": %4")
                    .arg(panel->PanelIndex())
                    .arg(w->metaObject()->className(), text, why.join(", "));
  }
  return faults;
}

// The scroll area that holds a panel in the column.
QScrollArea* ScrollerOf(QWidget* panel) {
  for (QWidget* w = panel; w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
  return nullptr;
}

}  // namespace

TEST_F(ShellTest, EveryPanelShowsEveryCaptionWholeAtTheColumnsWidth) {
  CMainFrame& frame = StartWithPanels();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  QStringList faults;
  for (int index = 0; index < kPanelCount; ++index) {
    frame.SwitchPropertyView(index);
    QCoreApplication::processEvents();
    CPropertyView* panel = frame.PanelView(index);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible()) << index;
    EXPECT_LE(panel->width(), panelkit::kPanelColumnWidth) << index;
    EXPECT_EQ(frame.PanelStack()->width(), panelkit::kPanelColumnWidth);
    faults << LayoutFaults(panel);
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(ShellTest, APanelTallerThanItsColumnScrollsToEveryField) {
  CMainFrame& frame = StartWithPanels();
  frame.resize(800, 500);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  frame.SwitchPropertyView(2);
  QCoreApplication::processEvents();
  auto* material = static_cast<CMaterialPropertyView*>(frame.PanelView(2));
  QScrollArea* area = ScrollerOf(material);
  ASSERT_TRUE(area);
  QWidget* viewport = area->viewport();
  ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the material panel fits " << viewport->height();
  QLineEdit* texture = material->TextureEdit();
  ASSERT_TRUE(texture);
  // Its texture field lies below the column's bottom, and comes into view when it takes the focus.
  const auto inView = [&] {
    const QRect shown(texture->mapTo(viewport, QPoint(0, 0)), texture->size());
    return viewport->rect().contains(shown);
  };
  EXPECT_FALSE(inView());
  // Tab from the texture button brings the field into view.
  fixtures::Focus(material->TextureButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(texture->hasFocus());
  EXPECT_TRUE(inView());
  // A field in the scrolled panel still acts when it loses focus.
  QLineEdit* red = material->findChild<QLineEdit*>("value0");
  ASSERT_TRUE(red);
  fixtures::Focus(red);
  const size_t steps = theScene.m_steps.size();
  fixtures::Focus(texture);
  EXPECT_EQ(theScene.m_steps.size(), steps + 1);
  // With the scroll bar shown the panel still shows its captions whole.
  EXPECT_TRUE(LayoutFaults(material).isEmpty()) << LayoutFaults(material).join('\n').toStdString();
  // A short panel never scrolls.
  frame.SwitchPropertyView(16);
  QCoreApplication::processEvents();
  QScrollArea* flip = ScrollerOf(frame.PanelView(16));
  ASSERT_TRUE(flip);
  EXPECT_EQ(flip->verticalScrollBar()->maximum(), 0);
}
