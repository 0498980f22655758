#pragma once
// The main window: two toolbars, the menus, the status bar and the three fixed columns:
// the tool panels (200 px), the display bar above the 3D view (width - 370) and the model
// list above the material list (the rest, about 170 px). It owns the work-step list window
// and is the one place that changes the panel shown in the left column.
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "app/DocumentCommands.h"
#include "operations/CommandIds.h"
#include "platform/Host.h"
#include "scene/Records.h"

class CGfxSplitterWnd;
class CListDialog;
class CPropertyView;
class CSmartSplitterWnd;
class QAction;
class QMenu;
class QToolBar;

// Builds the panel shown for one panel; null for the plain empty panel.
using PanelFactory = std::function<CPropertyView*(Panel panel, QWidget* parent)>;

struct FrameOptions {
  PanelFactory makePanel;  // unset: CreatePanelView (app/PanelFactory.h)
  ShellPrompts prompts;    // unset members: the modal Qt dialogs
};

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(const FrameOptions& options = {});
  ~CMainFrame() override;

  // ---- the left column ----
  // The one way to change the panel shown: empties the face under construction and the
  // face-tool clicks, stores the panel that recorded steps keep, shows the panel with the
  // refresh it needs, and renders.
  void SwitchPropertyView(Panel panel);
  CPropertyView* PanelView(Panel panel) const;
  int PanelViewId(Panel panel) const;
  int CurrentPanelViewId() const { return m_currentPanelViewId; }

  // ---- the other panes ----
  // Column widths follow the window: left 200, middle width - 370 (above 470 x 100 only).
  void RecalcColumns();
  void RecalcRightRows();

  // ---- steps ----
  // Records a step with the current panel and selection (nothing before the list window exists).
  COperation* AddWorkStep(StepType type, float param1, float param2, float param3, const CString& text = CString(),
                          const CString& text2 = CString());
  // ID_VIEW_WORKSTEP_LIST: shows or hides the work-step list.
  void OnViewWorkStepList();
  // Once, after the first document is loaded and the window shown: shows the current
  // step's panel and drops the steps after it.
  void RunStartupHook();

  // ---- commands ----
  // The action of a command id (menus, toolbars and keys share it), or null.
  QAction* Action(int command) const;
  // Refreshes the check marks: tool buttons by the tool mode, the list, the status bar and the
  // selectability switches.
  void UpdateCommandUI();
  // Tells every view that the document changed (the 3D view repaints; lists refill).
  void UpdateAllViews();
  // A shown model or material panel that no longer shows the current model or material is
  // filled again, so that its fields never act on an entry they do not show. The lists call it
  // after every click and menu; every update of all views does it too.
  void FollowCurrentEntries();
  // ID_BACKGROUND_COLOR: the colour dialog on the background colour; OK stores it and renders. A
  // viewing setting: no step, no modified flag, not kept in documents.
  void OnBackgroundColor();
  // ID_NEXT_PANE (F6) and ID_PREV_PANE (Shift+F6): the keyboard focus goes to the next or the
  // previous pane, around the panes in screen order.
  void ActivateNextPane(bool previous);
  // Lets the panel field being edited act (it loses focus) before a command runs.
  void CommitFocusedField();
  // The view dragged a primitive's or the UV plane's parameters: their panel's fields follow.
  void OnToolFieldsChanged(ToolMode toolMode);

  CDocumentCommands& Document() { return *m_document; }
  ShellPrompts& Prompts() { return m_prompts; }
  // A modal message (UTF-8 text) through the prompts.
  void MessageBox(const QString& text);
  // The recent-file entries of the File menu follow the list.
  void RefreshRecentFileMenu();

  // The frame the program runs, or null.
  static CMainFrame* Instance();

  // Shows the window at its size where that fits the screen's free area with the window
  // manager's frame; a larger window opens maximised (and fits the screen when restored).
  void ShowOnScreen();
  // The outer rectangle of the work-step list of outer size `outer` when it first shows: its
  // template's place, from the client area below the menu bar, moved onto the screen and
  // never over the menus or the toolbars.
  QRect ListDialogPlace(const QSize& outer) const;

  // The toolbars have no menu to hide them: no context menu on the bars.
  QMenu* createPopupMenu() override { return nullptr; }

 signals:
  // Emitted by UpdateAllViews: the lists and the display bar refresh from the scene.
  void documentUpdated();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class QtHost;

  void OnCreateClient();
  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateStatusBar();
  void SetToolBarTexts();
  // The least window size: the display bar keeps every control whole beside the fixed columns,
  // both lists show their header and two rows, and the status bar shows all its panes.
  void UpdateMinimumSize();
  QAction* AddAction(int command, const QString& text, const char* prompt = nullptr);

  CSmartSplitterWnd* m_wndSplitter = nullptr;
  CSmartSplitterWnd* m_wndMiddleSplitter = nullptr;
  CSmartSplitterWnd* m_wndRightSplitter = nullptr;
  CGfxSplitterWnd* m_panels = nullptr;
  QWidget* m_pView = nullptr;
  QWidget* m_pDisplayView = nullptr;
  QWidget* m_pModelView = nullptr;
  QWidget* m_pMaterialView = nullptr;
  std::array<CPropertyView*, kPanelCount> m_pPanelViews{};
  std::array<int, kPanelCount> m_panelViewIds{};
  int m_currentPanelViewId = 0;
  CListDialog* m_pListDialog = nullptr;
  QToolBar* m_wndToolBar = nullptr;
  QToolBar* m_wndToolsBar = nullptr;
  QMenu* m_recentMenu = nullptr;
  std::map<int, QAction*> m_actions;
  bool m_startupHookDone = false;

  FrameOptions m_options;
  ShellPrompts m_prompts;
  std::unique_ptr<CDocumentCommands> m_document;
  std::unique_ptr<QtHost> m_host;
  std::unique_ptr<kestrin::ScopedHost> m_hostScope;
};
