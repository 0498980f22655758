#pragma once
// Whether a window shows every caption whole: labels, buttons, tool buttons, radios, check
// boxes and group captions, inside their parents and clear of the frames of the groups they
// stand on.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <cstdlib>

namespace fixtures {

// Free pixels a caption keeps from its button's edges, on each side: a caption that reaches
// the edges reads as cut.
constexpr int kCaptionClearance = 1;


inline QString Shown(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1String("&&"), QLatin1String("\x01"));
  shown.remove(QLatin1Char('&'));
  shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return shown;
}

inline int TextWidth(const QWidget* widget, const QString& text) {
  return widget->fontMetrics().horizontalAdvance(Shown(text));
}

// Where a push button draws its caption.
inline QRect ButtonContents(const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
  return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

inline QRect GroupLabel(const QGroupBox* group) {
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.text = group->title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  option.lineWidth = 1;
  return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
}

// What of one control's caption cannot be seen; empty when all of it can.
inline QString CutOff(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text().isEmpty() || label->wordWrap()) return {};
    // Line by line where the text has several.
    const QSize text = label->fontMetrics().size(0, Shown(label->text()));
    if (text.width() > label->contentsRect().width()) return "text wider than the label";
    if (text.height() > label->contentsRect().height()) return "text taller than the label";
    return {};
  }
  if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
    const QSize hint = w->sizeHint();
    if (hint.width() > w->width()) return QString("needs %1 pixels, has %2").arg(hint.width()).arg(w->width());
    if (w->fontMetrics().height() > w->height()) return "text taller than the button";
    return {};
  }
  if (auto* button = qobject_cast<QToolButton*>(w)) {
    // A toolbar button: its caption under its picture, inside the button's frame.
    if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int needed = TextWidth(button, button->text()) + 2 * kCaptionClearance;
    if (needed > button->width() - 2 * frame)
      return QString("needs %1 pixels, has %2").arg(needed).arg(button->width() - 2 * frame);
    if (button->sizeHint().height() > button->height()) return "caption below the button";
    return {};
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    if (button->text().isEmpty()) return {};
    const QRect contents = ButtonContents(button);
    const int needed = TextWidth(button, button->text()) + 2 * kCaptionClearance;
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

// What a group box draws (its frame and caption) as the screen shows it, on its background,
// at the window's pixel density.
inline QImage GroupPicture(QGroupBox* group) {
  const qreal ratio = group->devicePixelRatioF();
  QImage image(group->size() * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  group->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  return image;
}

// A pixel that stands out from the background: a frame line, a caption's stroke.
inline bool Ink(QRgb pixel, QRgb background) {
  return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
             std::abs(qBlue(pixel) - qBlue(background)) >
         24;
}

// Where a control shows its caption, in its parent's coordinates: a label's text, a radio's
// or check box's whole rectangle (indicator and text, all of it clickable).
inline QRect CaptionArea(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    const QSize text = label->fontMetrics().size(0, Shown(label->text()));
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, label->contentsRect())
        .translated(label->pos());
  }
  return w->geometry();
}

// A caption that stands on a group box keeps clear of its frame line and its caption: not one
// pixel the group draws lies under the caption or next to it (push buttons may lie over a
// group's top edge: they head it).
inline QString OnAGroupsFrame(QWidget* w) {
  if (!qobject_cast<QLabel*>(w) && !qobject_cast<QRadioButton*>(w) && !qobject_cast<QCheckBox*>(w)) return {};
  QWidget* parent = w->parentWidget();
  for (QGroupBox* group : parent->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
    if (group == w || !group->isVisibleTo(parent)) continue;
    // One pixel around the caption must stay free as well.
    const QRect area = CaptionArea(w).adjusted(-1, -1, 1, 1);
    if (!group->geometry().intersects(area)) continue;
    const QImage picture = GroupPicture(group);
    const QRgb background = group->palette().color(group->backgroundRole()).rgb();
    const qreal ratio = picture.devicePixelRatio();
    const QRect local = area.translated(-group->pos()).intersected(group->rect());
    const QRect pixels(QPoint(int(local.left() * ratio), int(local.top() * ratio)),
                       QPoint(int((local.right() + 1) * ratio) - 1, int((local.bottom() + 1) * ratio) - 1));
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
      for (int x = pixels.left(); x <= pixels.right(); ++x)
        if (Ink(picture.pixel(x, y), background))
          return QString("touches the frame of group \"%1\" at (%2, %3)")
              .arg(group->title())
              .arg(group->x() + x / ratio)
              .arg(group->y() + y / ratio);
  }
  return {};
}

inline QStringList LayoutFaults(QWidget* window) {
  QStringList faults;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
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
      faults << QString("%1 \"%2\": %3").arg(w->metaObject()->className(), text, why.join(", "));
  }
  return faults;
}

}  // namespace fixtures
