/*
 * Draws the model list's state pictures and handles its mouse input. The constructor draws four
 * pixmaps once, one per model state. The column-0 delegate paints the one whose number the row
 * stores under kStateRole. A click selects its row itself, then hands the row (and, for the left
 * button, the x position) to m_actions. RefreshStates then rewrites only the state numbers from
 * lists::ModelRows, and FollowCurrentEntry keeps the model panel in step.
 */
#include "app/ModelList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

constexpr int kRowHeight = CReportList::kRowHeight;
constexpr int kStateRole = CReportList::kPictureRole;

// The picture is 40 px wide and one row high, with both symbols on the line y = 9.5. The eye is
// centred at x 10; the key has a ring at x 25.5, a shaft to 37.5 and two teeth. A symbol not asked
// for leaves its area transparent, so (false, false) is blank.
QPixmap DrawStateImage(bool eye, bool key) {
  QPixmap picture(40, kRowHeight);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  if (eye) {
    QPainterPath lid;
    lid.moveTo(2, 9.5);
    lid.quadTo(10, 1.5, 18, 9.5);
    lid.quadTo(10, 17.5, 2, 9.5);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 80, 170));
    p.drawEllipse(QPointF(10, 9.5), 3.5, 3.5);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(10, 9.5), 1.5, 1.5);
  }
  if (key) {
    const QColor gold(170, 120, 20);
    p.setPen(QPen(gold, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(25.5, 9.5), 3, 3);
    p.drawLine(QPointF(28.5, 9.5), QPointF(37.5, 9.5));
    p.drawLine(QPointF(33.5, 9.5), QPointF(33.5, 13));
    p.drawLine(QPointF(36.5, 9.5), QPointF(36.5, 12.5));
  }
  return picture;
}

// Column 0 shows only the model's state picture.
class StatePictureDelegate : public QStyledItemDelegate {
 public:
  // QStyledItemDelegate needs a non-const QObject parent, hence the const_cast. The list then owns
  // the delegate.
  StatePictureDelegate(const CModelView* list) : QStyledItemDelegate(const_cast<CModelView*>(list)), m_list(list) {}

  // The style draws the row's background and selection with the text cleared. The picture is then
  // drawn at the cell's left edge; an invalid state gets only the background.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Background and selection as the row has them, without text.
    QStyleOptionViewItem plain(option);
    initStyleOption(&plain, index);
    plain.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    const int state = index.data(kStateRole).toInt();
    if (!CModel::IsValidState(state)) return;
    const QPixmap& picture = m_list->StateImage(state);
    // The vertical offset uses integer division: in a cell 3 px taller than the picture, it is 1.
    painter->drawPixmap(option.rect.left(), option.rect.top() + (option.rect.height() - picture.height()) / 2,
                        picture);
  }

 private:
  const CModelView* m_list;
};

}  // namespace

// ---- the model list ----

const CReportList::Kind kModelList = {"可否", 45, "物体名", 100, lists::ModelRows, lists::ModelRowToSelect,
                                      &lists::ListRow::state};

CModelView::CModelView(QWidget* parent) : CReportList(kModelList, parent), m_actions(m_shell) {
  setObjectName(QStringLiteral("modelList"));
  // The order must match the state numbers: 0 eye only, 1 eye and key, 2 key only, 3 neither.
  m_stateImages = {DrawStateImage(true, false), DrawStateImage(true, true), DrawStateImage(false, true),
                   DrawStateImage(false, false)};
  setItemDelegateForColumn(0, new StatePictureDelegate(this));
  OnInitialUpdate();
}

const QPixmap& CModelView::StateImage(int state) const {
  // A state outside the valid range gets the picture stored at kModelHidden, never a read past the
  // four.
  return m_stateImages[static_cast<size_t>(CModel::IsValidState(state) ? state : kModelHidden)];
}

// Only rows present in both the table and the fresh rows are updated, matched by position; extra
// rows on either side stay as they are.
void CModelView::RefreshStates() {
  const std::vector<lists::ListRow> rows = lists::ModelRows(theScene);
  for (int r = 0; r < rowCount() && r < static_cast<int>(rows.size()); ++r)
    if (QTableWidgetItem* state = item(r, 0)) state->setData(kStateRole, rows[static_cast<size_t>(r)].state);
}

// Only a row inside the table is scrolled to; -1 or a row past the end still goes to SelectRowOf.
void CModelView::SelectPickedRow(int row) {
  SelectRowOf(row);
  if (row >= 0 && row < rowCount()) scrollTo(model()->index(row, 0));
}

int CModelView::HitRow(const QPoint& point) const { return rowAt(point.y()); }

// The two buttons work in opposite orders. A left press selects before m_actions acts and
// refreshes the states after. A right press lets m_actions act first, then selects and opens the
// menu.
void CModelView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int hit = HitRow(point);
  if (event->button() == Qt::LeftButton) {
    SelectRowOf(hit);
    m_actions.OnLButtonDown(hit, point.x(), event->modifiers().testFlag(Qt::ControlModifier));
    RefreshStates();
  } else if (event->button() == Qt::RightButton) {
    m_actions.OnRButtonDown(hit);
    SelectRowOf(hit);
    ShowContextMenu(event->globalPosition().toPoint());
  }
  // Also a toggle, or a menu closed without a choice, may have made another model current.
  FollowCurrentEntry();
  event->accept();
}

// Only the left button acts on a double click. The states are redrawn after it because the action
// may have changed them.
void CModelView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPoint point = event->position().toPoint();
    const int hit = HitRow(point);
    m_actions.OnLButtonDblClk(hit, point.x());
    SelectRowOf(hit);
    RefreshStates();
    FollowCurrentEntry();
  }
  event->accept();
}

void CModelView::ShowContextMenu(const QPoint& globalPos) {
  ShowCommandMenu(globalPos,
                  {{lists::kModelSettings, "設定"},
                   {lists::kModelAdd, "追加"},
                   {lists::kModelDuplicate, "複製"},
                   {lists::kModelDelete, "削除"}},
                  [this](int command) { OnModelCommand(command); });
}

void CModelView::OnModelCommand(int command) {
  // Taking the focus first makes a panel field being edited lose it, so that field acts before the
  // command does.
  setFocus(Qt::OtherFocusReason);
  m_actions.OnModelCommand(command);
}
