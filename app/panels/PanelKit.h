#pragma once
// What every tool panel is built from: edit fields that act when they lose focus, radio
// groups that act on every click, and controls placed in dialog units converted from the
// panel font, so that the panels fit the 200-pixel column.
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QFont;
class QGroupBox;
class QKeySequence;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace panelkit {

// ---- focus-driven fields ----

// Runs when the field loses focus, on every loss, also when the text did not change; never
// for a field whose panel is hidden, for a popup menu taking focus, or while a modal window
// (a message box) is open or another field action runs.
using FieldAction = std::function<void(QLineEdit* field)>;

// Puts the field under the one shared focus-out filter. The action lives as long as the field.
void WatchField(QLineEdit* field, FieldAction action);

// Takes the fields of a panel out of the filter. Panels call it in their destructors: their
// actions die before the base widget hides, which moves the focus.
void UnwatchFields(QWidget* panel);

// Lets the field that has focus act now, as if it had lost focus, and ends its visit (the
// focus leaves it without acting twice). The frame calls this before a command or a panel
// switch runs. True when a field acted.
bool CommitFocusedField();

// The frame's keys (its accelerators) act before a field's own editing keys: a key for which
// `isFrameKey` answers true never edits the field (Ctrl+Z undoes the last step, Ctrl+C copies
// the selected faces), and when its command is disabled it does nothing. The frame sets it;
// unset, the fields keep all their keys.
void SetFrameKeys(std::function<bool(const QKeySequence& key)> isFrameKey);

// A number field's text for the core's parser (UTF-8 bytes: only the leading ASCII number
// counts), and a number text of the core shown in a field.
std::string FieldNumberText(const QLineEdit* field);
void SetFieldText(QLineEdit* field, const std::string& text);

// The model list shows the scene's models again (the create buttons add one). The frame sets
// the refresh; without one nothing happens.
void SetModelListChanged(std::function<void()> refresh);
void ModelListChanged();

// ---- radio groups ----

// Radios that act on every click, also on the one already chosen, and that can show no choice.
class RadioGroup : public QObject {
  Q_OBJECT

 public:
  explicit RadioGroup(QObject* parent = nullptr);

  void AddButton(QAbstractButton* button, int index);
  // Shows the radio of `index` as chosen; any index without a radio shows none.
  void SetChoice(int index);

 signals:
  // A radio was clicked and is the chosen one now.
  void clicked(int index);

 private:
  QButtonGroup* m_group;
};

// ---- dialog units ----

// The Japanese Gothic the interface's forms are set in: its digits and decimal point stay
// distinct at 8 and 9 points, where the stand-in of old showed "59.5" as "59,5".
QString GothicFamily();
// The Gothic at `points`, falling back to the older Gothic where the first is missing.
QFont GothicFont(int points);

// The panels' font: the stand-in for the 8-point dialog font.
QFont PanelFont();

// Dialog units of a font as the dialog templates use them: x in quarters of the average
// letter width, y in eighths of the font height.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

  int X(int dlu) const { return (dlu * m_baseX + 2) / 4; }
  int Y(int dlu) const { return (dlu * m_baseY + 4) / 8; }
  QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
  int BaseY() const { return m_baseY; }

 private:
  int m_baseX;
  int m_baseY;
};

// The units of the panel forms: the vertical unit from the panel font, the horizontal one as
// large as lets the widest form (127 units) fill the 200-pixel column, so that the forms take
// the column whatever the letter widths of the font.
DialogUnits PanelUnits();

// Builders placing a control at a rectangle in dialog units; texts are UTF-8.
class FormBuilder {
 public:
  explicit FormBuilder(QWidget* form);

  const DialogUnits& Units() const { return m_units; }
  // A group box across the column, a small margin on each side, for captions longer than the
  // template's group holds.
  QGroupBox* ColumnGroup(int y, int h, const char* caption);
  // A radio at y in `group`, as wide as the group's inside.
  QRadioButton* GroupRadio(const QGroupBox* group, int y, int h, const char* text);
  // An auto-scrolling edit; `digitsOnly` accepts digits only, as the division fields do.
  QLineEdit* Edit(int x, int y, int w, int h, bool digitsOnly = false);
  QLabel* Label(int x, int y, int w, int h, const char* text, bool alignRight = false);
  QPushButton* Button(int x, int y, int w, int h, const char* text);
  QGroupBox* Group(int x, int y, int w, int h, const char* caption);
  QRadioButton* Radio(int x, int y, int w, int h, const char* text);
  // A radio that looks like a push button (checkable; put it in a RadioGroup).
  QPushButton* PushRadio(int x, int y, int w, int h, const char* text);
  // Sizes the form to the column's width and the template's height `h`. The form never gets
  // shorter than that height (a short column scrolls it) nor narrower than its controls.
  void Size(int h);

 private:
  QWidget* m_form;
  DialogUnits m_units;
};

// The width of the left column that holds the panels.
constexpr int kPanelColumnWidth = 200;

}  // namespace panelkit
