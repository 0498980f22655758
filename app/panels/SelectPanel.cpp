/*
 * Builds the select panel: four sub-mode radios in one group, then eight command buttons in two
 * columns. Every control forwards to SelectPanelActions. m_nRadio remembers the last radio
 * clicked. OnInitialUpdate passes it through RadioForMode, so the radios follow the scene's select
 * mode.
 */
#include "app/panels/SelectPanel.h"

#include <QPushButton>
#include <QRadioButton>

#include "app/panels/PanelKit.h"

using panels::SelectCommand;

CSelectPropertyView::CSelectPropertyView(QWidget* parent) : CPropertyView(kPanelSelect, parent) {
  panelkit::FormBuilder b(this);
  b.Group(7, 7, 112, 75, "頂点・辺・面の選択");
  m_modes = new panelkit::RadioGroup(this);
  const char* const modes[4] = {"通常", "接続面", "ベルト", "現物指定"};
  // A unit below the template's rows, so that the first stays clear of the group's caption.
  const int rows[4] = {18, 33, 48, 64};
  // Each radio's id is its index 0 to 3, which SelectModeFromNumber turns into a mode.
  for (int i = 0; i < 4; ++i) m_modes->AddButton(b.Radio(25, rows[i], 89, 13, modes[i]), i);
  connect(m_modes, &panelkit::RadioGroup::clicked, this, [this](int mode) {
    m_nRadio = mode;
    m_actions.OnSelectMode(SelectModeFromNumber(mode));  // the radios are numbered as their modes
  });

  struct Entry {
    SelectCommand command;
    const char* caption;
    int x, y;
  };
  const Entry entries[8] = {
      {SelectCommand::SelectAll, "全て選択", 7, 90},       {SelectCommand::DeselectAll, "全非選択", 66, 90},
      {SelectCommand::CurrentModel, "現物選択", 7, 107},   {SelectCommand::CurrentMaterial, "現材選択", 66, 107},
      {SelectCommand::Hide, "面を隠す", 7, 124},           {SelectCommand::Show, "隠面表示", 66, 124},
      {SelectCommand::Fix, "固定", 7, 141},                {SelectCommand::Unfix, "固定解除", 66, 141},
  };
  for (const Entry& e : entries) {
    QPushButton* button = b.Button(e.x, e.y, 53, 15, e.caption);
    // The command is copied into the lambda, so each button sends its own entry's command.
    const SelectCommand command = e.command;
    connect(button, &QPushButton::clicked, this, [this, command] { m_actions.OnCommand(command); });
  }
  b.Size(257);
  OnInitialUpdate();
}

void CSelectPropertyView::OnInitialUpdate() {
  // RadioForMode may give back a number with no radio, in which case SetChoice shows none chosen.
  m_nRadio = m_actions.RadioForMode(m_nRadio);
  m_modes->SetChoice(m_nRadio);
}
