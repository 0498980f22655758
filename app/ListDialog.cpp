#include "app/ListDialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "platform/Cp932.h"

CListDialog::CListDialog(StepLog& log, QWidget* parent) : QDialog(parent, Qt::Tool), m_log(log) {
  setWindowTitle(QString::fromUtf8("作業工程(ダブルクリックで工程削除)"));
  setModal(false);
  m_list = new QListWidget(this);
  m_list->setObjectName("workSteps");
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* layout = new QVBoxLayout(this);
  // The list keeps the same margin on all four sides as the window is resized.
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(m_list);
  // 126 x 157 dialog units at 12-point type, placed at (100, 100) like the other tool windows.
  resize(190, 255);
  move(100, 100);
  connect(m_list, &QListWidget::itemDoubleClicked, this, &CListDialog::OnDoubleClicked);
}

bool CListDialog::AddLine(const CString& line) {
  m_list->addItem(QString::fromUtf8(kestrin::Cp932ToUtf8(line)));
  m_list->scrollToBottom();
  return true;
}

void CListDialog::DeleteLine(int index) {
  if (index < 0 || index >= m_list->count()) return;
  delete m_list->takeItem(index);
  m_list->scrollToBottom();
}

void CListDialog::ResetContent() { m_list->clear(); }

int CListDialog::LineCount() const { return m_list->count(); }

void CListDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  emit visibilityChanged(true);
}

void CListDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  emit visibilityChanged(false);
}

void CListDialog::OnDoubleClicked(QListWidgetItem* item) {
  m_log.EraseStepAtLine(m_list->row(item));
}
