#include "app/panels/PanelKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <algorithm>

#include "platform/Host.h"

namespace panelkit {

namespace {

bool g_running = false;

std::function<bool(const QKeySequence&)>& FrameKeys() {
  static std::function<bool(const QKeySequence&)> isFrameKey;
  return isFrameKey;
}

// Whether a key event is one of the frame's keys.
bool IsFrameKey(const QKeyEvent* key) {
  const std::function<bool(const QKeySequence&)>& isFrameKey = FrameKeys();
  if (!isFrameKey) return false;
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  return isFrameKey(QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key->key()))));
}

// The one focus-out filter every panel field goes through.
class FocusOutFilter : public QObject {
 public:
  static FocusOutFilter& Instance() {
    static FocusOutFilter* filter = new FocusOutFilter(qApp);
    return *filter;
  }

  void Watch(QLineEdit* field, FieldAction action) {
    if (!m_actions.contains(field))
      connect(field, &QObject::destroyed, this, [this, field] { m_actions.remove(field); });
    m_actions.insert(field, std::move(action));
    field->installEventFilter(this);
  }

  bool IsWatched(QObject* object) const { return m_actions.contains(object); }

  void Unwatch(QWidget* panel) {
    for (auto it = m_actions.begin(); it != m_actions.end();) {
      auto* field = static_cast<QWidget*>(it.key());
      if (field == panel || panel->isAncestorOf(field)) {
        field->removeEventFilter(this);
        it = m_actions.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Whether a field may act now.
  static bool MayAct(const QLineEdit* field) {
    // A field of a hidden panel never acts; the frame lets it act before it switches. A panel
    // being hidden is marked hidden before the focus leaves it, while it still counts as visible.
    if (g_running || !field->isVisible()) return false;
    for (const QWidget* w = field; w; w = w->parentWidget())
      if (w->isHidden()) return false;
    // A message box is open: its focus changes are not the user leaving the field.
    return QApplication::activeModalWidget() == nullptr;
  }

  void Run(QLineEdit* field) {
    auto it = m_actions.find(field);
    if (it == m_actions.end()) return;
    const FieldAction action = it.value();  // a copy: the action may rebuild the panel
    QScopedValueRollback<bool> guard(g_running, true);
    action(field);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
      // A line edit claims Ctrl+Z, Ctrl+C and the like for itself; the frame's keys go to the
      // frame's commands instead (those commit the field first). A key press that still
      // arrives belongs to a disabled command: it must not edit the field either.
      if (!m_actions.contains(object) || !IsFrameKey(static_cast<QKeyEvent*>(event))) return false;
      // Not overridden: the shortcut goes ahead. A press: taken here, so it goes nowhere else.
      event->setAccepted(type == QEvent::KeyPress);
      return true;
    }
    if (type != QEvent::FocusOut) return false;
    auto* field = qobject_cast<QLineEdit*>(object);
    if (!field || !m_actions.contains(object)) return false;
    // A popup menu (the field's own context menu or a menu of the menu bar) and the menu bar's
    // keyboard mode take the focus only for a moment.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason) return false;
    if (MayAct(field)) Run(field);
    return false;
  }

 private:
  explicit FocusOutFilter(QObject* parent) : QObject(parent) {}

  QHash<QObject*, FieldAction> m_actions;
};

}  // namespace

void WatchField(QLineEdit* field, FieldAction action) {
  if (field) FocusOutFilter::Instance().Watch(field, std::move(action));
}

void UnwatchFields(QWidget* panel) {
  if (panel) FocusOutFilter::Instance().Unwatch(panel);
}

bool CommitFocusedField() {
  auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  FocusOutFilter& filter = FocusOutFilter::Instance();
  if (!field || !filter.IsWatched(field) || !FocusOutFilter::MayAct(field)) return false;
  QPointer<QLineEdit> guarded(field);
  filter.Run(field);
  // The visit ends here: leaving the field afterwards must not act a second time.
  if (guarded && guarded->hasFocus()) {
    QScopedValueRollback<bool> guard(g_running, true);
    guarded->clearFocus();
  }
  return true;
}

void SetFrameKeys(std::function<bool(const QKeySequence& key)> isFrameKey) { FrameKeys() = std::move(isFrameKey); }

namespace {
std::function<void()>& ModelListRefresh() {
  static std::function<void()> refresh;
  return refresh;
}
}  // namespace

void SetModelListChanged(std::function<void()> refresh) { ModelListRefresh() = std::move(refresh); }

void ModelListChanged() {
  if (ModelListRefresh()) ModelListRefresh()();
}

std::string FieldNumberText(const QLineEdit* field) { return field ? field->text().toStdString() : std::string(); }

void SetFieldText(QLineEdit* field, const std::string& text) {
  if (field) field->setText(QString::fromStdString(text));
}

// ---- radio groups ----

RadioGroup::RadioGroup(QObject* parent) : QObject(parent), m_group(new QButtonGroup(this)) {
  m_group->setExclusive(true);
  connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
    // As the radio handlers read their group first: act only for the radio now chosen.
    if (m_group->checkedId() == index) emit clicked(index);
  });
}

void RadioGroup::AddButton(QAbstractButton* button, int index) {
  button->setCheckable(true);
  m_group->addButton(button, index);
}

void RadioGroup::SetChoice(int index) {
  if (QAbstractButton* button = m_group->button(index)) {
    button->setChecked(true);
    return;
  }
  // No radio for this index: the group shows none chosen.
  m_group->setExclusive(false);
  for (QAbstractButton* button : m_group->buttons()) button->setChecked(false);
  m_group->setExclusive(true);
}

// ---- dialog units ----

QString GothicFamily() { return QStringLiteral("VL Gothic"); }

QFont GothicFont(int points) {
  QFont f(GothicFamily());
  f.setFamilies({GothicFamily(), QStringLiteral("IPAGothic")});
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(points);
  return f;
}

QFont PanelFont() {
  static const QFont font = GothicFont(8);
  return font;
}

namespace {

constexpr int kFormWidthDlu = 127;
// Around a group across the column, and between its frame and its radios, in dialog units.
constexpr int kColumnMarginDlu = 3;
constexpr int kGroupInsetDlu = 4;

// A radio that takes a click anywhere in its rectangle, as a dialog's radio buttons do.
class FormRadio : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A group drawn as the dialog templates' groups are: an etched frame whose top line runs half a
// text line down, the caption standing on it. The controls placed for such a group then stand
// clear of its frame (a style that draws the top line below the caption would run it through
// the first row of radios).
class FormGroup : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    // Lines filled a pixel wide, so that they cover whole pixels at every screen density.
    const QRect frame = rect().adjusted(0, metrics.height() / 2, 0, 0);
    const auto outline = [&painter](const QRect& r, const QColor& color) {
      painter.fillRect(r.left(), r.top(), r.width(), 1, color);
      painter.fillRect(r.left(), r.bottom(), r.width(), 1, color);
      painter.fillRect(r.left(), r.top(), 1, r.height(), color);
      painter.fillRect(r.right(), r.top(), 1, r.height(), color);
    };
    outline(frame.adjusted(1, 1, 0, 0), palette().color(QPalette::Light));
    outline(frame.adjusted(0, 0, -1, -1), palette().color(QPalette::Mid));
    if (title().isEmpty()) return;
    const QString caption = title();
    const QRect captionRect(kCaptionIndent, 0, metrics.horizontalAdvance(caption) + 2 * kCaptionPadding,
                            metrics.height());
    painter.fillRect(captionRect, palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(captionRect, Qt::AlignCenter, caption);
  }

 private:
  static constexpr int kCaptionIndent = 6, kCaptionPadding = 2;
};

int AverageLetterWidth(const QFontMetrics& metrics) {
  const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return (width / 26 + 1) / 2;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  m_baseX = std::max(1, AverageLetterWidth(metrics));
  m_baseY = std::max(1, metrics.height());
}

DialogUnits PanelUnits() {
  int baseX = 1;
  while (DialogUnits(baseX + 1, 1).X(kFormWidthDlu) <= kPanelColumnWidth) ++baseX;
  return DialogUnits(baseX, DialogUnits(PanelFont()).BaseY());
}

FormBuilder::FormBuilder(QWidget* form) : m_form(form), m_units(PanelUnits()) { form->setFont(PanelFont()); }

QLineEdit* FormBuilder::Edit(int x, int y, int w, int h, bool digitsOnly) {
  auto* edit = new QLineEdit(m_form);
  edit->setGeometry(m_units.Rect(x, y, w, h));
  if (digitsOnly)
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

QLabel* FormBuilder::Label(int x, int y, int w, int h, const char* text, bool alignRight) {
  auto* label = new QLabel(QString::fromUtf8(text), m_form);
  label->setGeometry(m_units.Rect(x, y, w, h));
  label->setAlignment((alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return label;
}

QPushButton* FormBuilder::Button(int x, int y, int w, int h, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), m_form);
  button->setGeometry(m_units.Rect(x, y, w, h));
  return button;
}

QGroupBox* FormBuilder::Group(int x, int y, int w, int h, const char* caption) {
  auto* group = new FormGroup(QString::fromUtf8(caption), m_form);
  group->setGeometry(m_units.Rect(x, y, w, h));
  // Behind the controls that stand on it (siblings, as in a dialog template).
  group->lower();
  return group;
}

QRadioButton* FormBuilder::Radio(int x, int y, int w, int h, const char* text) {
  QRadioButton* radio = new FormRadio(QString::fromUtf8(text), m_form);
  radio->setGeometry(m_units.Rect(x, y, w, h));
  return radio;
}

QPushButton* FormBuilder::PushRadio(int x, int y, int w, int h, const char* text) {
  QPushButton* button = Button(x, y, w, h, text);
  button->setCheckable(true);
  return button;
}

QGroupBox* FormBuilder::ColumnGroup(int y, int h, const char* caption) {
  QGroupBox* group = Group(0, y, 0, h, caption);
  const int margin = m_units.X(kColumnMarginDlu);
  group->setGeometry(margin, group->y(), kPanelColumnWidth - 2 * margin, group->height());
  return group;
}

QRadioButton* FormBuilder::GroupRadio(const QGroupBox* group, int y, int h, const char* text) {
  QRadioButton* radio = Radio(0, y, 0, h, text);
  const int inset = m_units.X(kGroupInsetDlu);
  radio->setGeometry(group->x() + inset, radio->y(), group->width() - 2 * inset, radio->height());
  return radio;
}

void FormBuilder::Size(int h) {
  m_form->resize(kPanelColumnWidth, m_units.Y(h));
  m_form->setMinimumSize(m_form->childrenRect().right() + 1, m_units.Y(h));
}

}  // namespace panelkit
