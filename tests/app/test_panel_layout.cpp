// Every panel of the left column shows every caption whole, inside its panel and clear of the
// frames of its groups, at the column's width; a panel taller than its column scrolls.
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "CaptionCheck.h"
#include "FrameParts.h"
#include "PanelParts.h"
#include "ShellFixture.h"
#include "WidgetFocus.h"
#include "app/panels/MaterialPanel.h"
#include "app/panels/PanelKit.h"
#include "support/Waiting.h"

using fixtures::ShellTest;

namespace {

// The scroll area that holds a panel in the column.
QScrollArea* ScrollerOf(QWidget* panel) {
  for (QWidget* w = panel; w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
  return nullptr;
}

}  // namespace

TEST_F(ShellTest, EveryPanelShowsEveryCaptionWholeAtTheColumnsWidth) {
  CMainFrame& frame = StartWithPanels();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  QStringList faults;
  for (int index = 0; index < kPanelCount; ++index) {
    frame.SwitchPropertyView(PanelFromNumber(index));
    QCoreApplication::processEvents();
    CPropertyView* panel = frame.PanelView(PanelFromNumber(index));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible()) << index;
    EXPECT_LE(panel->width(), panelkit::kPanelColumnWidth) << index;
    EXPECT_EQ(fixtures::PanelColumn(frame)->width(), panelkit::kPanelColumnWidth);
    for (const QString& fault : fixtures::LayoutFaults(panel)) faults << QString("panel %1: %2").arg(index).arg(fault);
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(ShellTest, APanelTallerThanItsColumnScrollsToEveryField) {
  CMainFrame& frame = StartWithPanels();
  frame.resize(800, 500);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  frame.SwitchPropertyView(kPanelMaterial);
  QCoreApplication::processEvents();
  auto* material = static_cast<CMaterialPropertyView*>(frame.PanelView(kPanelMaterial));
  QScrollArea* area = ScrollerOf(material);
  ASSERT_TRUE(area);
  QWidget* viewport = area->viewport();
  ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the material panel fits " << viewport->height();
  QLineEdit* texture = parts::Edit(material, QStringLiteral("textureName"));
  ASSERT_TRUE(texture);
  // Its texture field lies below the column's bottom, and comes into view when it takes the focus.
  const auto inView = [&] {
    const QRect shown(texture->mapTo(viewport, QPoint(0, 0)), texture->size());
    return viewport->rect().contains(shown);
  };
  EXPECT_FALSE(inView());
  // Tab from the texture button brings the field into view.
  QPushButton* textureButton = parts::Button(material, "ﾃｸｽﾁｬ");
  ASSERT_TRUE(textureButton);
  fixtures::Focus(textureButton);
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
  EXPECT_TRUE(fixtures::LayoutFaults(material).isEmpty()) << fixtures::LayoutFaults(material).join('\n').toStdString();
  // A short panel never scrolls.
  frame.SwitchPropertyView(kPanelFlip);
  QCoreApplication::processEvents();
  QScrollArea* flip = ScrollerOf(frame.PanelView(kPanelFlip));
  ASSERT_TRUE(flip);
  EXPECT_EQ(flip->verticalScrollBar()->maximum(), 0);
}
