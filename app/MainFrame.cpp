#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <limits>
#include <optional>

#include "app/DisplayBar.h"
#include "app/KestrinApp.h"
#include "app/KestrinView.h"
#include "app/KeyboardLocks.h"
#include "app/ListDialog.h"
#include "app/MaterialList.h"
#include "app/ModelList.h"
#include "app/PanelFactory.h"
#include "app/PathText.h"
#include "app/PropertyView.h"
#include "app/ScreenFit.h"
#include "app/Splitters.h"
#include "app/ToolIcons.h"
#include "app/UndoCommand.h"
#include "app/panels/PanelKit.h"
#include "operations/Clipboard.h"
#include "operations/ToolCommands.h"
#include "operations/ViewCommands.h"
#include "platform/Cp932.h"
#include "scene/PrimitiveFamilies.h"
#include "scene/StepLog.h"

namespace {

CMainFrame* g_frame = nullptr;

constexpr int kSeparator = 0;
// Between a toolbar button's frame and its caption, on each side.
constexpr int kCaptionPadding = 3;
// The main toolbar and the tools toolbar, button by button (0: a separator).
const int kMainToolBar[] = {ID_FILE_NEW,        ID_FILE_OPEN, ID_FILE_SAVE,          kSeparator,
                            ID_EDIT_UNDO,       kSeparator,   ID_EDIT_CUT,           ID_EDIT_COPY,
                            ID_EDIT_PASTE,      kSeparator,   ID_SELECTABLE_VERTEX,  ID_SELECTABLE_EDGE,
                            ID_SELECTABLE_FACE, kSeparator,   ID_VIEW_WORKSTEP_LIST, kSeparator,
                            ID_TOOL_COMPLETE,   kSeparator,   ID_APP_ABOUT};
const int kToolsToolBarSeparators[] = {2, 6, 13, 15, 27};
// The left and right columns together; the middle column takes the rest.
constexpr int kFixedColumnsWidth = 370;
// The bar between the model list and the material list.
constexpr int kRowBar = 1;
// How far the search for the least height looks.
constexpr int kMaxMinimumHeight = 4096;

// The model list's height in a window `frameHeight` high; the material list takes the rest.
int ModelListHeight(int frameHeight) { return (frameHeight - 50) / 2; }

// Where the work-step list's template puts it, in its dialog units.
constexpr int kListDialogXDlu = 100, kListDialogYDlu = 100;

// Panels are created in this order, so their view ids (from 1) follow it.
const Panel kPanelCreationOrder[kPanelCount] = {
    kPanelNone,         kPanelScale,        kPanelRotate,       kPanelMove,         kPanelSelect,
    kPanelRangeSelect,  kPanelModel,        kPanelMaterial,     kPanelPlane,        kPanelBox,
    kPanelSphere,       kPanelCylinder,     kPanelCone,         kPanelRing,         kPanelPolygon,
    kPanelPaint,        kPanelFlip,         kPanelDoubleSided,  kPanelWeldSeparate, kPanelExtrude,
    kPanelMirror,       kPanelFreeze,       kPanelDiagonal,     kPanelKnife,        kPanelUVMapping,
};

// A panel's place in the frame's per-panel arrays (its stored number); none for a number no
// panel has.
std::optional<size_t> PanelSlot(Panel panel) {
  const int number = PanelNumber(panel);
  if (!IsPanelNumber(number)) return std::nullopt;
  return static_cast<size_t>(number);
}

// Splits a "status text\ntooltip" prompt.
void ApplyPrompt(QAction* action, const char* prompt) {
  if (!prompt) return;
  const QStringList parts = QString::fromUtf8(prompt).split(QLatin1Char('\n'));
  action->setStatusTip(parts.value(0));
  if (parts.size() > 1) action->setToolTip(parts.value(1));
}

// What a tip adds around its text (its frame and margins), with room to spare.
const QSize kTipMargins(16, 16);

// The width the status bar gives a message: from its left end to the first of its parts that
// stay while a message shows (the key-state panes, the size grip).
qreal StatusMessageRoom(const QStatusBar* bar) {
  // Where the bar draws a message, and the gap it leaves before those parts.
  constexpr int kMessageLeft = 6, kGap = 2;
  int right = bar->width();
  for (const QWidget* part : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (part->isVisible() && part->objectName() != QLatin1String("idleText")) right = std::min(right, part->x());
  return std::max(0, right - kGap - kMessageLeft);
}

// Shows the whole path of the highlighted recent-file entry as its tip; the menu's other entries
// say what they do in the status bar only, as before. The tip follows the highlight, not the
// pointer: the arrow keys onto an entry show its tip at once, a pointer that rests shows the tip of
// the entry it rests on once the menu has highlighted it, and a highlight that moves on takes the
// tip with it (a menu opened from the keyboard leaves its first entry highlighted wherever the
// pointer rests). The tip stands beside the menu, never over it: a tip under the pointer takes it
// from the entry, which loses its highlight and, with it, its tip. Its lines fill the room there.
// Where the whole path cannot fit beside the menu (thousands of characters on a small screen), the
// tip shows what fits there, the path's start and its end with the file name, and the wheel over
// the menu scrolls the tip through the whole path.
class RecentPathTips : public QObject {
 public:
  explicit RecentPathTips(QMenu* menu) : QObject(menu) {
    connect(menu, &QMenu::hovered, this, [this, menu] { Follow(menu, false); });
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu) return false;
    switch (event->type()) {
      case QEvent::Wheel:
        return Scroll(menu, static_cast<QWheelEvent*>(event)->angleDelta().y());
      case QEvent::Hide:
        // The tip is a window of its own: it goes with the menu.
        if (m_action) QToolTip::hideText();
        m_action = nullptr;
        return false;
      case QEvent::KeyPress:
      case QEvent::MouseMove:
        // Once the menu has moved its highlight (or left it where it was).
        QTimer::singleShot(0, this, [this, menu, keys = event->type() == QEvent::KeyPress] { Follow(menu, keys); });
        return false;
      case QEvent::ToolTip:
        // The pointer rests: the highlighted entry's tip, whichever entry the pointer is on.
        Follow(menu, true);
        return true;
      default:
        return false;
    }
  }

 private:
  enum class Side { kRight, kBelow, kLeft, kAbove };

  static bool IsRecent(const QAction* action) {
    return action && action->objectName() == QLatin1String("recentFile");
  }

  // The tip after the highlight: gone where the highlight has left its entry; shown for a
  // highlighted recent entry where `show` (keys, or a pointer at rest) and not shown already.
  void Follow(QMenu* menu, bool show) {
    if (!menu->isVisible()) return;
    QAction* active = menu->activeAction();
    if (m_action && m_action != active) {
      m_action = nullptr;
      QToolTip::hideText();
    }
    if (!show) return;
    if (!IsRecent(active)) {
      QToolTip::hideText();
      return;
    }
    if (m_action == active && QToolTip::isVisible()) return;
    m_action = active;
    m_first = -1;
    Place(menu);
    Show(menu);
  }

  // The room beside the menu with the most of the path in it: the first side where all of it
  // fits, else the side that holds the most lines.
  void Place(QMenu* menu) {
    const QRect area = menu->screen() ? menu->screen()->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect beside = menu->frameGeometry().adjusted(-kGap, -kGap, kGap, kGap);
    const std::pair<Side, QRect> sides[] = {
        {Side::kRight, QRect(QPoint(beside.right() + 1, area.top()), area.bottomRight())},
        {Side::kBelow, QRect(QPoint(area.left(), beside.bottom() + 1), area.bottomRight())},
        {Side::kLeft, QRect(area.topLeft(), QPoint(beside.left() - 1, area.bottom()))},
        {Side::kAbove, QRect(area.topLeft(), QPoint(area.right(), beside.top() - 1))}};
    const QFont font = QToolTip::font();
    int best = -1;
    for (const auto& [side, room] : sides) {
      const QSize text = room.size() - kTipMargins;
      if (text.width() < kLeastWidth || text.height() < QFontMetrics(font).lineSpacing()) continue;
      const QStringList lines = pathtext::WrappedLines(m_action->toolTip(), font, text);
      const int most = pathtext::LinesThatFit(font, text.height());
      const bool whole = lines.size() <= most;
      const int shown = whole ? std::numeric_limits<int>::max() : most;
      if (shown > best) {
        best = shown;
        m_side = side;
        m_room = room;
        m_lines = lines;
        m_most = most;
      }
      if (whole) break;
    }
  }

  // Lines `m_first` on, with a line of "…" where more lie before or after; before any scrolling,
  // the path's first and last lines around a line of "…".
  QString Text() const {
    const qsizetype count = m_lines.size();
    if (count <= m_most || m_first < 0) return pathtext::FittedLines(m_lines, m_most);
    const QString more(QChar(0x2026));
    const bool before = m_first > 0;
    qsizetype room = m_most - (before ? 1 : 0);
    const bool after = m_first + room < count;
    if (after) --room;
    QStringList shown;
    if (before) shown << more;
    shown += m_lines.mid(m_first, room);
    if (after) shown << more;
    return shown.join(QLatin1Char('\n'));
  }

  bool Scroll(QMenu* menu, int delta) {
    if (!m_action || menu->activeAction() != m_action || delta == 0) return false;
    // Qt closes a tip at a wheel event: one that shows the whole path is shown again as it was.
    if (m_lines.size() <= m_most) {
      Show(menu);
      return true;
    }
    // A notch of the wheel, three lines; from the start back to the path's start and end.
    const int last = static_cast<int>(m_lines.size()) - (m_most - 1);
    m_first = delta < 0 ? std::min(m_first < 0 ? 0 : m_first + 3, last) : (m_first <= 0 ? -1 : std::max(0, m_first - 3));
    Show(menu);
    return true;
  }

  void Show(QMenu* menu) {
    const QRect entry = menu->actionGeometry(m_action);
    const QPoint at = menu->mapToGlobal(entry.center());
    // A tip that covers the pointer for a moment on its way beside the menu takes the pointer from
    // the menu, and Qt closes a tip once the pointer leaves a window. So the tip is made afresh,
    // never Qt's tip of before resized where it stands, and Qt is given a point past the screen's
    // corner in the room beside the menu: Qt keeps a tip on the screen, so it puts the tip in that
    // corner, inside the room, from where it moves within the room.
    for (QWidget* tip : QApplication::topLevelWidgets())
      if (tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible()) tip->close();
    const QRect screen = menu->screen() ? menu->screen()->geometry() : m_room;
    constexpr int kPast = 32;  // more than Qt's offset of a tip from its point
    const QPoint corner(m_side == Side::kLeft ? screen.left() - kPast : screen.right() + kPast,
                        m_side == Side::kAbove ? screen.top() - kPast : screen.bottom() + kPast);
    // No area of the menu for Qt to hide the tip at: it goes with the highlight (Follow).
    QToolTip::showText(corner, Text(), menu);
    // Beside the menu, level with the entry where it can.
    for (QWidget* tip : QApplication::topLevelWidgets()) {
      if (tip->objectName() != QLatin1String("qtooltip_label") || !tip->isVisible()) continue;
      const QSize size = tip->frameGeometry().size();
      const QRect menuFrame = menu->frameGeometry();
      QPoint place;
      switch (m_side) {
        case Side::kRight:
        case Side::kLeft:
          place = QPoint(m_side == Side::kRight ? m_room.left() : m_room.right() + 1 - size.width(),
                         std::clamp(at.y() - size.height() / 2, m_room.top(), m_room.bottom() + 1 - size.height()));
          break;
        case Side::kBelow:
        case Side::kAbove:
          place = QPoint(std::clamp(menuFrame.left(), m_room.left(), m_room.right() + 1 - size.width()),
                         m_side == Side::kBelow ? m_room.top() : m_room.bottom() + 1 - size.height());
          break;
      }
      tip->move(place);
    }
  }

  // Between the menu and the tip; the narrowest room worth a tip.
  static constexpr int kGap = 4, kLeastWidth = 120;

  QAction* m_action = nullptr;
  Side m_side = Side::kRight;
  QRect m_room;
  QStringList m_lines;
  int m_most = 1;
  int m_first = -1;
};

}  // namespace

// The core's way to the window: messages, repaints and the modified flag.
class CMainFrame::QtHost : public kestrin::Host {
 public:
  explicit QtHost(CMainFrame& frame) : m_frame(frame) {}
  void ShowMessage(const std::string& cp932Text) override {
    m_frame.MessageBox(QString::fromUtf8(kestrin::Cp932ToUtf8(cp932Text)));
  }
  void RequestRepaint() override {
    if (m_frame.m_pView) m_frame.m_pView->update();
    // Every edit renders, so the buttons follow every change of the tool mode.
    m_frame.UpdateCommandUI();
  }
  void SetModified(bool modified) override { m_frame.Document().SetModifiedFlag(modified); }

 private:
  CMainFrame& m_frame;
};

CMainFrame* CMainFrame::Instance() { return g_frame; }

CMainFrame::CMainFrame(const FrameOptions& options) : m_options(options) {
  g_frame = this;
  m_prompts = DefaultShellPrompts();
  if (options.prompts.message) m_prompts.message = options.prompts.message;
  if (options.prompts.askToSave) m_prompts.askToSave = options.prompts.askToSave;
  if (options.prompts.fileName) m_prompts.fileName = options.prompts.fileName;
  m_prompts.color = options.prompts.color ? options.prompts.color : [](QWidget* parent, const QColor& initial) {
    // Qt's own dialog: it always shows the full form, custom colours included, and speaks
    // Japanese (the desktop's would speak the desktop's language).
    return QColorDialog::getColor(initial, parent, QString::fromUtf8("色の設定"), QColorDialog::DontUseNativeDialog);
  };
  m_document = std::make_unique<CDocumentCommands>(*this);
  m_host = std::make_unique<QtHost>(*this);
  m_hostScope = std::make_unique<kestrin::ScopedHost>(m_host.get());

  setObjectName(QStringLiteral("mainFrame"));
  setWindowIcon(MakeApplicationIcon());
  resize(1120, 760);

  OnCreateClient();
  CreateActions();
  CreateMenus();
  CreateToolBars();
  CreateStatusBar();
  // The window opens wide enough to show every tool, where the screen allows.
  const QScreen* screen = this->screen();
  const int wanted = std::max(m_wndToolBar->sizeHint().width(), m_wndToolsBar->sizeHint().width());
  if (wanted > width()) resize(screen ? std::min(wanted, screen->availableGeometry().width()) : wanted, height());
  UpdateMinimumSize();
  // The list window comes after the layout: steps are recorded from here on.
  m_pListDialog = new CListDialog(theStepLog, this);
  m_pListDialog->SetPlacement([this](const QSize& outer) { return ListDialogPlace(outer); });
  m_pListDialog->hide();
  theStepLog.m_list = m_pListDialog;
  connect(m_pListDialog, &CListDialog::visibilityChanged, this, [this] { UpdateCommandUI(); });

  setAcceptDrops(true);
  // The create buttons of the panels add a model: the lists show it.
  panelkit::SetModelListChanged([this] { UpdateAllViews(); });
  // The accelerators act before the panel fields' own keys, as they do everywhere in the
  // frame: Ctrl+Z in a field undoes the last step; Ctrl+X, Ctrl+C and Ctrl+V cut, copy and
  // paste faces, not the field's text (its context menu still edits the text).
  panelkit::SetFrameKeys([this](const QKeySequence& key) {
    for (const auto& [id, action] : m_actions)
      if (action->shortcuts().contains(key)) return true;
    return false;
  });
  connect(&RecentFiles(), &CRecentFileList::changed, this, &CMainFrame::RefreshRecentFileMenu);
  RefreshRecentFileMenu();
  UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
  panelkit::SetModelListChanged(nullptr);
  panelkit::SetFrameKeys(nullptr);
  if (theStepLog.m_list == m_pListDialog) theStepLog.m_list = nullptr;
  if (g_frame == this) g_frame = nullptr;
}

// ---- layout ----

void CMainFrame::OnCreateClient() {
  const int w = width();
  const int h = height();
  m_wndSplitter = new CSmartSplitterWnd(Qt::Horizontal, 4, this);
  m_wndSplitter->setObjectName(QStringLiteral("outerSplitter"));
  setCentralWidget(m_wndSplitter);

  m_panels = new CGfxSplitterWnd;
  m_panels->setObjectName(QStringLiteral("panelStack"));
  m_wndSplitter->AddPane(m_panels);
  m_wndSplitter->SetIdealSize(0, 200);

  m_wndMiddleSplitter = new CSmartSplitterWnd(Qt::Vertical, 1);
  m_wndSplitter->AddPane(m_wndMiddleSplitter);
  m_wndSplitter->SetIdealSize(1, w - kFixedColumnsWidth);
  m_pDisplayView = CreateDisplayView(m_wndMiddleSplitter);
  m_wndMiddleSplitter->AddPane(m_pDisplayView);
  m_wndMiddleSplitter->SetIdealSize(0, 25);
  m_pView = CreateKestrinView(m_wndMiddleSplitter);
  m_wndMiddleSplitter->AddPane(m_pView);
  if (auto* view = qobject_cast<CKestrinView*>(m_pView)) {
    connect(view, &CKestrinView::documentViewsChanged, this, &CMainFrame::UpdateAllViews);
    connect(view, &CKestrinView::toolFieldsChanged, this, &CMainFrame::OnToolFieldsChanged);
  }

  m_wndRightSplitter = new CSmartSplitterWnd(Qt::Vertical, kRowBar);
  m_wndSplitter->AddPane(m_wndRightSplitter);
  m_pModelView = CreateModelView(m_wndRightSplitter);
  m_wndRightSplitter->AddPane(m_pModelView);
  m_wndRightSplitter->SetIdealSize(0, h / 2);
  m_pMaterialView = CreateMaterialView(m_wndRightSplitter);
  m_wndRightSplitter->AddPane(m_pMaterialView);
  // The display bar and the lists show the scene again on every update of all views; a model
  // picked in the view is selected in the model list.
  if (auto* bar = qobject_cast<CDisplayView*>(m_pDisplayView))
    connect(this, &CMainFrame::documentUpdated, bar, &CDisplayView::OnUpdate);
  if (auto* models = qobject_cast<CModelView*>(m_pModelView)) {
    connect(this, &CMainFrame::documentUpdated, models, &CModelView::OnUpdate);
    if (auto* view = qobject_cast<CKestrinView*>(m_pView)) {
      connect(view, &CKestrinView::currentModelRowPicked, models, &CModelView::SelectPickedRow);
      connect(view, &CKestrinView::currentModelRowPicked, this, &CMainFrame::FollowCurrentEntries);
    }
  }
  if (auto* materials = qobject_cast<CMaterialView*>(m_pMaterialView))
    connect(this, &CMainFrame::documentUpdated, materials, &CMaterialView::OnUpdate);

  for (Panel panel : kPanelCreationOrder) {
    CPropertyView* view = m_options.makePanel ? m_options.makePanel(panel, m_panels) : nullptr;
    if (!view) view = CreatePanelView(panel, m_panels);
    const size_t slot = *PanelSlot(panel);
    m_pPanelViews[slot] = view;
    m_panelViewIds[slot] = m_panels->AddPaneView(view);
  }
  m_wndSplitter->RecalcLayout();
  SwitchPropertyView(kPanelNone);
}

void CMainFrame::RecalcColumns() {
  if (!m_wndSplitter || !m_wndMiddleSplitter || !m_wndRightSplitter) return;
  m_wndSplitter->SetIdealSize(0, 200);
  const int a = width() - kFixedColumnsWidth;
  if (a > 0) m_wndSplitter->SetIdealSize(1, a);
  m_wndSplitter->RecalcLayout();
  RecalcRightRows();
}

void CMainFrame::RecalcRightRows() {
  if (!m_wndSplitter || !m_wndMiddleSplitter || !m_wndRightSplitter) return;
  m_wndRightSplitter->SetIdealSize(0, ModelListHeight(height()));
  m_wndRightSplitter->RecalcLayout();
}

void CMainFrame::UpdateMinimumSize() {
  if (!m_wndSplitter || !m_pDisplayView) return;
  layout()->activate();
  // What the menus, the toolbars and the status bar take of the window's height.
  const int around = height() - m_wndSplitter->height();
  // A list shows its header and two rows.
  int listLeast = 0;
  for (QWidget* view : {m_pModelView, m_pMaterialView})
    if (auto* list = qobject_cast<QTableView*>(view))
      listLeast = std::max(listLeast, 2 * list->frameWidth() + list->horizontalHeader()->sizeHint().height() +
                                          2 * list->verticalHeader()->defaultSectionSize());
  // The rows follow the window's height (RecalcRightRows): the least height at which both get
  // what they need, the material list taking what the model list leaves.
  int leastHeight = around;
  for (; leastHeight < around + kMaxMinimumHeight; ++leastHeight) {
    const int rows = leastHeight - around;
    const int models = std::min(ModelListHeight(leastHeight), rows);
    if (models >= listLeast && rows - models - kRowBar >= listLeast) break;
  }
  // The middle column holds the display bar with every control whole beside the two fixed
  // columns, and the status bar its message and key-state panes.
  const int leastWidth =
      std::max(kFixedColumnsWidth + m_pDisplayView->minimumSizeHint().width(), statusBar()->minimumSizeHint().width());
  setMinimumSize(leastWidth, leastHeight);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Below these sizes (and while minimized) the columns keep their widths.
  if (width() > 470 && height() > 100 && !isMinimized()) RecalcColumns();
}

// ---- panels ----

void CMainFrame::CommitFocusedField() {
  // A panel field acts when it loses focus: it does so before a command or a panel switch runs.
  if (panelkit::CommitFocusedField()) return;
  if (QWidget* focus = QApplication::focusWidget(); focus && m_panels && m_panels->isAncestorOf(focus))
    focus->clearFocus();
}

CPropertyView* CMainFrame::PanelView(Panel panel) const {
  const std::optional<size_t> slot = PanelSlot(panel);
  return slot ? m_pPanelViews[*slot] : nullptr;
}

int CMainFrame::PanelViewId(Panel panel) const {
  const std::optional<size_t> slot = PanelSlot(panel);
  return slot ? m_panelViewIds[*slot] : 0;
}

void CMainFrame::SwitchPropertyView(Panel panel) {
  CommitFocusedField();
  theScene.m_polygon.Reset();
  theScene.m_clicks.clear();
  if (!m_wndSplitter || !m_wndMiddleSplitter || !m_wndRightSplitter || !m_panels) return;
  theStepLog.m_currentPanel = panel;

  // A number no panel has is kept for the steps but shows nothing.
  if (const std::optional<size_t> slot = PanelSlot(panel)) {
    const int id = m_panelViewIds[*slot];
    CPropertyView* view = m_pPanelViews[*slot];
    auto show = [&] {
      m_currentPanelViewId = id;
      m_panels->ShowPaneView(id);
    };
    if (const PrimitiveFamily* family = PrimitiveFamilyOfPanel(panel)) {
      // A primitive's panel shows the scene's values; the plane's its orientation radios too.
      show();
      view->UpdatePositionEdits();
      view->UpdateScaleEdits();
      view->UpdateDivisionEdits();
      if (family->m_kind == PrimitiveKind::Plane) view->OnInitialUpdate();
    } else {
      switch (panel) {
        case kPanelNone:
          if (m_currentPanelViewId != id) show();
          break;
        case kPanelModel:
        case kPanelMaterial:
          if (m_currentPanelViewId != id) show();
          view->OnInitialUpdate();
          break;
        case kPanelSelect:
          theScene.m_toolMode = kStepSelectTool;
          show();
          view->OnInitialUpdate();
          break;
        case kPanelRangeSelect:
          theScene.m_toolMode = kStepRangeSelectTool;
          show();
          break;
        case kPanelMove:
          show();
          break;
        case kPanelRotate:
        case kPanelScale:
          show();
          view->UpdateCenterEdits();
          break;
        case kPanelPolygon:
        case kPanelPaint:
        case kPanelFlip:
        case kPanelDoubleSided:
        case kPanelWeldSeparate:
        case kPanelExtrude:
        case kPanelMirror:
        case kPanelFreeze:
        case kPanelDiagonal:
        case kPanelKnife:
        case kPanelUVMapping:
          show();
          view->OnInitialUpdate();
          break;
        default:  // the primitive panels, shown above
          break;
      }
    }
  }
  theScene.Render();
  UpdateCommandUI();
}

void CMainFrame::OnToolFieldsChanged(ToolMode toolMode) {
  // A drag in the view moved or sized a primitive or moved, turned or sized the UV plane: the
  // tool's own panel (shown or not) shows the new values.
  using Update = void (CPropertyView::*)();
  struct Refresh {
    Panel panel;
    Update update;
  };
  const Refresh refresh = [toolMode]() -> Refresh {
    int group = -1;
    if (const PrimitiveFamily* family = PrimitiveFamilyOfTool(toolMode, &group)) {
      // The move and size groups; dividing has no drag.
      const Update updates[3] = {&CPropertyView::UpdatePositionEdits, &CPropertyView::UpdateScaleEdits, nullptr};
      return {family->m_panel, updates[group]};
    }
    switch (toolMode) {
      case kStepUVMoveDrag: return {kPanelUVMapping, &CPropertyView::UpdatePositionEdits};
      case kStepUVRotateDrag: return {kPanelUVMapping, &CPropertyView::UpdateRotationEdits};
      case kStepUVSizeDrag: return {kPanelUVMapping, &CPropertyView::UpdateScaleEdits};
      default: return {kPanelNone, nullptr};
    }
  }();
  if (refresh.update)
    if (CPropertyView* panel = PanelView(refresh.panel)) (panel->*refresh.update)();
}

// ---- steps ----

COperation* CMainFrame::AddWorkStep(StepType type, float param1, float param2, float param3, const CString& text,
                                    const CString& text2) {
  return theStepLog.AddWorkStep(type, param1, param2, param3, text, text2);
}

void CMainFrame::OnViewWorkStepList() {
  theStepLog.ToggleWorkStepList();
  UpdateCommandUI();
}

void CMainFrame::RunStartupHook() {
  if (m_startupHookDone) return;
  m_startupHookDone = true;
  if (const std::optional<Panel> panel = theStepLog.ApplyStartupSteps()) SwitchPropertyView(*panel);
}

// ---- commands ----

QAction* CMainFrame::Action(int command) const {
  auto it = m_actions.find(command);
  return it == m_actions.end() ? nullptr : it->second;
}

QAction* CMainFrame::AddAction(int command, const QString& text, const char* prompt) {
  auto* action = new QAction(text, this);
  action->setData(command);
  action->setIcon(MakeCommandIcon(command));
  ApplyPrompt(action, prompt);
  m_actions[command] = action;
  return action;
}

void CMainFrame::CreateActions() {
  CDocumentCommands* doc = m_document.get();
  auto command = [this](int id, const char* text, const char* prompt, auto handler) {
    QAction* action = AddAction(id, QString::fromUtf8(text), prompt);
    connect(action, &QAction::triggered, this, [this, handler] {
      CommitFocusedField();
      handler();
      UpdateCommandUI();
    });
    return action;
  };

  command(ID_FILE_NEW, "新規作成(&N)", "新規にファイルを作成\n新規作成", [doc] { doc->OnFileNew(); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  command(ID_FILE_OPEN, "開く(&O)...", "既存のファイルを開く\n開く", [doc] { doc->OnFileOpen(); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  command(ID_FILE_SAVE, "上書き保存(&S)", "ファイルを上書き保存\n上書き保存", [doc] { doc->OnFileSave(); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  command(ID_FILE_SAVE_AS, "名前を付けて保存(&A)...", "名前を付けて保存\n名前を付けて保存",
          [doc] { doc->OnFileSaveAs(); });
  command(ID_APP_EXIT, "アプリケーションの終了(&X)", "アプリケーションを終了\n終了", [this] { close(); });

  // Edit commands: undo is enabled by its own update; cut, copy and paste always.
  struct EditCommand {
    int id;
    const char* text;
    const char* prompt;
    QList<QKeySequence> keys;
  };
  const EditCommand edits[] = {
      {ID_EDIT_UNDO, "元に戻す(&U)", "直前に行った動作を元に戻す\n元に戻す",
       {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
      {ID_EDIT_CUT, "切り取り(&T)", "選択範囲を切り取ってクリップボードに保存\n切り取り",
       {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
      {ID_EDIT_COPY, "コピー(&C)", "選択範囲をコピーしてクリップボードに保存\nコピー",
       {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
      {ID_EDIT_PASTE, "貼り付け(&P)", "クリップボードの内容を貼り付け\n貼り付け",
       {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
  };
  for (const EditCommand& edit : edits) {
    QAction* action = AddAction(edit.id, QString::fromUtf8(edit.text), edit.prompt);
    action->setShortcuts(edit.keys);
    action->setEnabled(false);
  }
  ConnectUndoCommand(*this);
  // Cut, copy and paste go through the scene's own clipboard model, not the system's.
  for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
    QAction* action = Action(id);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [this, id] {
      CommitFocusedField();
      if (id == ID_EDIT_CUT) {
        EditCut();
      } else if (id == ID_EDIT_COPY) {
        EditCopy();
      } else {
        EditPaste();
        UpdateAllViews();  // the model list shows the pasted model
      }
      UpdateCommandUI();
    });
  }

  command(ID_VIEW_WORKSTEP_LIST, "作業工程リスト(&L)", "作業工程リストを表示・非表示\n作業工程リスト", [this] {
    OnViewWorkStepList();
  })->setCheckable(true);
  command(ID_VIEW_STATUS_BAR, "ステータス バー(&S)", "ステータス バーの表示/非表示\nステータス バー", [this] {
    statusBar()->setVisible(statusBar()->isHidden());
  })->setCheckable(true);
  // Selectability switches: a viewing setting, no step, no render and no modified flag.
  const std::pair<int, const char*> switches[] = {
      {ID_SELECTABLE_VERTEX, "点表示(&P)"}, {ID_SELECTABLE_EDGE, "辺表示(&H)"}, {ID_SELECTABLE_FACE, "面表示(&F)"}};
  const char* const switchPrompts[] = {"頂点を選択可能に\n頂点選択可", "辺を選択可能に\n辺選択可",
                                       "面を選択可能に\n面選択可"};
  for (size_t i = 0; i < std::size(switches); ++i) {
    const int id = switches[i].first;
    command(id, switches[i].second, switchPrompts[i], [id] { ToggleSelectable(id); })->setCheckable(true);
  }
  // Camera presets on the function keys: viewing only, no step and no modified flag.
  const std::pair<int, QKeySequence> presets[] = {
      {ID_VIEW_YAW_MINUS90, QKeySequence(Qt::Key_F1)},
      {ID_VIEW_PITCH_PLUS90, QKeySequence(Qt::Key_F2)},
      {ID_VIEW_FRONT, QKeySequence(Qt::Key_F3)},
      {ID_VIEW_YAW_PLUS90, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
      {ID_VIEW_PITCH_MINUS90, QKeySequence(Qt::SHIFT | Qt::Key_F2)},
      {ID_VIEW_BACK, QKeySequence(Qt::SHIFT | Qt::Key_F3)},
  };
  for (const auto& [id, key] : presets) {
    QAction* action = command(id, "", nullptr, [id = id] { ApplyCameraPreset(id); });
    action->setShortcut(key);
    addAction(action);  // keys only, in no menu
  }
  command(ID_BACKGROUND_COLOR, "背景色(&B)", "背景色を変更する\n背景色", [this] { OnBackgroundColor(); });
  // F6 and Shift+F6 move the keyboard focus to the next or the previous pane.
  for (const auto& [id, key] : {std::pair{ID_NEXT_PANE, QKeySequence(Qt::Key_F6)},
                                std::pair{ID_PREV_PANE, QKeySequence(Qt::SHIFT | Qt::Key_F6)}}) {
    const bool previous = id == ID_PREV_PANE;
    QAction* action = command(id, "", nullptr, [this, previous] { ActivateNextPane(previous); });
    action->setShortcut(key);
    addAction(action);
  }

  command(ID_HELP_CONTENTS, "目次(&C)", "ヘルプの目次を表示\n目次", [] { OpenHelpContents(); });
  command(ID_APP_ABOUT, "バージョン情報 VelmarKestrin(&A)...", "プログラムの情報とバージョンを表示\nバージョン情報",
          [this] { ShowAboutDialog(this); });

  for (const ToolCommand& tool : ToolCommands()) {
    const ToolCommand* entry = &tool;
    QAction* action = command(tool.command, tool.caption, tool.prompt, [this, entry] {
      if (RunToolCommand(*entry, [this](Panel panel) { SwitchPropertyView(panel); })) Document().SetModifiedFlag(true);
    });
    action->setCheckable(true);
  }

  // Captions under the toolbar pictures.
  const std::pair<int, const char*> captions[] = {
      {ID_FILE_NEW, "新規"},      {ID_FILE_OPEN, "開く"},          {ID_FILE_SAVE, "保存"},
      {ID_EDIT_UNDO, "Undo"},     {ID_EDIT_CUT, "切取"},           {ID_EDIT_COPY, "コピー"},
      {ID_EDIT_PASTE, "貼付"},    {ID_SELECTABLE_VERTEX, "頂点"},  {ID_SELECTABLE_EDGE, "ライン"},
      {ID_SELECTABLE_FACE, "面"}, {ID_VIEW_WORKSTEP_LIST, "工程"}, {ID_APP_ABOUT, "ヘルプ"},
  };
  for (const auto& [id, caption] : captions) Action(id)->setIconText(QString::fromUtf8(caption));
  for (const ToolCommand& tool : ToolCommands()) Action(tool.command)->setIconText(QString::fromUtf8(tool.caption));
}

void CMainFrame::CreateMenus() {
  menuBar()->setContextMenuPolicy(Qt::PreventContextMenu);
  QMenu* file = menuBar()->addMenu(QString::fromUtf8("ファイル(&F)"));
  for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS}) file->addAction(Action(id));
  file->addSeparator();
  m_recentMenu = file;
  // The recent files go between these two separators (RefreshRecentFileMenu).
  auto* recentPlaceholder = new QAction(QString::fromUtf8("最近使ったファイル"), this);
  recentPlaceholder->setEnabled(false);
  recentPlaceholder->setObjectName(QStringLiteral("recentFiles"));
  file->addAction(recentPlaceholder);
  file->addSeparator()->setObjectName(QStringLiteral("recentEnd"));
  file->addAction(Action(ID_APP_EXIT));
  // The entries are shortened anew for the screen the window is on when the menu opens.
  connect(file, &QMenu::aboutToShow, this, &CMainFrame::RefreshRecentFileMenu);
  file->installEventFilter(new RecentPathTips(file));

  QMenu* edit = menuBar()->addMenu(QString::fromUtf8("編集(&E)"));
  edit->addAction(Action(ID_EDIT_UNDO));
  edit->addSeparator();
  for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) edit->addAction(Action(id));
  QMenu* settings = menuBar()->addMenu(QString::fromUtf8("設定(&S)"));
  settings->addAction(Action(ID_BACKGROUND_COLOR));
  QMenu* view = menuBar()->addMenu(QString::fromUtf8("表示(&V)"));
  for (int id :
       {ID_VIEW_WORKSTEP_LIST, ID_VIEW_STATUS_BAR, ID_SELECTABLE_VERTEX, ID_SELECTABLE_EDGE, ID_SELECTABLE_FACE})
    view->addAction(Action(id));
  QMenu* help = menuBar()->addMenu(QString::fromUtf8("ヘルプ(&H)"));
  help->addAction(Action(ID_HELP_CONTENTS));
  help->addSeparator();
  help->addAction(Action(ID_APP_ABOUT));
}

void CMainFrame::RefreshRecentFileMenu() {
  if (!m_recentMenu) return;
  // Drop the old entries (everything between the placeholder and the closing separator).
  QAction* placeholder = nullptr;
  for (QAction* action : m_recentMenu->actions()) {
    if (action->objectName() == QLatin1String("recentFile")) {
      m_recentMenu->removeAction(action);
      action->deleteLater();
    } else if (action->objectName() == QLatin1String("recentFiles")) {
      placeholder = action;
    }
  }
  if (!placeholder) return;
  const QStringList files = RecentFiles().Files();
  placeholder->setVisible(files.isEmpty());
  QAction* before = nullptr;
  for (QAction* action : m_recentMenu->actions())
    if (action->objectName() == QLatin1String("recentEnd")) before = action;
  // A long path is shortened in its middle, so that the menu keeps its shortcuts on the screen,
  // and so is it in the status bar, to the room the bar has beside its key-state panes; the
  // whole path shows as the entry's tip.
  const QFontMetricsF metrics(m_recentMenu->font());
  const int screenWidth = screen() ? screen()->availableGeometry().width() : 800;
  const qreal width = std::min(screenWidth / 2.0, metrics.averageCharWidth() * 60);
  const QFontMetricsF statusMetrics(statusBar()->font());
  const qreal statusRoom = StatusMessageRoom(statusBar());
  for (int i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    const QString whole = QDir::toNativeSeparators(path);
    QString shown = pathtext::Shortened(whole, metrics, width);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));  // a '&' of the name is no mnemonic
    auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), this);
    action->setObjectName(QStringLiteral("recentFile"));
    action->setStatusTip(pathtext::Shortened(whole, statusMetrics, statusRoom));
    action->setToolTip(whole);
    action->setData(path);
    connect(action, &QAction::triggered, this, [this, path] {
      CommitFocusedField();
      Document().OpenDocumentFile(path);
      UpdateCommandUI();
    });
    m_recentMenu->insertAction(before, action);
  }
}

void CMainFrame::CreateToolBars() {
  auto make = [this](const char* name) {
    QToolBar* bar = addToolBar(QString::fromUtf8(name));
    bar->setObjectName(QString::fromUtf8(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(16, 16));
    // Always shown: neither a menu nor a right click hides a toolbar.
    bar->toggleViewAction()->setEnabled(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    return bar;
  };
  m_wndToolBar = make("toolBar");
  for (int id : kMainToolBar) {
    if (id == kSeparator)
      m_wndToolBar->addSeparator();
    else
      m_wndToolBar->addAction(Action(id));
  }
  addToolBarBreak();
  m_wndToolsBar = make("toolsBar");
  // Tools in button order, separators where the table leaves gaps.
  std::vector<const ToolCommand*> buttons(29, nullptr);
  for (const ToolCommand& tool : ToolCommands())
    if (tool.toolbar == 311) buttons[static_cast<size_t>(tool.button)] = &tool;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i])
      m_wndToolsBar->addAction(Action(buttons[i]->command));
    else if (std::find(std::begin(kToolsToolBarSeparators), std::end(kToolsToolBarSeparators), int(i)) !=
             std::end(kToolsToolBarSeparators))
      m_wndToolsBar->addSeparator();
  }
  SetToolBarTexts();
}

void CMainFrame::SetToolBarTexts() {
  // One button size for both toolbars: as a toolbar with captions sizes its buttons, every
  // button is as wide as the widest caption needs, so the captions line up and none is cut.
  std::vector<QToolButton*> buttons;
  for (QToolBar* bar : {m_wndToolBar, m_wndToolsBar})
    for (QAction* action : bar->actions())
      if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) buttons.push_back(button);
  // Qt's own hint pads a caption generously; a toolbar button pads it by a few pixels, so that
  // the 24 tools fit the window's width.
  int width = 0, height = 0;
  for (QToolButton* button : buttons) {
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    width = std::max({width, button->fontMetrics().horizontalAdvance(button->text()) + 2 * (frame + kCaptionPadding),
                      button->iconSize().width() + 2 * (frame + kCaptionPadding)});
    height = std::max(height, button->sizeHint().height());
  }
  for (QToolButton* button : buttons) button->setFixedSize(width, height);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  // The idle text sits under the command prompts, which cover it while a command is pointed at.
  auto* idle = new QLabel(QString::fromUtf8("レディ"));
  idle->setObjectName(QStringLiteral("idleText"));
  bar->addWidget(idle, 1);
  // The key-state panes follow the keyboard's locks where the platform reports them.
  new CLockIndicators(bar);  // the bar owns them
}

void CMainFrame::UpdateCommandUI() {
  UpdateUndoCommand(*this);
  for (const ToolCommand& tool : ToolCommands())
    if (QAction* action = Action(tool.command)) action->setChecked(IsToolPressed(tool, theScene.m_toolMode));
  if (QAction* action = Action(ID_VIEW_WORKSTEP_LIST)) action->setChecked(theStepLog.IsWorkStepListShown());
  if (QAction* action = Action(ID_VIEW_STATUS_BAR)) action->setChecked(!statusBar()->isHidden());
  if (QAction* action = Action(ID_SELECTABLE_VERTEX)) action->setChecked(theScene.m_verticesSelectable);
  if (QAction* action = Action(ID_SELECTABLE_EDGE)) action->setChecked(theScene.m_edgesSelectable);
  if (QAction* action = Action(ID_SELECTABLE_FACE)) action->setChecked(theScene.m_facesSelectable);
}

void CMainFrame::OnBackgroundColor() {
  const ColorRef& current = theScene.m_backgroundColor;
  const QColor chosen = m_prompts.color ? m_prompts.color(this, QColor(current.red, current.green, current.blue))
                                        : QColor();
  // Cancel changes nothing.
  if (!chosen.isValid()) return;
  SetBackgroundColor(ColorRef{static_cast<unsigned char>(chosen.red()), static_cast<unsigned char>(chosen.green()),
                              static_cast<unsigned char>(chosen.blue())});
}

void CMainFrame::ActivateNextPane(bool previous) {
  // The panes in screen order: the tool panel shown, the display bar, the 3D view, the two lists.
  const QList<QWidget*> panes = {m_panels ? m_panels->currentWidget() : nullptr, m_pDisplayView, m_pView,
                                 m_pModelView, m_pMaterialView};
  const int count = static_cast<int>(panes.size());
  QWidget* focus = QApplication::focusWidget();
  int current = -1;
  for (int i = 0; i < count; ++i)
    if (panes[i] && focus && (panes[i] == focus || panes[i]->isAncestorOf(focus))) current = i;
  // Outside every pane, the first step lands on the first pane (on the last going back).
  const int start = current >= 0 ? current : previous ? 0 : count - 1;
  for (int step = 1; step <= count; ++step) {
    const int i = ((start + (previous ? -step : step)) % count + count) % count;
    QWidget* pane = panes[i];
    if (!pane || !pane->isVisible()) continue;
    // The pane's first control that takes the keyboard, else the pane itself.
    QWidget* target = pane;
    if (!(pane->focusPolicy() & Qt::TabFocus))
      for (QWidget* child : pane->findChildren<QWidget*>())
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisible() && child->isEnabled()) {
          target = child;
          break;
        }
    target->setFocus(Qt::OtherFocusReason);
    return;
  }
}

void CMainFrame::UpdateAllViews() {
  if (m_pView) m_pView->update();
  emit documentUpdated();
  FollowCurrentEntries();
}

void CMainFrame::FollowCurrentEntries() {
  for (Panel panel : {kPanelModel, kPanelMaterial}) {
    if (m_currentPanelViewId == 0 || m_currentPanelViewId != PanelViewId(panel)) continue;
    CPropertyView* view = PanelView(panel);
    if (view && !view->ShowsCurrentEntry()) view->OnInitialUpdate();
  }
}

void CMainFrame::MessageBox(const QString& text) {
  if (m_prompts.message) m_prompts.message(this, text);
}

// ---- placement ----

void CMainFrame::ShowOnScreen() {
  const QRect area = screenfit::AvailableArea(this);
  const QSize room = area.size().shrunkBy(screenfit::FrameMargins(this));
  // Once framed, the window is checked again with the frame the window manager really drew.
  screenfit::KeepOnScreenWhenFramed(this);
  if (area.isEmpty() || (width() <= room.width() && height() <= room.height())) {
    show();
    return;
  }
  resize(size().boundedTo(room));
  move(area.topLeft());
  showMaximized();
}

QRect CMainFrame::ListDialogPlace(const QSize& outer) const {
  // Dialog units of the list's own font, from the top left of the client area below the menu bar.
  const panelkit::DialogUnits units(m_pListDialog ? m_pListDialog->font() : font());
  const int menuBottom = menuBar() && menuBar()->isVisible() ? menuBar()->geometry().bottom() + 1 : 0;
  const QPoint origin = mapToGlobal(QPoint(0, menuBottom));
  const QPoint wanted = origin + QPoint(units.X(kListDialogXDlu), units.Y(kListDialogYDlu));
  int barsBottom = origin.y();
  for (const QToolBar* bar : {m_wndToolBar, m_wndToolsBar})
    if (bar && bar->isVisible()) barsBottom = std::max(barsBottom, bar->mapToGlobal(QPoint(0, bar->height())).y());
  return screenfit::PlaceBelow(wanted, outer, screenfit::AvailableArea(this), barsBottom);
}

// ---- window events ----

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!Document().SaveModified()) {
    event->ignore();
    return;
  }
  if (m_pListDialog) m_pListDialog->hide();
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) {
    for (const QUrl& url : event->mimeData()->urls())
      if (url.isLocalFile()) {
        event->acceptProposedAction();
        return;
      }
  }
}

void CMainFrame::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << AbsoluteFilePath(url.toLocalFile());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  activateWindow();
  for (const QString& path : paths) Document().OpenDocumentFile(path);
  UpdateCommandUI();
}
