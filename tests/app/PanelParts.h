#pragma once
// Reaching a panel's controls in widget tests the way the user does: through the widget tree,
// by the caption the user reads or by the name the panel gives a field.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace parts {

// The panel's group of radios (each panel has at most one); null when it has none.
inline QButtonGroup* Radios(const QObject* panel) {
  const QList<QButtonGroup*> groups = panel->findChildren<QButtonGroup*>();
  return groups.size() == 1 ? groups.front() : nullptr;
}

// The radio of `index` in the panel's group; null when there is none.
inline QAbstractButton* Radio(const QObject* panel, int index) {
  const QButtonGroup* group = Radios(panel);
  return group ? group->button(index) : nullptr;
}

// The index of the radio the panel shows chosen, -1 for none (-2: the panel has no radios).
inline int Choice(const QObject* panel) {
  const QButtonGroup* group = Radios(panel);
  return group ? group->checkedId() : -2;
}

// The button (a push button unless told) with the caption `text` (UTF-8); null when the
// window shows none.
template <typename T = QPushButton>
T* Button(const QObject* panel, const char* text) {
  const QString caption = QString::fromUtf8(text);
  for (T* button : panel->findChildren<T*>())
    if (button->text() == caption) return button;
  return nullptr;
}

// The edit field the panel names `name`; null when there is none.
inline QLineEdit* Edit(const QObject* panel, const QString& name) { return panel->findChild<QLineEdit*>(name); }

// The field of a transform or primitive panel's group and axis.
inline QLineEdit* Field(const QObject* panel, int group, int axis) {
  return Edit(panel, QStringLiteral("field%1%2").arg(group).arg(axis));
}

}  // namespace parts
