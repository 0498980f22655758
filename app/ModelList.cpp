#include "app/ModelList.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "app/MainFrame.h"
#include "platform/Cp932.h"

namespace {

constexpr int kRowHeight = 19;
constexpr int kStateRole = Qt::UserRole;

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
  StatePictureDelegate(const CModelView* list) : QStyledItemDelegate(const_cast<CModelView*>(list)), m_list(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Background and selection as the row has them, without text.
    QStyleOptionViewItem plain(option);
    initStyleOption(&plain, index);
    plain.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    const int state = index.data(kStateRole).toInt();
    if (state < 0 || state > 3) return;
    const QPixmap& picture = m_list->StateImage(state);
    painter->drawPixmap(option.rect.left(), option.rect.top() + (option.rect.height() - picture.height()) / 2,
                        picture);
  }

 private:
  const CModelView* m_list;
};

}  // namespace

// ---- the frame as the lists see it ----

bool CListFrameShell::IsPanelShown(int panel) const {
  CMainFrame* frame = CMainFrame::Instance();
  return frame && frame->CurrentPanelViewId() == frame->PanelViewId(panel);
}

void CListFrameShell::SwitchPropertyView(int panel) {
  if (CMainFrame* frame = CMainFrame::Instance()) frame->SwitchPropertyView(panel);
}

void CListFrameShell::UpdateAllViews() {
  if (CMainFrame* frame = CMainFrame::Instance())
    frame->UpdateAllViews();
  else if (m_refreshSelf)
    m_refreshSelf();
}

void FollowCurrentEntry() {
  if (CMainFrame* frame = CMainFrame::Instance()) frame->FollowCurrentEntries();
}

void SetUpReportList(QTableWidget* list) {
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(false);
  list->setWordWrap(false);
  list->setFocusPolicy(Qt::StrongFocus);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(kRowHeight);
  list->horizontalHeader()->setStretchLastSection(false);
  list->horizontalHeader()->setHighlightSections(false);
  list->horizontalHeader()->setSectionsClickable(false);
  // The selection stays visible while another pane has the focus.
  QPalette palette = list->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  list->setPalette(palette);
}

// ---- the model list ----

CModelView::CModelView(QWidget* parent)
    : QTableWidget(parent), m_shell([this] { OnUpdate(); }), m_actions(m_shell) {
  setObjectName(QStringLiteral("modelList"));
  m_stateImages = {DrawStateImage(true, false), DrawStateImage(true, true), DrawStateImage(false, true),
                   DrawStateImage(false, false)};
  SetUpReportList(this);
  setItemDelegateForColumn(0, new StatePictureDelegate(this));
  OnInitialUpdate();
}

const QPixmap& CModelView::StateImage(int state) const {
  return m_stateImages[static_cast<size_t>(state >= 0 && state < 4 ? state : 3)];
}

void CModelView::OnUpdate() {
  clear();
  setRowCount(0);
  setColumnCount(2);
  setHorizontalHeaderLabels({QString::fromUtf8("可否"), QString::fromUtf8("物体名")});
  horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(0, 45);
  setColumnWidth(1, 100);
  const std::vector<lists::ListRow> rows = lists::ModelRows(theScene);
  setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    auto* state = new QTableWidgetItem;
    state->setData(kStateRole, rows[static_cast<size_t>(r)].state);
    setItem(r, 0, state);
    setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(kestrin::Cp932ToUtf8(rows[static_cast<size_t>(r)].text))));
  }
  const int row = lists::ModelRowToSelect(theScene);
  if (row >= 0 && row < rowCount()) {
    SelectRowOf(row);
    scrollTo(model()->index(row, 0));
  } else {
    clearSelection();
  }
}

void CModelView::RefreshStates() {
  const std::vector<lists::ListRow> rows = lists::ModelRows(theScene);
  for (int r = 0; r < rowCount() && r < static_cast<int>(rows.size()); ++r)
    if (QTableWidgetItem* state = item(r, 0)) state->setData(kStateRole, rows[static_cast<size_t>(r)].state);
}

void CModelView::SelectRowOf(int row) {
  if (row < 0 || row >= rowCount()) return;
  setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CModelView::SelectPickedRow(int row) {
  SelectRowOf(row);
  if (row >= 0 && row < rowCount()) scrollTo(model()->index(row, 0));
}

int CModelView::HitRow(const QPoint& point) const { return rowAt(point.y()); }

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

// The list's own drag selection and release handling stay off: a click acts on the scene only.
void CModelView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void CModelView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void CModelView::ShowContextMenu(const QPoint& globalPos) {
  QMenu menu(this);
  const std::pair<int, const char*> items[] = {{lists::kModelSettings, "設定"},
                                               {lists::kModelAdd, "追加"},
                                               {lists::kModelDuplicate, "複製"},
                                               {lists::kModelDelete, "削除"}};
  for (const auto& [command, text] : items) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setData(command);
    const int id = command;
    connect(action, &QAction::triggered, this, [this, id] { OnModelCommand(id); });
  }
  if (m_menuRunner)
    m_menuRunner(menu);
  else
    menu.exec(globalPos);
}

void CModelView::OnModelCommand(int command) {
  setFocus(Qt::OtherFocusReason);
  m_actions.OnModelCommand(command);
}
