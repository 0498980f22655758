#include "app/ListDialog.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "app/ScreenFit.h"
#include "app/panels/PanelKit.h"
#include "platform/Cp932.h"

namespace steplist {
constexpr int kFontPoints = 12;
constexpr int kWidthDlu = 126, kHeightDlu = 157, kListMarginDlu = 5;

// Draws each line wrapped to the list's width and sizes it by the same wrapping, so that a
// long instruction takes as many rows as it needs and none is cut or elided. A line breaks
// between words where it can and inside a word (a file name without a break point) where a
// word is wider than the list.
class WrappedLineDelegate : public QStyledItemDelegate {
 public:
  explicit WrappedLineDelegate(QListWidget* list) : QStyledItemDelegate(list), m_list(list) {}

  // A row is measured and drawn from the same text (the one the style option carries, where a
  // line feed has become a line separator that always breaks) by the same layout. A row's height
  // is laid out once for the list's width and font and then remembered: the list asks for every
  // row's height each time it lays its rows out, which a long lesson's list does on every step
  // added.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int width = TextWidth();
    if (width != m_heightsWidth || option.font != m_heightsFont) {
      m_heights.clear();
      m_heightsWidth = width;
      m_heightsFont = option.font;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    auto known = m_heights.constFind(text);
    if (known == m_heights.cend()) {
      QStyleOptionViewItem item = option;
      initStyleOption(&item, index);
      QTextLayout layout(item.text, item.font, m_list->viewport());
      known = m_heights.insert(text, LayOut(layout, width) + 2 * kMarginY);
    }
    return QSize(m_list->viewport()->width(), *known);
  }

  // Forgets the heights of rows that are gone.
  void ForgetHeights() { m_heights.clear(); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QTextLayout layout(item.text, item.font, m_list->viewport());
    item.text.clear();
    // The row's background, selection and focus as the style draws them; the text here.
    m_list->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, m_list);
    const QRect text = item.rect.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
    LayOut(layout, std::max(1, text.width()));
    const QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setPen(item.palette.color(group, item.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    layout.draw(painter, text.topLeft());
    painter->restore();
  }

 private:
  static constexpr int kMarginX = 3, kMarginY = 1;

  int TextWidth() const { return std::max(1, m_list->viewport()->width() - 2 * kMarginX); }

  // Breaks the text into lines of at most `width` pixels; the height they take.
  static int LayOut(QTextLayout& layout, int width) {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(y));
  }

  QListWidget* m_list;
  // Row heights by text, for the text width and font they were laid out at.
  mutable QHash<QString, int> m_heights;
  mutable int m_heightsWidth = -1;
  mutable QFont m_heightsFont;
};

// The list scrolls by pixels, a line of text at a step, so that a row taller than the list (a
// step that names a long model) can be read to its last line: the scroll arrows and the wheel go
// line by line, and the keys that move between rows first scroll through the rest of a row that
// runs past the list. A row that fits the list is made current only wholly in view, so that the
// next arrow key moves on from it at once, and a click keeps the place where the user reads.
// Without a current row (the list as it opens) the keys start from the rows in view.
class StepList : public QListWidget {
 public:
  explicit StepList(QWidget* parent) : QListWidget(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(fontMetrics().lineSpacing());
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
      // Rows laid out anew (a scroll bar that comes narrows them and they wrap onto more lines)
      // move the end: a list put at its end stays there until it is scrolled elsewhere.
      QScrollBar* bar = verticalScrollBar();
      if (m_followEnd && bar->value() == m_endAt)
        bar->setValue(maximum);
      else if (bar->value() != maximum)
        m_followEnd = false;
      m_endAt = maximum;
    });
  }

  // Shows the last row to its end (a row taller than the list, its last lines), also once the
  // rows have been laid out again.
  void ScrollToEnd() {
    m_followEnd = true;
    scrollToBottom();
    m_endAt = verticalScrollBar()->maximum();
  }

  // Takes a row out: the rows above keep their places and the rows below move up into its place,
  // as a list box that deletes a line does. The row that takes the current row's place becomes
  // current; one that fits shows whole.
  void RemoveRow(int row) {
    const bool wasCurrent = currentRow() == row;
    setAutoScroll(false);
    delete takeItem(row);
    setAutoScroll(true);
    if (wasCurrent && currentRow() >= 0) ShowWhole(RowRect(currentRow()));
  }

  // Qt brings a clicked row into view a moment after the click (once it is no double-click): a
  // row taller than the list that shows already stays where it is being read; a row that fits is
  // scrolled only as far as it takes to show it whole, as Qt does.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
    if (hint == EnsureVisible && index.isValid() && index == m_clicked) {
      m_clicked = QPersistentModelIndex();
      const QRect row = visualRect(index);
      if (Tall(row) && row.intersects(viewport()->rect())) return;
    }
    QListWidget::scrollTo(index, hint);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    QListWidget::mousePressEvent(event);
    m_clicked = indexAt(event->position().toPoint());
  }

  void focusInEvent(QFocusEvent* event) override {
    // Qt makes the first row current when a list without one takes the focus, so that the first
    // key would move from a row the reader may never have seen: the list keeps no current row,
    // and the first key starts from the rows in view.
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid()) selectionModel()->clearCurrentIndex();
  }

  void keyPressEvent(QKeyEvent* event) override {
    m_clicked = QPersistentModelIndex();
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && count() > 0 && (EndsFor(event->key()) || (!currentItem() && EnterFor(event->key())) ||
                                 (currentItem() && ScrollFor(event->key())))) {
      event->accept();
      return;
    }
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (!plain || !currentItem()) return;
    const QRect reached = visualItemRect(currentItem());
    if (event->key() == Qt::Key_Up && currentRow() != before && Tall(reached)) {
      // A row taller than the list, reached from below, shows its end first.
      ScrollBy(reached.bottom() - viewport()->rect().bottom());
    } else if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && currentRow() == before &&
               !reached.intersects(viewport()->rect())) {
      // At the first or last row, scrolled out of view: the key brings it back.
      if (Tall(reached))
        scrollTo(currentIndex());
      else
        MakeCurrent(before);
    }
  }

 private:
  bool Tall(const QRect& row) const { return row.height() > viewport()->height(); }
  QRect RowRect(int row) const { return visualRect(model()->index(row, 0)); }
  void ScrollBy(int pixels) { verticalScrollBar()->setValue(verticalScrollBar()->value() + pixels); }

  // The row at height `y` of the list; past the last row, the last.
  int RowAt(int y) const {
    const QModelIndex index = indexAt(QPoint(viewport()->rect().center().x(), y));
    return index.isValid() ? index.row() : (y > 0 ? count() - 1 : 0);
  }

  // Home and End go to the first and the last row, and show it from its first line and to its
  // last, wherever the current row is (Qt's own do nothing where the current row is already there,
  // out of view).
  bool EndsFor(int key) {
    if (key == Qt::Key_Home) {
      scrollToTop();
      MakeCurrent(0);
    } else if (key == Qt::Key_End) {
      scrollToBottom();
      MakeCurrent(count() - 1);
    } else {
      return false;
    }
    return true;
  }

  // The first arrow or Page key without a current row makes current a row in view, where the
  // reader is: Down and Page Up the first row wholly shown, Up and Page Down the last (as if the
  // reader had come from just above or just below the rows in view). The view stays.
  bool EnterFor(int key) {
    const bool top = key == Qt::Key_Down || key == Qt::Key_PageUp;
    if (!top && key != Qt::Key_Up && key != Qt::Key_PageDown) return false;
    const QRect view = viewport()->rect();
    const int first = RowAt(view.top()), last = RowAt(view.bottom());
    int row = top ? first : last;
    // Rows cut by an edge are passed over for the next one wholly shown, if there is one.
    if (!view.contains(RowRect(row))) {
      const int inner = top ? row + 1 : row - 1;
      if (inner >= first && inner <= last && view.contains(RowRect(inner))) row = inner;
    }
    MakeCurrent(row);
    return true;
  }

  // What the arrow and page keys do where Qt's steps would skip lines of a tall row or leave a
  // row cut: true when the key has been handled.
  bool ScrollFor(int key) {
    const QRect view = viewport()->rect();
    const int current = currentRow();
    const QRect row = RowRect(current);
    // How far the current row runs past the list, below and above.
    const int below = row.bottom() - view.bottom(), above = view.top() - row.top();
    const bool tall = Tall(row);
    const int line = verticalScrollBar()->singleStep();
    // A page keeps a line of the one before in view, so that no line is only ever seen cut.
    const int page = std::max(line, view.height() - line);
    switch (key) {
      case Qt::Key_Down:
        // Through a row taller than the list; from a row that fits, Qt's step to the next row.
        if (!tall || below <= 0) return false;
        ScrollBy(std::min(line, below));
        return true;
      case Qt::Key_Up:
        if (!tall || above <= 0) return false;
        ScrollBy(-std::min(line, above));
        return true;
      case Qt::Key_PageDown: {
        // Through a row taller than the list, else a page on to the last row then wholly shown.
        if (tall && below > 0) {
          ScrollBy(std::min(page, below));
          return true;
        }
        ScrollBy(page);
        int target = RowAt(view.bottom());
        // A row cut by the bottom edge shows whole after the next page; the one above it now.
        if (!Tall(RowRect(target)) && RowRect(target).bottom() > view.bottom() && target - 1 > current &&
            RowRect(target - 1).top() >= view.top())
          --target;
        MakeCurrent(std::max(target, std::min(current + 1, count() - 1)));
        return true;
      }
      case Qt::Key_PageUp: {
        if (tall && above > 0) {
          ScrollBy(-std::min(page, above));
          return true;
        }
        ScrollBy(-page);
        int target = RowAt(view.top());
        if (!Tall(RowRect(target)) && RowRect(target).top() < view.top() && target + 1 < current &&
            RowRect(target + 1).bottom() <= view.bottom())
          ++target;
        MakeCurrent(std::min(target, std::max(current - 1, 0)));
        return true;
      }
      default:
        return false;
    }
  }

  // Makes `row` current: a row that fits the list is scrolled only as far as it takes to show it
  // whole; a taller one stays where it lies, so that its lines are read on from there.
  void MakeCurrent(int row) {
    ShowWhole(RowRect(row));
    setAutoScroll(false);
    setCurrentRow(row);
    setAutoScroll(true);
  }

  // Scrolls a row that fits the list only as far as it takes to show it whole.
  void ShowWhole(const QRect& rect) {
    const QRect view = viewport()->rect();
    if (Tall(rect)) return;
    if (rect.top() < view.top())
      ScrollBy(rect.top() - view.top());
    else if (rect.bottom() > view.bottom())
      ScrollBy(rect.bottom() - view.bottom());
  }

  // The row last pressed with the mouse, until Qt brings it into view or a key is pressed.
  QPersistentModelIndex m_clicked;
  // Whether the list was put at its end and stays there as its rows are laid out again, and the
  // end it was put at.
  bool m_followEnd = false;
  int m_endAt = 0;
};

}  // namespace steplist

using namespace steplist;

CListDialog::CListDialog(StepLog& log, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_log(log) {
  // A tool window with its caption and close box only.
  setWindowTitle(QString::fromUtf8("作業工程(ダブルクリックで工程削除)"));
  setModal(false);
  // The window's template: 126 x 157 dialog units of its 12-point Gothic, the list 5 units in
  // from every side; the units come from the font, so the lines get the room they were given.
  setFont(panelkit::GothicFont(kFontPoints));
  const panelkit::DialogUnits units(font());
  m_list = new StepList(this);
  m_list->setObjectName("workSteps");
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  // A step's instruction longer than the list is wide wraps onto further lines: no line is cut.
  m_delegate = new WrappedLineDelegate(m_list);
  m_list->setItemDelegate(m_delegate);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setResizeMode(QListView::Adjust);
  // Wrapped rows are laid out again whenever the list's width changes, so their heights follow
  // it (without this the list relays out only when its height changes).
  m_list->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  // The list keeps the same margin on all four sides as the window is resized.
  const int marginX = units.X(kListMarginDlu), marginY = units.Y(kListMarginDlu);
  layout->setContentsMargins(marginX, marginY, marginX, marginY);
  layout->addWidget(m_list);
  resize(units.X(kWidthDlu), units.Y(kHeightDlu));
  // The first show puts it where the owner says; from then on it stays where the user moves it,
  // and each show brings it back onto the screen (its resize grip within reach).
  screenfit::KeepOnScreenWhenShown(this);
  connect(m_list, &QListWidget::itemDoubleClicked, this, &CListDialog::OnDoubleClicked);
}

bool CListDialog::AddLine(const CString& line) {
  // The number lists of the instructions ("(2.750000,1.500000,-0.250000)") may wrap after a
  // comma, where line breaking would otherwise keep the whole list on one line.
  QString shown = QString::fromUtf8(kestrin::Cp932ToUtf8(line));
  shown.replace(QLatin1Char(','), QStringLiteral(",\u200B"));
  m_list->addItem(shown);
  ScrollToEndSoon();
  return true;
}

void CListDialog::DeleteLine(int index) {
  if (index < 0 || index >= m_list->count()) return;
  m_list->RemoveRow(index);
}

void CListDialog::ShowLastLine() { ScrollToEndSoon(); }

void CListDialog::ResetContent() {
  m_list->clear();
  m_delegate->ForgetHeights();
}

void CListDialog::Show(bool shown) {
  // The list command given again before the window has reached the screen (while a long list
  // was being filled) would take it away unseen: it stays, and the next command hides it.
  if (!shown && isVisible() && !(windowHandle() && windowHandle()->isExposed())) return;
  setVisible(shown);
}

int CListDialog::LineCount() const { return m_list->count(); }

void CListDialog::showEvent(QShowEvent* event) {
  // Placed before the window is mapped, so that it appears where it belongs.
  if (!m_placed && m_place) {
    m_placed = true;
    const QMargins frame = screenfit::FrameMargins(this);
    const QRect outer = m_place(size().grownBy(frame));
    resize(outer.size().shrunkBy(frame));
    move(outer.topLeft());
  }
  QDialog::showEvent(event);
  if (m_scrollToEnd) ScrollToEndSoon();
  emit visibilityChanged(true);
}

void CListDialog::ScrollToEndSoon() {
  // Scrolling to a row lays every row out first: once for all the lines a refill adds, when the
  // events are next processed, and not while the window is hidden (showing it scrolls).
  m_scrollToEnd = true;
  if (m_scrollQueued) return;
  m_scrollQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_scrollQueued = false;
        if (!isVisible()) return;
        m_scrollToEnd = false;
        m_list->ScrollToEnd();
      },
      Qt::QueuedConnection);
}

void CListDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  emit visibilityChanged(false);
}

void CListDialog::OnDoubleClicked(QListWidgetItem* item) {
  m_log.EraseStepAtLine(m_list->row(item));
}
