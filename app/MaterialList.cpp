/*
 * Draws and drives the material list. A delegate paints every cell itself, taking the swatch
 * colour from the scene's material at that row through MaterialAtRow. A mouse press first picks a
 * row with SelectFromPoint, then hands it to m_actions. Rows reach materials through an index kept
 * in column 0 and checked against theScene.m_materials on each lookup, so a row whose material is
 * gone paints a default swatch. After any click or menu, FollowCurrentEntry runs so that the
 * material panel keeps showing the current material.
 */
#include "app/MaterialList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Under the report list's picture role, column 0 of each row holds the number that MaterialAtRow
// reads as an index into theScene.m_materials.
constexpr int kIndexRole = CReportList::kPictureRole;

// Every cell: its background (the highlight for the selected row), the swatch in column 0 and
// the text in column 1.
class MaterialCellDelegate : public QStyledItemDelegate {
 public:
  explicit MaterialCellDelegate(CMaterialView* list) : QStyledItemDelegate(list), m_list(list) {}

  // Column 0 writes its text in the swatch colour. Only column 1 switches to the highlighted text
  // colour, so on a selected row the swatch label keeps its colour against the highlight.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPalette& palette = m_list->palette();
    const CMaterial* material = m_list->MaterialAtRow(index.row());
    const ColorRef rgb = material ? lists::SwatchColor(*material) : lists::SwatchColor(CMaterial());
    const QColor colour(rgb.red, rgb.green, rgb.blue);
    QColor text = index.column() == 0 ? colour : palette.color(QPalette::Active, QPalette::Text);
    QColor background = palette.color(QPalette::Active, QPalette::Base);
    const QRect cell = option.rect;
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    // Only the first selected row counts. With several rows selected, the others paint as
    // unselected.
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
      // The cell's text follows its header's alignment, reduced to left, centre or right. A header
      // without alignment data gives left.
      const QVariant headerAlignment = m_list->model()->headerData(index.column(), Qt::Horizontal,
                                                                   Qt::TextAlignmentRole);
      const int header = headerAlignment.isValid() ? headerAlignment.toInt() : Qt::AlignLeft;
      Qt::Alignment align = Qt::AlignLeft;
      if (header & Qt::AlignHCenter)
        align = Qt::AlignHCenter;
      else if (header & Qt::AlignRight)
        align = Qt::AlignRight;
      painter->setPen(text);
      // The text sits 2 px in from each side, centred vertically, on a single line.
      painter->drawText(cell.adjusted(2, 0, -2, 0), int(align | Qt::AlignVCenter | Qt::TextSingleLine), label);
    }
    painter->restore();
  }

 private:
  CMaterialView* m_list;
};

}  // namespace

// The header text and width of both columns (25 and 120 px), the lists functions that build the
// rows and choose the row to select, and the ListRow member each row stores.
const CReportList::Kind kMaterialList = {"色", 25, "材質名", 120, lists::MaterialRows, lists::MaterialRowToSelect,
                                         &lists::ListRow::index};

// m_shell belongs to the CReportList base and is built before m_actions. OnInitialUpdate comes
// after the delegate is set, so the first fill already paints through it.
CMaterialView::CMaterialView(QWidget* parent) : CReportList(kMaterialList, parent), m_actions(m_shell) {
  setObjectName(QStringLiteral("materialList"));
  setItemDelegate(new MaterialCellDelegate(this));
  OnInitialUpdate();
}

// Returns null for a missing cell, or for an index outside the scene's materials, for example
// before the list refills after a material is removed.
const CMaterial* CMaterialView::MaterialAtRow(int row) const {
  const QTableWidgetItem* cell = item(row, 0);
  if (!cell) return nullptr;
  const int index = cell->data(kIndexRole).toInt();
  if (!IsIndex(theScene.m_materials, index)) return nullptr;
  return &theScene.m_materials[static_cast<size_t>(index)];
}

// rowAt gives -1 below the last row. That -1 goes to SelectRowOf and is returned as the hit.
int CMaterialView::SelectFromPoint(const QPoint& point) {
  const int hit = rowAt(point.y());
  SelectRowOf(hit);
  return hit;
}

// The list selects the row itself before m_actions sees the click, so Qt's selection shows the row
// being handled.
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

// A double click with either button only makes the row current; it opens no menu.
void CMaterialView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    m_actions.SelectFromPoint(SelectFromPoint(event->position().toPoint()));
    FollowCurrentEntry();
  }
  event->accept();
}

// The chosen entry's command comes back through the callback to OnMaterialCommand.
void CMaterialView::ShowContextMenu(const QPoint& globalPos) {
  ShowCommandMenu(globalPos,
                  {{lists::kMaterialSettings, "設定"}, {lists::kMaterialAdd, "追加"}, {lists::kMaterialDuplicate, "複製"}},
                  [this](int command) { OnMaterialCommand(command); });
}

void CMaterialView::OnMaterialCommand(int command) {
  m_actions.OnMaterialCommand(command);
}
