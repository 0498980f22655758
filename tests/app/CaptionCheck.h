#pragma once
// Whether a window shows every caption whole: labels, buttons, radios, check boxes and group
// captions, inside their parents and clear of the frames of the groups they stand on.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace fixtures {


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
inline QString OnAGroupsFrame(QWidget* w) {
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
