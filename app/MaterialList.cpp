#include "app/MaterialList.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/Cp932.h"

namespace {

constexpr int kIndexRole = Qt::UserRole;

// Every cell: its background (the highlight for the selected row), the swatch in column 0 and
// the text in column 1.
class MaterialCellDelegate : public QStyledItemDelegate {
 public:
  explicit MaterialCellDelegate(CMaterialView* list) : QStyledItemDelegate(list), m_list(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPalette& palette = m_list->palette();
    const CMaterial* material = m_list->MaterialAtRow(index.row());
    const ColorRef rgb = material ? lists::SwatchColor(*material) : lists::SwatchColor(CMaterial());
    const QColor colour(rgb.red, rgb.green, rgb.blue);
    QColor text = index.column() == 0 ? colour : palette.color(QPalette::Active, QPalette::Text);
    QColor background = palette.color(QPalette::Active, QPalette::Base);
    const QRect cell = option.rect;
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (!selected.isEmpty() && selected.first().row() == index.row()) {
      background = palette.color(QPalette::Active, QPalette::Highlight);
      if (index.column() == 1) text = palette.color(QPalette::Active, QPalette::HighlightedText);
    }
    painter->save();
    painter->fillRect(cell, background);
    if (index.column() == 0) {
      // An 11 x 11 swatch one pixel in from the cell's corner, outlined in black.
      painter->setPen(QPen(Qt::black, 1));
      painter->setBrush(colour);
      painter->drawRect(QRect(cell.left() + 1, cell.top() + 1, 10, 10));
    }
    const QString label = index.data(Qt::DisplayRole).toString();
    if (!label.isEmpty()) {
      const QVariant headerAlignment = m_list->model()->headerData(index.column(), Qt::Horizontal,
                                                                   Qt::TextAlignmentRole);
      const int header = headerAlignment.isValid() ? headerAlignment.toInt() : Qt::AlignLeft;
      Qt::Alignment align = Qt::AlignLeft;
      if (header & Qt::AlignHCenter)
        align = Qt::AlignHCenter;
      else if (header & Qt::AlignRight)
        align = Qt::AlignRight;
      painter->setPen(text);
      painter->drawText(cell.adjusted(2, 0, -2, 0), int(align | Qt::AlignVCenter | Qt::TextSingleLine), label);
    }
    painter->restore();
  }

 private:
  CMaterialView* m_list;
};

}  // namespace

CMaterialView::CMaterialView(QWidget* parent)
    : QTableWidget(parent), m_shell([this] { OnUpdate(); }), m_actions(m_shell) {
  setObjectName(QStringLiteral("materialList"));
  SetUpReportList(this);
  setItemDelegate(new MaterialCellDelegate(this));
  OnInitialUpdate();
}

const CMaterial* CMaterialView::MaterialAtRow(int row) const {
  const QTableWidgetItem* cell = item(row, 0);
  if (!cell) return nullptr;
  const int index = cell->data(kIndexRole).toInt();
  if (index < 0 || index >= static_cast<int>(theScene.m_materials.size())) return nullptr;
  return &theScene.m_materials[static_cast<size_t>(index)];
}

void CMaterialView::OnUpdate() {
  clear();
  setRowCount(0);
  setColumnCount(2);
  setHorizontalHeaderLabels({QString::fromUtf8("色"), QString::fromUtf8("材質名")});
  horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(0, 25);
  setColumnWidth(1, 120);
  const std::vector<lists::ListRow> rows = lists::MaterialRows(theScene);
  setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    auto* swatch = new QTableWidgetItem;
    swatch->setData(kIndexRole, rows[static_cast<size_t>(r)].index);
    setItem(r, 0, swatch);
    setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(kestrin::Cp932ToUtf8(rows[static_cast<size_t>(r)].text))));
  }
  const int row = lists::MaterialRowToSelect(theScene);
  if (row >= 0 && row < rowCount()) {
    SelectRowOf(row);
    scrollTo(model()->index(row, 0));
  } else {
    clearSelection();
  }
}

void CMaterialView::SelectRowOf(int row) {
  if (row < 0 || row >= rowCount()) return;
  setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int CMaterialView::SelectFromPoint(const QPoint& point) {
  const int hit = rowAt(point.y());
  SelectRowOf(hit);
  return hit;
}

void CMaterialView::mousePressEvent(QMouseEvent* event) {
  const int hit = SelectFromPoint(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    m_actions.OnLButtonDown(hit, event->modifiers().testFlag(Qt::ControlModifier));
  } else if (event->button() == Qt::RightButton) {
    m_actions.SelectFromPoint(hit);
    ShowContextMenu(event->globalPosition().toPoint());
  }
  // Also a menu closed without a choice may have made another material current.
  FollowCurrentEntry();
  event->accept();
}

void CMaterialView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    m_actions.SelectFromPoint(SelectFromPoint(event->position().toPoint()));
    FollowCurrentEntry();
  }
  event->accept();
}

// The list's own drag selection and release handling stay off: a click acts on the scene only.
void CMaterialView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void CMaterialView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void CMaterialView::ShowContextMenu(const QPoint& globalPos) {
  QMenu menu(this);
  const std::pair<int, const char*> items[] = {
      {lists::kMaterialSettings, "設定"}, {lists::kMaterialAdd, "追加"}, {lists::kMaterialDuplicate, "複製"}};
  for (const auto& [command, text] : items) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setData(command);
    const int id = command;
    connect(action, &QAction::triggered, this, [this, id] { OnMaterialCommand(id); });
  }
  if (m_menuRunner)
    m_menuRunner(menu);
  else
    menu.exec(globalPos);
}

void CMaterialView::OnMaterialCommand(int command) {
  m_actions.OnMaterialCommand(command);
}
