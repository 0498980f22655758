/*
 * Builds and refills the report tables of models and materials, and passes the lists' requests on
 * to the main frame. SetUpReportList fixes each table's look once, at construction. OnUpdate
 * throws away every item and rebuilds the rows from the Kind's functions reading theScene, then
 * selects the row that Kind's rowToSelect names. CListFrameShell sends panel checks, panel
 * switches and view updates to CMainFrame::Instance(). Without a frame, the shell's UpdateAllViews
 * calls the callback the list gave it, which is the list's own OnUpdate.
 */
#include "app/ReportList.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "app/MainFrame.h"
#include "platform/Cp932.h"

namespace {

void SetUpReportList(QTableWidget* list) {
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(false);
  list->setWordWrap(false);
  list->setFocusPolicy(Qt::StrongFocus);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(CReportList::kRowHeight);
  list->horizontalHeader()->setStretchLastSection(false);
  list->horizontalHeader()->setHighlightSections(false);
  list->horizontalHeader()->setSectionsClickable(false);
  // The selection stays visible while another pane has the focus.
  QPalette palette = list->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  list->setPalette(palette);
}

}  // namespace

// ---- the frame as the lists see it ----

bool CListFrameShell::IsPanelShown(Panel panel) const {
  CMainFrame* frame = CMainFrame::Instance();
  // Without a frame, no panel counts as shown.
  return frame && frame->CurrentPanelViewId() == frame->PanelViewId(panel);
}

void CListFrameShell::SwitchPropertyView(Panel panel) {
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

// ---- the list ----

CReportList::CReportList(const Kind& kind, QWidget* parent)
    : QTableWidget(parent), m_shell([this] { OnUpdate(); }), m_kind(kind) {
  SetUpReportList(this);
}

void CReportList::OnUpdate() {
  // clear() also removes the header items, so the headers and widths are set again below.
  clear();
  setRowCount(0);
  setColumnCount(2);
  setHorizontalHeaderLabels({QString::fromUtf8(m_kind.pictureHeader), QString::fromUtf8(m_kind.nameHeader)});
  horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(0, m_kind.pictureWidth);
  setColumnWidth(1, m_kind.nameWidth);
  const std::vector<lists::ListRow> rows = m_kind.rows(theScene);
  setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    auto* picture = new QTableWidgetItem;
    // The Kind's pointer-to-member chooses which int field of the row the picture cell keeps under
    // kPictureRole.
    picture->setData(kPictureRole, rows[static_cast<size_t>(r)].*m_kind.picture);
    setItem(r, 0, picture);
    // Names are held as CP932 and converted to UTF-8 for display.
    setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(kestrin::Cp932ToUtf8(rows[static_cast<size_t>(r)].text))));
  }
  const int row = m_kind.rowToSelect(theScene);
  // A row outside the list, such as -1, leaves no row selected.
  if (row >= 0 && row < rowCount()) {
    SelectRowOf(row);
    scrollTo(model()->index(row, 0));
  } else {
    clearSelection();
  }
}

void CReportList::SelectRowOf(int row) {
  // Out-of-range rows are ignored, so callers may pass -1 without checking.
  if (row < 0 || row >= rowCount()) return;
  setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CReportList::ShowCommandMenu(const QPoint& globalPos, std::initializer_list<std::pair<int, const char*>> items,
                                  const std::function<void(int command)>& run) {
  QMenu menu(this);
  for (const auto& [command, text] : items) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setData(command);
    const int id = command;
    // The copy of `run` and the command id captured by each lambda keep the action working after
    // the caller's argument is gone.
    connect(action, &QAction::triggered, this, [run, id] { run(id); });
  }
  // The menu lives only until this method returns, so m_menuRunner must act on it before
  // returning.
  if (m_menuRunner)
    m_menuRunner(menu);
  else
    menu.exec(globalPos);
}

// Accepting the events without passing them to the base class turns off Qt's drag selection and
// its release handling.
void CReportList::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void CReportList::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
