/*
 * Shows and edits the current material, with every rule in panels::MaterialPanelActions. A field
 * acts when it loses focus and a trackbar acts when it is released; each hands over its text or
 * position and shows back what the returned result asks for. The swatch pulls its colour from the
 * actions at each paint. OnInitialUpdate refills every control and records which material it
 * showed, for ShowsCurrentEntry.
 */
#include "app/panels/MaterialPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "app/DocumentCommands.h"
#include "app/MainFrame.h"
#include "app/panels/PanelKit.h"
#include "platform/Cp932.h"

using panels::MaterialValue;

namespace {

// The one filter of the texture dialog.
const char* const kTextureFilter = "全ての形式 (*.bmp *.jpg *.tga *.png *.iff *.ppm)";

void UpdateAllViews() {
  if (CMainFrame* frame = CMainFrame::Instance()) frame->UpdateAllViews();
}

// Texts go to the actions as UTF-8 from toStdString; texts coming back pass through here before a
// field shows them.
QString FromCp932(const CString& text) { return QString::fromStdString(kestrin::Cp932ToUtf8(text)); }

// The colour swatch: a framed rectangle filled with the current material's colour.
class SwatchFrame : public QFrame {
 public:
  SwatchFrame(std::function<ColorRef()> colour, QWidget* parent) : QFrame(parent), m_colour(std::move(colour)) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
  }

 protected:
  // The fill comes first, so the box line of the base frame is drawn over the colour.
  void paintEvent(QPaintEvent* event) override {
    const ColorRef c = m_colour();
    QPainter painter(this);
    painter.fillRect(contentsRect(), QColor(c.red, c.green, c.blue));
    painter.end();
    QFrame::paintEvent(event);
  }

 private:
  std::function<ColorRef()> m_colour;
};

struct ValueRow {
  MaterialValue value;
  const char* label;
  QColor labelColour;  // invalid: the default text colour
};

// Row order sets the layout from top to bottom; Slot, not the position in this table, picks each
// row's edit and trackbar. An invalid colour leaves the label's palette alone.
const ValueRow kRows[panels::kMaterialValueCount] = {
    {MaterialValue::Red, "赤", QColor(255, 0, 0)},       {MaterialValue::Green, "緑", QColor(0, 255, 0)},
    {MaterialValue::Blue, "青", QColor(0, 0, 255)},      {MaterialValue::Opacity, "不透明度", QColor()},
    {MaterialValue::Diffuse, "拡散光", QColor()},        {MaterialValue::Emission, "自己照明", QColor()},
    {MaterialValue::Specular, "反射光", QColor()},       {MaterialValue::Power, "反射強度", QColor()},
    {MaterialValue::Ambient, "周囲光", QColor()},
};

// m_values and m_trackBars are indexed by the enum's underlying value, so each MaterialValue must
// lie below kMaterialValueCount.
int Slot(MaterialValue value) { return static_cast<int>(value); }

}  // namespace

// ---- trackbar ----

CPanelTrackBar::CPanelTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setRange(0, 100);
  setPageStep(20);
}

void CPanelTrackBar::mouseReleaseEvent(QMouseEvent* event) {
  // The base handler runs first, so the value read on the signal is the one the release left.
  QSlider::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit releasedCapture();
}

void CPanelTrackBar::keyReleaseEvent(QKeyEvent* event) {
  QSlider::keyReleaseEvent(event);
  switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
      // Auto-repeated releases are skipped, so holding an arrow key reports once, at the last
      // release.
      if (!event->isAutoRepeat()) emit releasedCapture();
      break;
    default: break;
  }
}

// ---- panel ----

CMaterialPropertyView::CMaterialPropertyView(QWidget* parent)
    : CPropertyView(kPanelMaterial, parent), m_actions(UpdateAllViews, [this] {
        // The list row shows the colour; the views refill from the scene.
        UpdateAllViews();
        RefreshSwatch();
      }) {
  panelkit::FormBuilder b(this);
  // Painting reads the colour anew each time, so RefreshSwatch only has to schedule a paint.
  m_swatch = new SwatchFrame([this] { return m_actions.SwatchColor(); }, this);
  m_swatch->setObjectName(QStringLiteral("swatch"));
  m_swatch->setGeometry(b.Units().Rect(7, 7, 112, 20));

  b.Label(7, 32, 112, 9, "材質名");
  m_name = b.Edit(7, 43, 112, 12);
  m_name->setObjectName(QStringLiteral("materialName"));
  panelkit::WatchField(m_name, [this](QLineEdit* f) {
    const panels::FieldResult result = m_actions.OnKillFocusName(f->text().toStdString());
    if (result.rewrite) f->setText(FromCp932(result.text));
  });

  int y = 61;
  // Each row takes 25 units: the caption at y, the edit and trackbar 10 below. Nine rows from 61
  // leave y at 286, so the texture button sits at 290 and its field at 308, inside the height of
  // 353.
  for (const ValueRow& row : kRows) {
    const int i = Slot(row.value);
    QLabel* label = b.Label(7, y, 112, 9, row.label);
    if (row.labelColour.isValid()) {
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, row.labelColour);
      label->setPalette(palette);
    }
    m_values[i] = b.Edit(7, y + 10, 44, 12);
    m_values[i]->setObjectName(QStringLiteral("value%1").arg(i));
    const MaterialValue value = row.value;
    panelkit::WatchField(m_values[i], [this, value](QLineEdit* f) { OnValueEdit(value, f); });
    m_trackBars[i] = new CPanelTrackBar(this);
    m_trackBars[i]->setObjectName(QStringLiteral("trackBar%1").arg(i));
    m_trackBars[i]->setGeometry(b.Units().Rect(53, y + 10, 68, 12));
    // Only a release reports, so a drag does not act at each step.
    connect(m_trackBars[i], &CPanelTrackBar::releasedCapture, this, [this, value] { OnReleasedCapture(value); });
    y += 25;
  }

  QPushButton* textureButton = b.Button(7, y + 4, 40, 14, "ﾃｸｽﾁｬ");
  connect(textureButton, &QPushButton::clicked, this, [this] { OnButtonTexture(); });
  m_texture = b.Edit(7, y + 22, 112, 12);
  m_texture->setObjectName(QStringLiteral("textureName"));
  panelkit::WatchField(m_texture, [this](QLineEdit* f) { OnKillFocusTextureName(f); });
  b.Size(353);

  // A document change only schedules a repaint; the fields are refilled by OnInitialUpdate alone.
  if (CMainFrame* frame = CMainFrame::Instance())
    connect(frame, &CMainFrame::documentUpdated, this, &CMaterialPropertyView::OnUpdate);
  OnInitialUpdate();
}

// This runs before the base destructor hides the widget and moves the focus; a focus-out at that
// point would otherwise run an action that captured this half-destroyed panel.
CMaterialPropertyView::~CMaterialPropertyView() { panelkit::UnwatchFields(this); }

void CMaterialPropertyView::OnInitialUpdate() {
  const panels::MaterialPanelFill fill = m_actions.Fill();
  m_shownIndex = fill.index;
  m_shownName = fill.name;
  if (!fill.hasMaterial) {
    // No material is current: nothing of another material stays shown.
    m_name->clear();
    for (QLineEdit* value : m_values) value->clear();
    for (CPanelTrackBar* trackBar : m_trackBars) trackBar->setValue(0);
    m_texture->clear();
    RefreshSwatch();
    return;
  }
  m_name->setText(FromCp932(fill.name));
  for (int i = 0; i < panels::kMaterialValueCount; ++i) {
    // setValue emits no releasedCapture, so filling never sends a value back to the actions.
    m_trackBars[i]->setValue(fill.positions[i]);
    panelkit::SetFieldText(m_values[i], fill.values[i]);
  }
  m_texture->setText(FromCp932(fill.textureName));
  RefreshSwatch();
}

bool CMaterialPropertyView::ShowsCurrentEntry() const { return m_actions.ShowsCurrent(m_shownIndex, m_shownName); }

void CMaterialPropertyView::OnUpdate() { update(); }

void CMaterialPropertyView::RefreshSwatch() { m_swatch->update(); }

// An edit can thus bring its trackbar along, and a trackbar release can rewrite its text.
void CMaterialPropertyView::ShowValueResult(MaterialValue value, const panels::MaterialValueResult& result) {
  const int i = Slot(value);
  if (result.rewrite) panelkit::SetFieldText(m_values[i], result.text);
  if (result.moveTrackbar) m_trackBars[i]->setValue(result.position);
}

void CMaterialPropertyView::OnValueEdit(MaterialValue value, QLineEdit* field) {
  ShowValueResult(value, m_actions.OnValueEdit(value, panelkit::FieldNumberText(field)));
}

void CMaterialPropertyView::OnReleasedCapture(MaterialValue value) {
  ShowValueResult(value, m_actions.OnTrackbarReleased(value, m_trackBars[Slot(value)]->value()));
}

void CMaterialPropertyView::OnButtonTexture() {
  const QString filter = QString::fromUtf8(kTextureFilter);
  QString path;
  // A set m_textureDialog wins, then the frame's prompt, then a plain open dialog.
  if (m_textureDialog) {
    path = m_textureDialog(this, filter);
  } else if (CMainFrame* frame = CMainFrame::Instance()) {
    path = frame->Prompts().fileName(this, false, filter, nullptr);
  } else {
    path = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
  }
  // An empty path is a cancel: neither the folder nor the material changes.
  if (path.isEmpty()) return;
  // The material keeps only the file name, which is looked for in the current folder: the
  // folder chosen in the dialog becomes it, unless the file is refused.
  const QString folder = QDir::currentPath();
  SetCurrentDirectoryToFile(path);
  const panels::FieldResult result = m_actions.OnTextureChosen(path.toStdString());
  // A false step counts as refused: the folder saved before SetCurrentDirectoryToFile comes back.
  if (!result.step) QDir::setCurrent(folder);
  if (result.rewrite) m_texture->setText(FromCp932(result.text));
}

void CMaterialPropertyView::OnKillFocusTextureName(QLineEdit* field) {
  const panels::FieldResult result = m_actions.OnKillFocusTextureName(field->text().toStdString());
  if (result.rewrite) field->setText(FromCp932(result.text));
}
